/*
 * Checks the live path at three levels: the encoder's stream parsed by AsfPushFramer together with
 * its copy files read back through libavformat, the controller's refusals that end an attempt
 * early, and a whole broadcast against FakePublishingPoint that loses its point midway. Commands
 * go to Server, a fake HttpTransport that records each request and answers it by its first four
 * characters. Forward hands the keep-alive's requests to that same Server, so Server's mutex
 * guards the shared lists. Surface records what the controller shows, and spin() delivers Qt
 * events while a test waits.
 */
#include "FakePublishingPoint.h"
#include "app/AtomicFile.h"
#include "golive/AsfPushFramer.h"
#include "golive/CurlPushClient.h"
#include "golive/FfmpegLiveEncoder.h"
#include "golive/GoLiveController.h"
#include "golive/GoLiveRequest.h"
#include "golive/GoLiveSurface.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Facts read back from a media file; the defaults stay when the file cannot be opened, and opened
// is true only when stream info was found as well.
struct Probe
{
    bool opened = false;
    AVCodecID video = AV_CODEC_ID_NONE, audio = AV_CODEC_ID_NONE;
    int width = 0, height = 0, sampleRate = 0, channels = 0;
    double seconds = 0;
    int packets = 0;
    bool firstVideoKey = false;
};

// Reads a file back with libavformat, as a player would.
Probe probe(const QString &path)
{
    Probe p;
    AVFormatContext *f = nullptr;
    if (avformat_open_input(&f, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return p;
    p.opened = avformat_find_stream_info(f, nullptr) >= 0;
    for (unsigned i = 0; i < f->nb_streams; ++i) {
        const AVCodecParameters *c = f->streams[i]->codecpar;
        if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
            p.video = c->codec_id;
            p.width = c->width;
            p.height = c->height;
        } else if (c->codec_type == AVMEDIA_TYPE_AUDIO) {
            p.audio = c->codec_id;
            p.sampleRate = c->sample_rate;
            p.channels = c->ch_layout.nb_channels;
        }
    }
    AVPacket *packet = av_packet_alloc();
    int64_t last = 0;
    bool sawVideo = false;
    while (av_read_frame(f, packet) >= 0) {
        ++p.packets;
        const AVStream *s = f->streams[packet->stream_index];
        // Only the first video packet sets firstVideoKey, so a copy passes only if it begins on a
        // key frame.
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !sawVideo) {
            sawVideo = true;
            p.firstVideoKey = packet->flags & AV_PKT_FLAG_KEY;
        }
        if (packet->pts != AV_NOPTS_VALUE)
            last = std::max<int64_t>(last, av_rescale_q(packet->pts, s->time_base, {1, 1000}));
        av_packet_unref(packet);
    }
    // start_time is in AV_TIME_BASE microseconds, hence /1000 to match `last` in milliseconds: a
    // last packet at 5200 ms with start_time 200000 gives 5.0 seconds.
    const int64_t start = f->start_time == AV_NOPTS_VALUE ? 0 : f->start_time / 1000;
    p.seconds = double(last - start) / 1000.0;
    av_packet_free(&packet);
    avformat_close_input(&f);
    return p;
}

// Waits up to `ms`, ending early once `done` returns true, and processes Qt events every 20 ms
// meanwhile; without `done` it always waits the full time.
void spin(int ms, const std::function<bool()> &done = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && !(done && done())) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

class Server : public HttpTransport
{
public:
    HttpResult get(const QByteArray &url) override
    {
        const QString text = QUrl::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1));
        std::lock_guard lock(mutex);
        requests.append(text);
        const QString code = text.left(4);
        // A code listed in `down` fails like an unreachable server; any other code gets a 200 with
        // its answer, which is empty when none is set.
        if (down.contains(code))
            return {false, 0, {}, QStringLiteral("refused")};
        return {true, 200, answers.value(code).toUtf8(), {}};
    }
    QStringList taken()
    {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::mutex mutex;
    QMap<QString, QString> answers;
    QStringList down;
    QStringList requests;
};

