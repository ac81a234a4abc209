// The stream writer on libavformat against real files made by ffmpeg and
// read back by ffprobe: packets copied unchanged, the header kept, a killed
// recording repaired, a full disk, a source that cannot be opened.
#include "recording/AsfHeader.h"
#include "recording/AsfRecordingFile.h"
#include "recording/TWMFNetWrite.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <mutex>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double probeDuration(const QString &file)
{
    return run(QStringLiteral("ffprobe"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file })
        .toDouble();
}

enum class Strictness { EveryFrame, ReadsThrough };

bool decodes(const QString &file, Strictness strictness = Strictness::EveryFrame)
{
    QStringList arguments { QStringLiteral("-v"), QStringLiteral("error") };
    if (strictness == Strictness::EveryFrame)
        arguments << QStringLiteral("-xerror");
    arguments << QStringLiteral("-i") << file << QStringLiteral("-f") << QStringLiteral("null") << QStringLiteral("-");
    int code = 0;
    run(QStringLiteral("ffmpeg"), arguments, &code);
    return code == 0;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A Script Command Object with one command ("URL", "http://x/") at 1000 ms.
QByteArray scriptCommandObject()
{
    QByteArray body;
    auto u16 = [&body](int v) { body.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto utf16 = [&](const char *s) {
        for (; *s; ++s)
            u16(*s);
        u16(0);
    };
    body.append(QByteArray(16, '\0')); // reserved
    u16(1); // commands
    u16(1); // command types
    u16(4);
    utf16("URL");
    body.append(QByteArray::fromHex("e8030000")); // 1000 ms
    u16(0); // type index
    u16(10);
    utf16("http://x/");
    const QByteArray guid = QByteArray::fromHex("301afb1e620bd011a39b00a0c90348f6");
    QByteArray object = guid;
    const quint64 size = 24 + body.size();
    for (int i = 0; i < 8; ++i)
        object.append(char((size >> (8 * i)) & 0xFF));
    return object + body;
}

// A short clip as the streaming servers send them (WMV2 and WMA2 in ASF,
// fixed-size packets), with a "Title" and a script command in its header.
QString makeClip(const TempDir &dir, double seconds)
{
    const QString plain = dir.file(QStringLiteral("plain.asf"));
    int code = 0;
    run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc=size=160x120:rate=25:duration=%1").arg(seconds), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=16000:duration=%1").arg(seconds),
            QStringLiteral("-c:v"), QStringLiteral("wmv2"), QStringLiteral("-b:v"), QStringLiteral("300k"),
            QStringLiteral("-c:a"), QStringLiteral("wmav2"), QStringLiteral("-b:a"), QStringLiteral("32k"),
            QStringLiteral("-metadata"), QStringLiteral("title=Evening News"), QStringLiteral("-packet_size"),
            QStringLiteral("3200"), plain },
        &code);
    EXPECT_EQ(code, 0) << "ffmpeg could not make the clip";
    // Insert the script command into the Header Object.
    QByteArray bytes = readAll(plain);
    const QByteArray script = scriptCommandObject();
    quint64 headerSize = 0;
    for (int i = 7; i >= 0; --i)
        headerSize = headerSize << 8 | quint8(bytes[16 + i]);
    quint32 objects = quint8(bytes[24]) | quint8(bytes[25]) << 8;
    bytes.insert(qsizetype(headerSize), script);
    headerSize += script.size();
    objects += 1;
    for (int i = 0; i < 8; ++i)
        bytes[16 + i] = char((headerSize >> (8 * i)) & 0xFF);
    bytes[24] = char(objects & 0xFF);
    bytes[25] = char(objects >> 8);
    dir.write(QStringLiteral("clip.asf"), bytes);
    return dir.file(QStringLiteral("clip.asf"));
}

AsfHeader headerOf(const QByteArray &file)
{
    std::vector<uint8_t> first(file.begin(), file.begin() + 30);
    const size_t length = AsfHeader::headerLength(first.data());
    std::vector<uint8_t> bytes(file.begin(), file.begin() + qsizetype(length));
    QString error;
    auto header = AsfHeader::parse(bytes, &error);
    EXPECT_TRUE(header) << error.toStdString();
    return *header;
}

