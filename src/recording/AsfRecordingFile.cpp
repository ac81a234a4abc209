/*
 * Writes one ASF recording through a file descriptor and keeps a journal of the files in progress.
 * open() creates the file and lists it. begin() writes the placeholder header. append() writes
 * packets in fixed slots and tracks send times. finish() cuts the file to whole packets, writes
 * the real header and unlists the path. The destructor calls finish(). repair() and
 * repairPending() rebuild the header later, from the packets on disk, for files still listed.
 */
#include "AsfRecordingFile.h"

#include "app/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// Data reaches the disk every few seconds without a sync per packet.
constexpr auto kSyncInterval = std::chrono::seconds(5);

QStringList readJournal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable journal reads as empty. Blank lines and surrounding spaces are
    // dropped.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    return lines;
}

bool readAt(int fd, uint64_t offset, uint8_t *out, size_t length)
{
    return ::pread(fd, out, length, off_t(offset)) == ssize_t(length);
}
} // namespace

AsfRecordingFile::AsfRecordingFile(QString journalPath, WriteFunction write)
    : m_journal(std::move(journalPath)), m_write(std::move(write))
{
    if (!m_write)
        m_write = [](int fd, const void *data, size_t length) { return ::write(fd, data, length); };
}

AsfRecordingFile::~AsfRecordingFile()
{
    finish();
}

bool AsfRecordingFile::open(const QString &path, int *code)
{
    m_path = path;
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        if (code)
            *code = errno;
        return false;
    }
    journal(true);
    return true;
}

bool AsfRecordingFile::writeAll(const void *data, size_t length)
{
    const auto *p = static_cast<const uint8_t *>(data);
    while (length > 0) {
        const ssize_t n = m_write(m_fd, p, length);
        // An interrupted call is retried. A write of zero bytes would loop forever, so it is taken
        // as ENOSPC.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_lastError = n == 0 ? ENOSPC : errno;
            return false;
        }
        p += n;
        length -= size_t(n);
    }
    return true;
}

bool AsfRecordingFile::begin(const AsfHeader &header, int *code)
{
    m_header = header;
    const std::vector<uint8_t> bytes = header.placeholder();
    if (m_fd < 0 || !writeAll(bytes.data(), bytes.size())) {
        if (code)
            *code = m_fd < 0 ? EBADF : m_lastError;
        // The header is kept only when its placeholder was written, so append() refuses packets
        // after a failed begin().
        m_header.reset();
        return false;
    }
    m_lastSync = std::chrono::steady_clock::now();
    return true;
}

bool AsfRecordingFile::beginAgain(const AsfHeader &header, int *code)
{
    // Only a file with no packet may start over. It is emptied and the offset is reset so the new
    // placeholder lands at 0. When packets exist, the code is EINVAL.
    if (m_fd < 0 || m_packets > 0 || ::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) {
        if (code)
            *code = m_fd < 0 ? EBADF : m_packets > 0 ? EINVAL : errno;
        return false;
    }
    m_header.reset();
    return begin(header, code);
}

AsfRecordingFile::Result AsfRecordingFile::append(const uint8_t *packet, size_t length)
{
    if (m_fd < 0 || !m_header || m_full)
        return Result::Failed;
    // Each packet takes exactly packetSize bytes. A longer one is cut, and a shorter one gets
    // zeros (3000 bytes in a 3200 slot gain 200). Packet n therefore sits at header + n *
    // packetSize, which finish() and repair() rely on.
    const size_t size = m_header->packetSize();
    bool ok = true;
    if (length >= size) {
        ok = writeAll(packet, size);
    } else {
        std::vector<uint8_t> padded(packet, packet + length);
        padded.resize(size, 0);
        ok = writeAll(padded.data(), size);
    }
    if (!ok) {
        // Once the disk is full, later appends fail at once.
        m_full = m_lastError == ENOSPC || m_lastError == EDQUOT || m_lastError == EFBIG;
        return m_full ? Result::DiskFull : Result::Failed;
    }
    // Times come from the packet as received. A packet whose times cannot be read is still
    // counted.
    if (const auto times = AsfHeader::packetTimes(packet, length)) {
        if (m_packets == 0)
            m_firstSend = times->sendMs;
        m_endSend = std::max(m_endSend, times->sendMs + times->durationMs);
    }
    ++m_packets;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastSync >= kSyncInterval) {
        ::fdatasync(m_fd);
        m_lastSync = now;
    }
    return Result::Written;
}