// The keep-alive's own client, on its own thread, asks the same server.
class Forward : public HttpTransport
{
public:
    explicit Forward(Server &server) : m_server(server) {}
    HttpResult get(const QByteArray &url) override { return m_server.get(url); }

private:
    Server &m_server;
};

class Surface : public GoLiveSurface
{
public:
    void setDevices(const QStringList &v, const QStringList &a) override
    {
        video = v;
        audio = a;
    }
    // The first device is picked whenever the list has one, and -1 means none, as with no
    // microphone.
    int videoSelection() const override { return video.isEmpty() ? -1 : 0; }
    int audioSelection() const override { return audio.isEmpty() ? -1 : 0; }
    int resolution() const override { return 0; }
    bool saveCopy() const override { return copy; }
    bool privateBroadcast() const override { return false; }
    bool deinterlace() const override { return true; }
    void setStatus(const QString &text) override { status = text; }
    void setViews(const QString &answer) override { views = answer; }
    void showInfo(const QString &text) override { infos.append(text); }
    void setOnline(bool) override {}
    void openUrl(const QString &address) override { opened.append(address); }

    QStringList video, audio, infos, opened;
    QString status, views;
    bool copy = true;
};

// Device lists only: the attempts below end before anything is encoded.
class DeviceList : public LiveEncoder
{
public:
    explicit DeviceList(bool microphone) : m_microphone(microphone) {}
    QList<CaptureDevice> videoDevices(bool) override { return {FfmpegLiveEncoder::testPicture()}; }
    QList<CaptureDevice> audioDevices(bool) override
    {
        return m_microphone ? QList<CaptureDevice>{FfmpegLiveEncoder::testTone()} : QList<CaptureDevice>{};
    }
    // Counts each call and always reports failure.
    bool start(const Settings &, Sink, Failure, QString *, QString *) override { return ++starts, false; }
    bool setCopyFile(const QString &, QString *) override { return false; }
    void stop() override {}
    qint64 startedAtMs() const override { return 0; }
    int starts = 0;

private:
    bool m_microphone;
};

} // namespace

TEST(LiveEncoder, TestCaptureBecomesALiveStreamAndWholeCopies)
{
    QTemporaryDir dir;
    FfmpegLiveEncoder encoder;
    const QList<CaptureDevice> video = encoder.videoDevices(true);
    const QList<CaptureDevice> audio = encoder.audioDevices(true);
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    EXPECT_EQ(video.first(), FfmpegLiveEncoder::testPicture());
    EXPECT_EQ(audio.first(), FfmpegLiveEncoder::testTone());

    // The sink and the checks after stop() both touch framer and readable, so both take this
    // mutex.
    std::mutex mutex;
    AsfPushFramer framer;
    bool readable = true;
    LiveEncoder::Settings settings;
    settings.video = video.first();
    settings.audio = audio.first();
    settings.profile = LiveProfile::atPosition(1);
    settings.copyFile = dir.filePath(QStringLiteral("first.asf"));
    QString error, detail;
    ASSERT_TRUE(encoder.start(
        settings,
        [&](const char *data, size_t size) {
            std::lock_guard lock(mutex);
            // append() runs first so every chunk reaches the framer; after one failure readable
            // stays false.
            readable = framer.append(data, size) && readable;
        },
        {}, &error, &detail))
        << detail.toStdString();
    // About three seconds go into first.asf before the switch, matching the 3 ± 1 s expected of it
    // below.
    QThread::msleep(3000);
    // A copy started while live begins at time 0 with a key frame; the one before is finished.
    ASSERT_TRUE(encoder.setCopyFile(dir.filePath(QStringLiteral("second.asf")), &error));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("first.asf"))));
    QThread::msleep(5000);
    encoder.stop();

    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(readable) << framer.error().toStdString();
        EXPECT_TRUE(framer.headerKnown());
        int data = 0;
        QByteArray frame;
        while (framer.takeFrame(&frame))
            data += frame.startsWith("$D");
        // Over roughly eight seconds of encoding, more than 50 data frames are expected.
        EXPECT_GT(data, 50);
    }
    const Probe first = probe(dir.filePath(QStringLiteral("first.asf")));
    const Probe second = probe(dir.filePath(QStringLiteral("second.asf")));
    for (const Probe &p : {first, second}) {
        ASSERT_TRUE(p.opened);
        EXPECT_EQ(p.video, AV_CODEC_ID_WMV2);
        EXPECT_EQ(p.audio, AV_CODEC_ID_WMAV2);
        EXPECT_EQ(p.width, 480);
        EXPECT_EQ(p.height, 360);
        EXPECT_EQ(p.sampleRate, 22050);
        EXPECT_EQ(p.channels, 2);
    }
    // first.asf holds the time before the switch and second.asf the time after it, with a looser
    // bound on the longer file.
    EXPECT_NEAR(first.seconds, 3.0, 1.0);
    EXPECT_TRUE(second.firstVideoKey);
    EXPECT_NEAR(second.seconds, 5.0, 1.5);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("second.asf.part"))));
}