// What a live source sends: the clip's header marked as a broadcast, then
// `count` of its packets from packet `from`.
QByteArray liveStream(const QByteArray &clip, int from, int count)
{
    const AsfHeader header = headerOf(clip);
    QByteArray head(reinterpret_cast<const char *>(header.bytes().data()), qsizetype(header.bytes().size()));
    // The File Properties Object's flags (offset 88): broadcast.
    const QByteArray fileProperties = QByteArray::fromHex("a1dcab8c47a9cf118ee400c00c205365");
    const qsizetype at = head.indexOf(fileProperties);
    EXPECT_GT(at, 0);
    head[at + 88] = char(head[at + 88] | 0x01);
    const qsizetype size = qsizetype(header.packetSize());
    return head + clip.mid(head.size() + from * size, count * size);
}

// The send time span of the first `count` packets of a clip, in s.
double spanOf(const QByteArray &clip, int count)
{
    const AsfHeader header = headerOf(clip);
    uint32_t first = 0, end = 0;
    for (int i = 0; i < count; ++i) {
        const auto *packet = reinterpret_cast<const uint8_t *>(clip.constData()) + header.bytes().size()
            + size_t(i) * header.packetSize();
        const auto times = AsfHeader::packetTimes(packet, header.packetSize());
        if (!times)
            continue;
        if (i == 0)
            first = times->sendMs;
        end = std::max<uint32_t>(end, times->sendMs + times->durationMs);
    }
    return (end - first) / 1000.0;
}

} // namespace

TEST(StreamWriter, ALiveSourceThatBreaksOrRestartsIsFollowed)
{
    TempDir dir;
    const QByteArray clip = readAll(makeClip(dir, 4));
    // The same programme with other packets: its streams cannot share the file.
    int code = 0;
    run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
            QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
            QStringLiteral("-c:v"), QStringLiteral("wmv2"), QStringLiteral("-packet_size"), QStringLiteral("2000"),
            dir.file(QStringLiteral("other.asf")) },
        &code);
    ASSERT_EQ(code, 0);
    const QByteArray other = readAll(dir.file(QStringLiteral("other.asf")));

    // The connection drops after 20 packets and comes back at the live edge;
    // then the source starts over (its times from the start again); then it
    // comes back with other streams. Then twice it breaks right after a header
    // with the first streams: once before the other streams come back, once
    // for good.
    LoopbackHttpServer server;
    server.answerInTurn({ liveStream(clip, 0, 20), liveStream(clip, 20, 15), liveStream(clip, 0, 15),
        liveStream(other, 0, 10), liveStream(clip, 0, 0), liveStream(other, 0, 10), liveStream(clip, 0, 0) });
    const QString out = dir.file(QStringLiteral("News.asf"));
    std::mutex mutex;
    QStringList log;
    TWMFNetWrite writer(dir.file(QStringLiteral("pending")), 2000);
    writer.onLog = [&](const QString &line) {
        std::lock_guard lock(mutex);
        log.append(line);
    };
    ASSERT_EQ(writer.Init(), 0);
    ASSERT_EQ(writer.Configure(server.baseAddress() + QStringLiteral("/live"), out), 0);
    ASSERT_EQ(writer.WritetoNet(), 0);
    const auto changes = [&] {
        std::lock_guard lock(mutex);
        return log.filter(QStringLiteral("its streams changed")).size();
    };
    for (int i = 0; i < 500 && (writer.samples() < 70 || changes() < 4); ++i)
        usleep(20000);
    EXPECT_EQ(writer.samples(), 70u);
    EXPECT_EQ(changes(), 4);
    EXPECT_EQ(writer.CloseAll(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("pending"))));

    const QString second = dir.file(QStringLiteral("News (2).asf")), third = dir.file(QStringLiteral("News (3).asf"));
    {
        std::lock_guard lock(mutex);
        const std::string all = log.join(u'\n').toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Reconnected to the source: the recording goes on in ") + out)) << all;
        EXPECT_TRUE(log.contains(QStringLiteral("Reconnected to the source: it started over, the recording goes on in ")
            + second))
            << all;
        EXPECT_TRUE(log.contains(
            QStringLiteral("Reconnected to the source: its streams changed, the recording goes on in ") + third))
            << all;
    }
    // The part after the drop goes on in the first file.
    const AsfHeader written = headerOf(readAll(out));
    EXPECT_EQ(written.declaredPackets(), 35u);
    EXPECT_EQ(written.streamNumbers(), headerOf(clip).streamNumbers());
    EXPECT_NEAR(probeDuration(out), spanOf(clip, 35), 0.3);
    // The new start and the other streams each in a file of their own; every file plays straight.
    EXPECT_EQ(headerOf(readAll(second)).declaredPackets(), 15u);
    const AsfHeader continued = headerOf(readAll(third));
    EXPECT_EQ(continued.declaredPackets(), 10u);
    EXPECT_EQ(continued.packetSize(), 2000u);
    // A header with nothing after it leaves no empty file: the file it opened
    // takes the next streams, and one opened at the end is removed.
    const QString fourth = dir.file(QStringLiteral("News (4).asf"));
    EXPECT_EQ(headerOf(readAll(fourth)).declaredPackets(), 10u);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("News (5).asf"))));
    for (const QString &file : { out, second, third, fourth })
        EXPECT_TRUE(decodes(file)) << file.toStdString();
}

