// The ASF header as a source or a file left by a killed recording hands it
// over: headers built by hand, so each case shows one field.
#include "recording/AsfHeader.h"
#include "recording/AsfRecordingFile.h"
#include "recording/StreamWriter.h"
#include "recording/TWMFNetWrite.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// Appends the low byte first; for example, 3200 written in two bytes is 0x0C80, appended as 0x80
// then 0x0C.
void put(QByteArray &out, quint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// A 16-byte GUID from hex, then an 8-byte size that counts those 24 bytes plus the body. The file
// properties body of 64 + 4 × 4 = 80 bytes gives a size of 104.
QByteArray object(const char *guidHex, const QByteArray &body)
{
    QByteArray o = QByteArray::fromHex(guidHex);
    put(o, quint64(24 + body.size()), 8);
    return o + body;
}

// A Header Object with File Properties (packet sizes as given, flagged as a
// broadcast as a recording in progress is) and one stream, then the start of
// the Data Object; `packets` data packets of `dataBytes` bytes each follow.
QByteArray asfFile(quint32 minPacket, quint32 maxPacket, int packets = 0, int dataBytes = 0)
{
    // The 64 zero bytes cover every field before the flags, which this test does not use.
    QByteArray fileProperties(64, '\0'); // file id, size, date, counts, durations, preroll
    put(fileProperties, 0x01, 4); // broadcast
    put(fileProperties, minPacket, 4);
    put(fileProperties, maxPacket, 4);
    put(fileProperties, 100000, 4); // bit rate
    // The body is 48 + 2 + 4 = 54 bytes, so this object's size is 78.
    QByteArray stream(48, '\0'); // stream and error correction types, time offset, lengths
    put(stream, 1, 2); // stream number 1
    put(stream, 0, 4);
    const QByteArray objects = object("a1dcab8c47a9cf118ee400c00c205365", fileProperties)
        + object("9107dcb7b7a9cf118ee600c00c205365", stream);
    QByteArray bytes = QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c");
    // The header's size is its own 30 bytes (16 + 8 + 4 + 2) plus its objects: 30 + 104 + 78 =
    // 212.
    put(bytes, quint64(30 + objects.size()), 8);
    // The header holds two objects.
    put(bytes, 2, 4);
    bytes.append(char(1)).append(char(2));
    bytes += objects;
    bytes += QByteArray::fromHex("3626b2758e66cf11a6d900aa0062ce6c");
    // 50 covers only the data object's own fields: 16 + 8 + 16 + 8 + 2.
    put(bytes, 50, 8);
    bytes += QByteArray(16, '\0'); // file id
    put(bytes, 0, 8);
    bytes.append(char(1)).append(char(1));
    for (int i = 0; i < packets; ++i) {
        QByteArray packet(dataBytes, '\0');
        packet[0] = char(0x82); // error correction data, as servers send it
        // The packet's index makes each packet different; it needs dataBytes of at least 4
        // whenever packets is above zero.
        packet[3] = char(i);
        bytes += packet;
    }
    return bytes;
}

// AsfHeader::parse takes the bytes as a std::vector<uint8_t>.
std::vector<uint8_t> vectorOf(const QByteArray &bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

QString journalListing(const TempDir &dir, const QStringList &paths)
{
    // One path per line with a trailing newline; returns the journal file's path.
    dir.write(QStringLiteral("recordings.pending"), paths.join(u'\n').toUtf8() + '\n');
    return dir.file(QStringLiteral("recordings.pending"));
}

} // namespace

// Accepted only when the minimum and maximum packet sizes are equal and lie between 1 and 64 KiB;
// 3200 against 6400 is refused although both sizes alone would pass.
TEST(AsfHeader, PacketSizesThatCanBeRecorded)
{
    const struct {
        quint32 minPacket, maxPacket;
        bool accepted;
    } rows[] = {
        { 0, 0, false },
        { 3200, 3200, true },
        { 64 * 1024, 64 * 1024, true },
        { 64 * 1024 + 1, 64 * 1024 + 1, false },
        { 0x80000000u, 0x80000000u, false },
        { 0xFFFFFFFFu, 0xFFFFFFFFu, false },
        { 3200, 6400, false },
    };
    for (const auto &r : rows) {
        QString error;
        // Starts at a different fault, so the PacketSize check shows that parse wrote it.
        AsfHeader::Fault fault = AsfHeader::Fault::NotAsf;
        const auto header = AsfHeader::parse(vectorOf(asfFile(r.minPacket, r.maxPacket)), &error, &fault);
        ASSERT_EQ(header.has_value(), r.accepted) << r.minPacket << " " << r.maxPacket;
        if (header) {
            // An accepted header reports the minimum as its packet size.
            EXPECT_EQ(header->packetSize(), r.minPacket);
        } else {
            EXPECT_EQ(fault, AsfHeader::Fault::PacketSize) << error.toStdString();
            EXPECT_FALSE(error.isEmpty());
        }
    }
}

// repairPending cuts a cut-short file back to whole packets, while files with refused packet sizes
// are left byte for byte and named in refused.
TEST(AsfHeader, TheRepairAtStartLeavesAFileWithRefusedPacketsAsItIs)
{
    TempDir dir;
    const struct {
        const char *name;
        quint32 minPacket, maxPacket;
        bool repaired;
    } rows[] = {
        { "small.asf", 3200, 3200, true },
        { "over.asf", 64 * 1024 + 1, 64 * 1024 + 1, false },
        { "huge.asf", 0x80000000u, 0x80000000u, false },
        { "varying.asf", 3200, 6400, false },
    };
    QStringList paths;
    for (const auto &r : rows) {
        // Three packets and a bit of a fourth, as a killed recording leaves them.
        QByteArray bytes = asfFile(r.minPacket, r.maxPacket, 3, 3200);
        // A hundred bytes of a fourth packet that was never finished.
        bytes += QByteArray(100, 'x');
        dir.write(QString::fromLatin1(r.name), bytes);
        paths.append(dir.file(QString::fromLatin1(r.name)));
    }
    QStringList refused;
    const QStringList repaired
        = AsfRecordingFile::repairPending(journalListing(dir, paths), dir.path(), &refused);
    EXPECT_EQ(repaired, QStringList { paths[0] });
    EXPECT_EQ(refused.size(), 3) << refused.join(u'\n').toStdString();
    for (const auto &r : rows) {
        const QString name = QString::fromLatin1(r.name);
        const QByteArray before = asfFile(r.minPacket, r.maxPacket, 3, 3200) + QByteArray(100, 'x');
        if (r.repaired) {
            // Header plus three whole packets remain, which is the full size minus the 100
            // trailing bytes.
            EXPECT_EQ(dir.read(name).size(), before.size() - 100); // whole packets only
        } else {
            EXPECT_TRUE(dir.read(name) == before) << r.name;
            EXPECT_EQ(refused.filter(dir.file(name)).size(), 1) << r.name;
        }
    }
}

TEST(AsfHeader, TheWriterRefusesASourceWithHugePackets)
{
    TempDir dir;
    dir.write(QStringLiteral("source.asf"), asfFile(0x80000000u, 0x80000000u, 2, 3200));
    const QString out = dir.file(QStringLiteral("out.asf"));
    QStringList log;
    {
        // The writer lives in its own block, so its destructor has run before the file checks
        // below.
        TWMFNetWrite writer(dir.file(QStringLiteral("pending")));
        writer.onLog = [&log](const QString &line) { log.append(line); };
        writer.Init();
        EXPECT_EQ(
            writer.Configure(dir.file(QStringLiteral("source.asf")), out), StreamWriter::kUnsupportedPackets);
        EXPECT_NE(writer.WritetoNet(), 0);
    }
    ASSERT_FALSE(log.isEmpty());
    // The log names the refused size in bytes: 0x80000000 is 2147483648.
    EXPECT_TRUE(
        log[0].startsWith(QStringLiteral("The stream cannot be recorded: packets of 2147483648 bytes")))
        << log[0].toStdString();
    EXPECT_FALSE(QFile::exists(out));
    // Neither an output file nor the pending file is left behind after the refusal.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("pending"))));
}

TEST(PendingRecordings, OnlyFilesInsideTheRecordingFolderAreRepaired)
{
    TempDir dir;
    // Only files inside rec/ may be cut: a path outside it, a path leaving it through "..", a link
    // inside it pointing outside, and an empty file outside are all refused and left as they were.
    QDir().mkpath(dir.file(QStringLiteral("rec")));
    // A recording cut short, inside and outside the folder, and an empty file
    // outside that the start would take for a recording that never began.
    const QByteArray cut = asfFile(3200, 3200, 3, 3200) + QByteArray(100, 'x');
    dir.write(QStringLiteral("rec/proper.asf"), cut);
    dir.write(QStringLiteral("elsewhere/victim.asf"), cut);
    dir.write(QStringLiteral("elsewhere/empty.asf"), {});
    // The link lies inside the folder but its target does not; its refusal shows that the target,
    // not the listed path, decides.
    ASSERT_TRUE(QFile::link(
        dir.file(QStringLiteral("elsewhere/victim.asf")), dir.file(QStringLiteral("rec/link.asf"))));
    const struct {
        const char *listed;
        bool repaired;
    } rows[] = {
        { "elsewhere/victim.asf", false },
        { "rec/../elsewhere/victim.asf", false },
        { "rec/link.asf", false },
        { "elsewhere/empty.asf", false },
        { "rec/proper.asf", true },
    };
    QStringList listed, expected;
    for (const auto &r : rows) {
        listed.append(dir.file(QString::fromLatin1(r.listed)));
        if (r.repaired)
            expected.append(listed.last());
    }
    QStringList refused;
    EXPECT_EQ(AsfRecordingFile::repairPending(
                  journalListing(dir, listed), dir.file(QStringLiteral("rec/")), &refused),
        expected);
    for (const auto &r : rows) {
        if (!r.repaired) {
            EXPECT_EQ(refused.filter(dir.file(QString::fromLatin1(r.listed))).size(), 1) << r.listed;
        }
    }
    EXPECT_TRUE(dir.read(QStringLiteral("elsewhere/victim.asf")) == cut);
    // The empty file outside the folder is not deleted.
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("elsewhere/empty.asf"))));
    EXPECT_EQ(dir.read(QStringLiteral("rec/proper.asf")).size(), cut.size() - 100);
    // The journal is removed once every listed file has been handled.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("recordings.pending"))));
}