TEST(GoLiveController, RefusalsEndTheAttemptBeforeAnythingRuns)
{
    // For each case, `free` is passed to goLive and `noAudio` gives the device list no microphone.
    // `down` lists codes whose requests fail, `golv` is the answer to that code, and `requests`
    // and `info` hold the requests and the single message expected.
    const struct
    {
        bool free;
        bool noAudio;
        QStringList down;
        QString golv;
        QStringList requests;
        QString info;
    } cases[] = {
        {false, true, {}, "ok", {}, "No audio capture devices available. Please connect your microphone or other audio source..."},
        {false, false, {}, "Go Live is not part of your subscription...", {"golvana"}, "Go Live is not part of your subscription..."},
        {false, false, {"golv"}, "ok", {"golvana"}, "communication error..."},
        {false, false, {"push"}, "ok", {"golvana", "push"}, "communication error..."},
        {true, false, {"push"}, "denied", {"push"}, "communication error..."},
    };
    // Traced: without audio nothing is requested; a refusal text from golv is shown as it is; a
    // failing golv or push gives the communication error after the requests made so far; with
    // `free` true golv is never asked, so only push is requested.
    for (const auto &c : cases) {
        Server server;
        server.answers = {{"golv", c.golv}, {"push", "http://127.0.0.1:9"}};
        server.down = c.down;
        CommandChannel channel(server);
        SessionState session;
        session.user = QStringLiteral("ana");
        session.serverBaseAddress = QStringLiteral("http://127.0.0.1:1");
        Surface surface;
        int engines = 0;
        GoLiveController controller({session, channel, surface,
                                     [&](QString *) {
                                         ++engines;
                                         return std::make_unique<DeviceList>(!c.noAudio);
                                     },
                                     [&](QString *) {
                                         ++engines;
                                         return std::make_unique<CurlPushClient>();
                                     },
                                     {}, [] { return QString(); }, QString(), {}, {}, {}, {}, {}, true,
                                     [](int) {}});
        controller.listDevices();
        controller.goLive(c.free);
        EXPECT_EQ(server.taken(), c.requests) << c.info.toStdString();
        EXPECT_EQ(surface.infos, QStringList({c.info}));
        EXPECT_FALSE(controller.online());
        EXPECT_LE(engines, 1); // only the device list's
    }
}