// Whether something listens on the loopback port, given a few seconds to start.
bool listening(int port)
{
    for (int i = 0; i < 100; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uint16_t(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (connected)
            return true;
        usleep(50000);
    }
    return false;
}

// VLC serving a short clip in a loop over MMSH, as a Windows Media server
// does: each time the clip starts again the stream breaks or restarts.
TEST(StreamWriter, RecordsAcrossTheRestartsOfAWindowsMediaServer)
{
    if (run(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("command -v cvlc") }).isEmpty())
        GTEST_SKIP() << "VLC is not installed (scripts/install-deps)";
    // VLC refuses to run as root: it runs as nobody, from a folder nobody can read.
    char folder[] = "/tmp/ktv-vlc-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const QString serveDir = QString::fromLocal8Bit(folder);
    ::chmod(folder, 0755);
    TempDir dir;
    const QString clip = makeClip(dir, 5);
    const QString served = serveDir + QStringLiteral("/clip.asf");
    ASSERT_TRUE(QFile::copy(clip, served));
    QFile::setPermissions(served, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup);
    const int port = 20000 + int(getpid() % 20000);
    QStringList command;
    if (getuid() == 0)
        command << QStringLiteral("setpriv") << QStringLiteral("--reuid=nobody") << QStringLiteral("--regid=nogroup")
                << QStringLiteral("--clear-groups");
    command << QStringLiteral("env") << QStringLiteral("HOME=") + serveDir << QStringLiteral("cvlc")
            << QStringLiteral("-q") << QStringLiteral("--loop") << served << QStringLiteral("--sout")
            << QStringLiteral("#std{access=mmsh,mux=asfh,dst=127.0.0.1:%1/live.asf}").arg(port);
    QProcess vlc;
    vlc.start(command.takeFirst(), command);
    ASSERT_TRUE(vlc.waitForStarted());

    const QString out = dir.file(QStringLiteral("Live.asf"));
    std::mutex mutex;
    QStringList log;
    uint64_t samples = 0;
    {
        TWMFNetWrite writer(dir.file(QStringLiteral("pending")), 3000);
        writer.onLog = [&](const QString &line) {
            std::lock_guard lock(mutex);
            log.append(line);
        };
        ASSERT_EQ(writer.Init(), 0);
        ASSERT_TRUE(listening(port)) << "VLC does not serve";
        usleep(1500000); // and has the clip's header to give
        ASSERT_EQ(writer.Configure(QStringLiteral("mms://127.0.0.1:%1/live.asf").arg(port), out), 0);
        ASSERT_EQ(writer.WritetoNet(), 0);
        sleep(13); // more than two turns of the clip
        samples = writer.samples();
        EXPECT_EQ(writer.CloseAll(), 0);
    }
    vlc.kill();
    vlc.waitForFinished();
    QDir(serveDir).removeRecursively();

    std::lock_guard lock(mutex);
    const std::string all = log.join(u'\n').toStdString();
    EXPECT_GT(samples, 0u);
    EXPECT_TRUE(log.filter(QStringLiteral("Reconnected to the source")).size() > 0) << all;
    // The recording kept going over the restarts: its files, each playing
    // straight, hold more than one turn of the clip.
    double recorded = 0;
    for (const QString &name : QDir(dir.path()).entryList({ QStringLiteral("Live*.asf") })) {
        const double duration = probeDuration(dir.file(name));
        // A new start of VLC's stream may open with the rest of a frame, which
        // the decoder reports: a player skips it, so only a failure to read counts.
        EXPECT_TRUE(decodes(dir.file(name), Strictness::ReadsThrough)) << name.toStdString() << "\n" << all;
        recorded += duration;
    }
    EXPECT_GT(recorded, 7.0) << all;
}