bool AsfRecordingFile::finish(int *code)
{
    if (m_fd < 0)
        return true;
    bool ok = true;
    int error = 0;
    if (m_header) {
        const std::vector<uint8_t> head = m_header->finished(m_packets, m_firstSend, m_endSend);
        // A packet written in part (the disk filled up) is cut off.
        const off_t whole = off_t(head.size() + m_packets * m_header->packetSize());
        // pwrite puts the header at offset 0 without moving the file offset. errno from either
        // call goes to *code.
        if (::ftruncate(m_fd, whole) != 0
            || ::pwrite(m_fd, head.data(), head.size(), 0) != ssize_t(head.size())) {
            ok = false;
            error = errno;
        }
        ::fdatasync(m_fd);
    }
    ::close(m_fd);
    m_fd = -1;
    if (!m_header) // nothing was ever written: no empty file is left behind
        ::unlink(QFile::encodeName(m_path).constData());
    // A header that could not be finished stays listed: the next start
    // repairs the file.
    if (ok)
        journal(false);
    if (code)
        *code = error;
    return ok;
}

void AsfRecordingFile::discard()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    journal(false);
}

void AsfRecordingFile::journal(bool add)
{
    if (m_journal.isEmpty())
        return;
    QStringList lines = readJournal(m_journal);
    // The path is removed first, so it is listed at most once. An empty list deletes the journal.
    lines.removeAll(m_path);
    if (add)
        lines.append(m_path);
    if (lines.isEmpty())
        QFile::remove(m_journal);
    else
        AtomicFile::write(m_journal, lines.join(u'\n').toUtf8() + '\n');
}

bool AsfRecordingFile::repair(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A link is not followed: the start checks where a listed file really is
    // and hands over that place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    uint8_t first[30];
    if (!readAt(fd, 0, first, sizeof first))
        return fail(QStringLiteral("too short"));
    const size_t length = AsfHeader::headerLength(first);
    std::vector<uint8_t> bytes(length);
    // headerLength() reports the header plus the Data Object start, and that whole span is read
    // for parse().
    if (length == 0 || !readAt(fd, 0, bytes.data(), length))
        return fail(QStringLiteral("not an ASF file"));
    QString why;
    const std::optional<AsfHeader> header = AsfHeader::parse(bytes, &why);
    if (!header)
        return fail(why);
    // A header not marked broadcast has already been rewritten, so the file is left as it is.
    if (!header->broadcast())
        return true; // finished already
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Only whole packets count. Example: a 1,000,000-byte file with a 5050-byte header and
    // 3200-byte packets holds 310 packets, and its trailing 2950 bytes are cut.
    const uint64_t packets = size > off_t(length) ? (uint64_t(size) - length) / header->packetSize() : 0;
    uint32_t firstSend = 0, endSend = 0;
    std::vector<uint8_t> packet(header->packetSize());
    if (packets > 0 && readAt(fd, length, packet.data(), packet.size()))
        if (const auto t = AsfHeader::packetTimes(packet.data(), packet.size()))
            firstSend = t->sendMs;
    // The last packets' send times, a few back in case the last one is damaged.
    for (uint64_t back = 1; back <= std::min<uint64_t>(packets, 16); ++back) {
        if (readAt(fd, length + (packets - back) * packet.size(), packet.data(), packet.size()))
            if (const auto t = AsfHeader::packetTimes(packet.data(), packet.size()))
                endSend = std::max(endSend, t->sendMs + t->durationMs);
    }
    const std::vector<uint8_t> head = header->finished(packets, firstSend, endSend);
    if (::ftruncate(fd, off_t(length + packets * header->packetSize())) != 0
        || ::pwrite(fd, head.data(), head.size(), 0) != ssize_t(head.size()))
        return fail(QString::fromLocal8Bit(strerror(errno)));
    ::fsync(fd);
    return true;
}

QStringList AsfRecordingFile::repairPending(
    const QString &journalPath, const QString &folder, QStringList *refused)
{
    // The journal is a plain file in the data folder and anything may have
    // been written to it: only files inside the recording folder, with every
    // link resolved, are rewritten or removed.
    QString root = QFileInfo(folder).canonicalFilePath();
    // The trailing slash stops "/rec2" from matching the root "/rec". An empty root refuses every
    // file.
    if (!root.isEmpty() && !root.endsWith(u'/'))
        root += u'/';
    QStringList repaired;
    for (const QString &listed : readJournal(journalPath)) {
        if (!QFileInfo::exists(listed))
            continue;
        const QString path = QFileInfo(listed).canonicalFilePath();
        QString why;
        // The prefix test runs on the canonical path, which has every link resolved. repair() then
        // opens that path with O_NOFOLLOW.
        if (root.isEmpty() || !path.startsWith(root))
            why = QStringLiteral("not inside the recording folder");
        // Still empty: the program ended while the source was being opened,
        // before anything was written. Such a file is no recording.
        else if (QFileInfo(path).size() == 0)
            QFile::remove(path);
        else if (repair(path, &why))
            repaired.append(listed);
        if (refused && !why.isEmpty())
            refused->append(listed + QStringLiteral(": ") + why);
    }
    // The journal is deleted whatever the outcome, so a refused file is not tried again at the
    // next start.
    QFile::remove(journalPath);
    return repaired;
}