TEST(GoLiveController, PushFailingMidwayStopsTheBroadcastAndKeepsTheCopyWhole)
{
    QTemporaryDir dir;
    FakePublishingPoint point;
    Server server;
    server.answers = {{"golv", "ok"}, {"push", point.address()}, {"phst", "ana_7"}, {"psal", "3/10"}, {"phcl", ""}};
    CommandChannel channel(server);
    SessionState session;
    session.user = QStringLiteral("ana");
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:1");
    Surface surface;
    PushClient::Options options;
    // One reconnect attempt with a 100 ms pause, so a lost point is reported soon after
    // shutDown().
    options.reconnectAttempts = 1;
    options.reconnectPauseMs = 100;
    options.connectTimeoutMs = 1000;
    GoLiveController controller(
        {session, channel, surface, [](QString *) { return std::make_unique<FfmpegLiveEncoder>(); },
         [](QString *) { return std::make_unique<CurlPushClient>(); },
         [&] { return std::make_unique<Forward>(server); }, [&] { return dir.path(); }, dir.path() + u'/', {}, {}, {},
         {}, [](const QString &path, const QByteArray &content) { return AtomicFile::write(path, content); }, true,
         [](int) {}, {}, options});
    controller.listDevices();
    controller.goLive(false);
    ASSERT_TRUE(controller.online()) << surface.infos.join(u'\n').toStdString();
    EXPECT_EQ(surface.status, QStringLiteral("you are now live!"));
    // The order is golv, then push for the point's address, then phst, whose answer becomes the
    // recording name.
    EXPECT_EQ(server.taken().mid(0, 3), QStringList({"golvana", "push", "phstana"}));
    EXPECT_EQ(controller.recordingName(), QStringLiteral("ana_7"));
    // Twenty data frames at the point show that the encoder's output travels through the push
    // client.
    ASSERT_TRUE(point.waitForFrames('D', 20, 10000));
    // Gives the keep-alive time to request psal, sent with "|0" appended, whose answer shows as
    // the views.
    spin(3000);
    EXPECT_EQ(surface.views, QStringLiteral("3/10"));
    EXPECT_TRUE(server.taken().contains(QStringLiteral("psalana|0")));

    // The point goes away for good: the broadcast stops with a message.
    point.shutDown();
    // Waits up to 20 s for the first message; with the point gone, it must be the push-lost text
    // and nothing else.
    spin(20000, [&] { return !surface.infos.isEmpty(); });
    EXPECT_EQ(surface.infos, QStringList({QString::fromLatin1(LiveText::kPushLost)}));
    EXPECT_FALSE(controller.online());
    EXPECT_EQ(surface.status, QStringLiteral("you are now offline..."));
    // phcl is the last request, made after the broadcast stopped.
    EXPECT_EQ(server.taken().last(), QStringLiteral("phclana"));
    // The copy on disk is a finished ASF file a player reads to its end.
    const QString copy = controller.copyFile();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(dir.path() + QStringLiteral("/ana_")));
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral(".part")));
    const Probe p = probe(copy);
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.video, AV_CODEC_ID_WMV2);
    // This copy is 320 wide, unlike the 480 of the encoder test, and must hold more than two
    // seconds.
    EXPECT_EQ(p.width, 320);
    EXPECT_GT(p.seconds, 2.0);

    // The share actions: the recording link by the port rule, the embed code written whole.
    controller.recordingLink();
    controller.embedCode();
    // Each share action opens exactly one address; the first is the recording link built from the
    // point's address, the server base and the recording name.
    ASSERT_EQ(surface.opened.size(), 2);
    EXPECT_EQ(surface.opened[0], GoLiveRequest::recordingLink(point.address(), session.serverBaseAddress, QStringLiteral("ana_7")));
    QFile embed(dir.filePath(QStringLiteral("embedcode.txt")));
    ASSERT_TRUE(embed.open(QIODevice::ReadOnly));
    EXPECT_EQ(embed.readAll(),
              "<iframe width=\"640\" height=\"480\" src=\"http://127.0.0.1:1/.html?ana\" frameborder=\"0\" "
              "allowfullscreen></iframe>\r\n");
}