TEST(StreamWriter, CopiesPacketsHeaderAttributesAndScriptsUnchanged)
{
    TempDir dir;
    const QString clip = makeClip(dir, 4);
    ASSERT_TRUE(decodes(clip));
    const QString out = dir.file(QStringLiteral("out.asf"));
    QStringList log;
    {
        TWMFNetWrite writer(dir.file(QStringLiteral("pending")));
        writer.onLog = [&log](const QString &line) { log.append(line); };
        EXPECT_EQ(writer.Init(), 0);
        EXPECT_EQ(writer.Configure(clip, out), 0);
        EXPECT_EQ(writer.WritetoNet(), 0);
        for (int i = 0; i < 200 && !log.contains(QStringLiteral("EndOfStream detected in reader")); ++i)
            usleep(20000);
    } // destroying the writer finalises the file
    EXPECT_EQ(log, QStringList { QStringLiteral("EndOfStream detected in reader") });
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("pending"))));

    const QByteArray source = readAll(clip), copy = readAll(out);
    const AsfHeader in = headerOf(source), written = headerOf(copy);
    EXPECT_EQ(written.attribute(QStringLiteral("Title")), QStringLiteral("Evening News"));
    EXPECT_EQ(written.scriptCount(), 1);
    EXPECT_EQ(written.streamNumbers(), in.streamNumbers());
    EXPECT_EQ(written.declaredPackets(), in.declaredPackets());
    EXPECT_FALSE(written.broadcast());
    // The data packets are the source's, byte for byte (the source's index is not copied).
    const qsizetype start = qsizetype(in.bytes().size());
    const qsizetype data = qsizetype(in.declaredPackets() * in.packetSize());
    ASSERT_EQ(copy.size(), start + data);
    EXPECT_TRUE(copy.mid(start) == source.mid(start, data));
    EXPECT_NEAR(probeDuration(out), probeDuration(clip), 0.2);
    EXPECT_TRUE(decodes(out));
}

TEST(StreamWriter, AKilledRecordingPlaysAndIsRepairedAtTheNextStart)
{
    TempDir dir;
    const QString clip = makeClip(dir, 6);
    const QByteArray source = readAll(clip);
    const AsfHeader header = headerOf(source);
    const QString out = dir.file(QStringLiteral("cut.asf"));
    const QString journal = dir.file(QStringLiteral("pending"));
    const size_t half = header.declaredPackets() / 2;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AsfRecordingFile file(journal);
        int code = 0;
        if (!file.open(out, &code) || !file.begin(header, &code))
            _exit(2);
        const auto *packets = reinterpret_cast<const uint8_t *>(source.constData()) + header.bytes().size();
        for (size_t i = 0; i < half; ++i)
            file.append(packets + i * header.packetSize(), header.packetSize());
        // Half a packet more, as a kill in the middle of a write leaves it.
        const ssize_t partial
            = ::write(::open(QFile::encodeName(out).constData(), O_WRONLY | O_APPEND), packets, 100);
        (void)partial;
        raise(SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Playable as it is, up to the last whole packet...
    EXPECT_TRUE(headerOf(readAll(out)).broadcast());
    int code = 0;
    run(QStringLiteral("ffmpeg"),
        { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), out, QStringLiteral("-f"),
            QStringLiteral("null"), QStringLiteral("-") },
        &code);
    EXPECT_EQ(code, 0);
    // ... and repaired from the journal: whole packets, the right length. A
    // second recording killed while its source was still opening left an
    // empty file: that one is removed.
    const QString opening = dir.file(QStringLiteral("opening.asf"));
    dir.write(QStringLiteral("opening.asf"), {});
    QFile list(journal);
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write(QFile::encodeName(opening) + '\n');
    list.close();
    EXPECT_EQ(AsfRecordingFile::repairPending(journal, dir.path()), QStringList { out });
    EXPECT_FALSE(QFile::exists(opening));
    EXPECT_FALSE(QFile::exists(journal));
    const AsfHeader repaired = headerOf(readAll(out));
    EXPECT_FALSE(repaired.broadcast());
    EXPECT_EQ(repaired.declaredPackets(), half);
    EXPECT_EQ(readAll(out).size(), qsizetype(header.bytes().size() + half * header.packetSize()));
    EXPECT_NEAR(probeDuration(out), probeDuration(clip) / 2, 0.6);
    EXPECT_TRUE(decodes(out));
}

TEST(StreamWriter, AFullDiskEndsWithAFinishedFile)
{
    TempDir dir;
    const QString clip = makeClip(dir, 4);
    const QByteArray source = readAll(clip);
    const AsfHeader header = headerOf(source);
    const QString out = dir.file(QStringLiteral("full.asf"));
    // The disk fills up in the middle of the 21st packet.
    const size_t room = header.bytes().size() + 20 * header.packetSize() + 700;
    size_t used = 0;
    AsfRecordingFile file({}, [&used, room](int fd, const void *data, size_t length) -> ssize_t {
        if (used >= room) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = ::write(fd, data, std::min(length, room - used));
        used += size_t(n);
        return n;
    });
    int code = 0;
    ASSERT_TRUE(file.open(out, &code));
    ASSERT_TRUE(file.begin(header, &code));
    const auto *packets = reinterpret_cast<const uint8_t *>(source.constData()) + header.bytes().size();
    AsfRecordingFile::Result result = AsfRecordingFile::Result::Written;
    size_t i = 0;
    for (; i < header.declaredPackets() && result == AsfRecordingFile::Result::Written; ++i)
        result = file.append(packets + i * header.packetSize(), header.packetSize());
    EXPECT_EQ(result, AsfRecordingFile::Result::DiskFull);
    EXPECT_EQ(i, 21u);
    EXPECT_TRUE(file.finish(&code)) << code;
    const AsfHeader written = headerOf(readAll(out));
    EXPECT_EQ(written.declaredPackets(), 20u);
    EXPECT_FALSE(written.broadcast());
    EXPECT_EQ(readAll(out).size(), qsizetype(header.bytes().size() + 20 * header.packetSize()));
    EXPECT_TRUE(decodes(out));
}

TEST(StreamWriter, ASourceThatCannotBeOpenedLeavesOnlyLogLines)
{
    TempDir dir;
    EXPECT_EQ(TWMFNetWrite::transportAddress(QStringLiteral("mms://h:1/live/x")),
        QStringLiteral("mmsh://h:1/live/x"));
    EXPECT_EQ(TWMFNetWrite::transportAddress(QStringLiteral("http://h/x")), QStringLiteral("http://h/x"));
    {
        TWMFNetWrite justCreated(dir.file(QStringLiteral("pending")));
        justCreated.Init(); // destroyed without a source: nothing to close, nothing raised
    }
    const QString out = dir.file(QStringLiteral("never.asf"));
    QStringList log;
    {
        TWMFNetWrite writer(dir.file(QStringLiteral("pending")), 2000);
        writer.onLog = [&log](const QString &line) { log.append(line); };
        writer.Init();
        EXPECT_NE(writer.Configure(QStringLiteral("mms://127.0.0.1:1/live/none"), out), 0);
        EXPECT_NE(writer.WritetoNet(), 0);
    }
    ASSERT_EQ(log.size(), 2) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0] == u"Could not open file" || log[0].startsWith(QStringLiteral("Open failed (hr=$")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("BeginWriting on IWMWriter failed (hr=$")))
        << log[1].toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("pending"))));
}
