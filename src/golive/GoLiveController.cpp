/*
 * Runs one live broadcast from the Go Live window and its share actions. goLive reads the device
 * lists listDevices filled, so listDevices has to run first. goLive then asks the central server
 * for permission (skipped for a free demonstration) and for a publishing server, opens the push
 * client, and starts the encoder, whose sink writes into that push client. Faults from engine
 * threads come back as queued calls to broadcastFailed on the controller's thread. While online, a
 * 30-second timer sends keep-alives from a worker thread, and their answers update the view count.
 * goOffline and the destructor stop the encoder before closing the push.
 */
#include "GoLiveController.h"

#include "GoLiveRequest.h"
#include "GoLiveSurface.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionState.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace {
const QString kCommunicationError = QStringLiteral("communication error...");
} // namespace

GoLiveController::GoLiveController(Parts parts, QObject *parent)
    : QObject(parent), m(std::move(parts))
{
    m_keepAliveTimer.setInterval(kKeepAliveMs);
    connect(&m_keepAliveTimer, &QTimer::timeout, this, &GoLiveController::keepAlive);
    // Single-shot: a free demonstration ends once, 300000 ms after it went live, unless goOffline
    // or a new goLive stops the timer first.
    m_demonstrationTimer.setInterval(kDemonstrationMs);
    m_demonstrationTimer.setSingleShot(true);
    connect(&m_demonstrationTimer, &QTimer::timeout, this, [this] {
        // Going offline first stops the engines and sends the end command; the message follows.
        goOffline();
        m.surface.showInfo(QStringLiteral("Your free demo transmission has now ended..."));
    });
}

GoLiveController::~GoLiveController()
{
    // The encoder's threads stop before the push client they write into is closed.
    stopEngines();
    // A keep-alive thread may still be running, and destroying a joinable std::thread calls
    // std::terminate, so it is joined here.
    joinKeepAlive();
}

void GoLiveController::log(const QString &line)
{
    if (m.log)
        m.log(line);
}

QString GoLiveController::webHost(const QString &serverBaseAddress)
{
    // The central server's host carries the web player pages and the information page.
    return serverBaseAddress;
}

void GoLiveController::listDevices()
{
    // The encoder is created once and kept. If creation fails, both lists stay empty, and goLive
    // then refuses with the "no video capture devices" message.
    if (!m_encoder) {
        QString error;
        m_encoder = m.makeEncoder ? m.makeEncoder(&error) : nullptr;
        if (!m_encoder)
            log(QStringLiteral("go live: no engine: ") + error);
    }
    m_video = m_encoder ? m_encoder->videoDevices(m.testCapture) : QList<CaptureDevice>();
    m_audio = m_encoder ? m_encoder->audioDevices(m.testCapture) : QList<CaptureDevice>();
    QStringList video, audio;
    for (const CaptureDevice &d : std::as_const(m_video))
        video.append(d.name);
    for (const CaptureDevice &d : std::as_const(m_audio))
        audio.append(d.name);
    // Only names go to the surface; its selection indexes map back into m_video and m_audio by
    // position.
    m.surface.setDevices(video, audio);
}

void GoLiveController::goLive(bool free)
{
    GoLiveSurface &s = m.surface;
    if (m_online) {
        s.showInfo(QStringLiteral("You are already online..."));
        return;
    }
    if (m_video.isEmpty()) {
        s.showInfo(QStringLiteral(
            "No video capture devices available. Please connect an USB webcam or video camera..."));
        return;
    }
    if (m_audio.isEmpty()) {
        s.showInfo(QStringLiteral(
            "No audio capture devices available. Please connect your microphone or other audio source..."));
        return;
    }
    // These are indexes into the lists listDevices last filled; -1 or an index past the end brings
    // up the matching prompt below.
    const int video = s.videoSelection();
    const int audio = s.audioSelection();
    if (video < 0 || video >= m_video.size()) {
        s.showInfo(QStringLiteral("Please select a video capture device..."));
        return;
    }
    if (audio < 0 || audio >= m_audio.size()) {
        s.showInfo(QStringLiteral("Please select an audio capture device..."));
        return;
    }
    m_demonstrationTimer.stop();
    const QString user = m.session.user;
    const QString base = m.session.serverBaseAddress;
    // A paid broadcast needs the trimmed answer to be exactly "ok"; any other answer is shown to
    // the user as the reason.
    if (!free) {
        const CommandResult permission = m.channel.send(base, GoLiveRequest::permission(user));
        if (!permission.ok) {
            s.showInfo(kCommunicationError);
            return;
        }
        if (!GoLiveRequest::permitted(permission.answer)) {
            s.showInfo(permission.answer.trimmed());
            return;
        }
    }
    const CommandResult push = m.channel.send(base, GoLiveRequest::publishingServer());
    // An empty publishing-server answer is treated like a failed request, since no publishing
    // point could be built from it.
    if (!push.ok || push.answer.trimmed().isEmpty()) {
        s.showInfo(kCommunicationError);
        return;
    }
    m_pushServer = push.answer.trimmed();
    s.setStatus(QStringLiteral("starting broadcasting module..."));
    m.pause(100);

    QString error, detail;
    // The encoder from listDevices is reused; the push client is new for every broadcast, and both
    // report into detail.
    if (!m_encoder && m.makeEncoder)
        m_encoder = m.makeEncoder(&detail);
    if (m.makePushClient)
        m_push = m.makePushClient(&detail);
    // A push client already made is dropped so the next attempt starts without one.
    if (!m_encoder || !m_push) {
        log(QStringLiteral("go live: no engine: ") + detail);
        m_push.reset();
        s.setStatus(QString());
        s.showInfo(QString::fromLatin1(LiveText::kNoEngine));
        return;
    }
    // Faults reported from the engines' threads are handled here, on the window's thread.
    QPointer<GoLiveController> self(this);
    // Engines may call this from their own threads. It captures only the QPointer and posts to the
    // controller's thread; the inner check covers a controller destroyed before the call runs.
    auto failed = [self](const QString &error, const QString &detail) {
        QMetaObject::invokeMethod(
            self, [self, error, detail] {
                if (self)
                    self->broadcastFailed(error, detail);
            },
            Qt::QueuedConnection);
    };
    const QString point = GoLiveRequest::publishingPoint(m_pushServer, base, user);
    if (!m_push->open(point, m.pushOptions, failed, &error, &detail)) {
        log(QStringLiteral("go live: push setup to %1 failed: %2").arg(point, detail));
        m_push.reset();
        s.setStatus(QString());
        s.showInfo(error);
        return;
    }
    // A failed start request does not stop the broadcast; recordingName keeps the known name when
    // the answer is "prev", empty or missing.
    const CommandResult started = m.channel.send(base, GoLiveRequest::broadcastStart(user));
    if (started.ok)
        m_recordingName = GoLiveRequest::recordingName(started.answer, m_recordingName);

    LiveEncoder::Settings settings;
    settings.video = m_video.at(video);
    settings.audio = m_audio.at(audio);
    settings.profile = LiveProfile::atPosition(s.resolution());
    settings.deinterlace = s.deinterlace();
    // The copy is named after the local time at start; an empty path means no copy.
    m_copyFile = s.saveCopy() ? GoLiveRequest::broadcastFile(m.recordingFolder(), user, QDateTime::currentDateTime())
                              : QString();
    settings.copyFile = m_copyFile;
    // The sink holds a raw pointer. This works because stopEngines stops the encoder before it
    // resets m_push.
    PushClient *client = m_push.get();
    const bool running = m_encoder->start(
        settings, [client](const char *data, size_t size) { client->write(data, size); }, failed, &error, &detail);
    // The push is already open and "phst" was sent, so both are undone: stopEngines closes the
    // push and "phcl" tells the server.
    if (!running) {
        log(QStringLiteral("go live: encoder: ") + detail);
        stopEngines();
        s.setStatus(QString());
        m.channel.send(base, GoLiveRequest::broadcastEnd(user));
        s.showInfo(error);
        return;
    }
    m_streamStartMs = m_encoder->startedAtMs();
    log(QStringLiteral("go live: pushing to %1, stream time 0 at %2").arg(point).arg(m_streamStartMs));
    m.pause(100);
    s.setStatus(QStringLiteral("you are now live!"));
    // Only a free broadcast starts the timer and the clock that broadcastFailed compares.
    if (free) {
        m_demonstrationTimer.start();
        m_demonstrationClock.start();
    }
    // Online is set first, and the first keep-alive goes out at once rather than after 30 s.
    m_online = true;
    s.setOnline(true);
    Q_EMIT onlineChanged(true);
    m_keepAliveTimer.start();
    keepAlive();
    m.pause(1000);
    // The refresh is skipped if the broadcast went offline during the pause.
    if (m_online && m.refreshDirectory)
        m.refreshDirectory();
}

void GoLiveController::stopEngines()
{
    // The encoder first: its last packets and the copy's trailer are written
    // before the push ends.
    if (m_encoder)
        m_encoder->stop();
    if (m_push) {
        // bytesSent is read after close, so it includes what the close flushed; the encoder itself
        // is kept for the next broadcast.
        m_push->close();
        m_bytesPushed = m_push->bytesSent();
        log(QStringLiteral("go live: %1 bytes pushed, %2 reconnections")
                .arg(m_bytesPushed)
                .arg(m_push->reconnections()));
        m_push.reset();
    }
}

void GoLiveController::goOffline()
{
    m_keepAliveTimer.stop();
    m_demonstrationTimer.stop();
    // An open push counts as live even when m_online was never set, so the server still gets the
    // end command.
    const bool wasLive = m_online || m_push;
    stopEngines();
    // Nothing was live: no status, no signal and no "phcl", so a second goOffline (say "Go
    // Offline" then the window's close) stays quiet.
    if (!wasLive)
        return;
    m.surface.setStatus(QStringLiteral("you are now offline..."));
    m_online = false;
    m.surface.setOnline(false);
    Q_EMIT onlineChanged(false);
    m.channel.send(m.session.serverBaseAddress, GoLiveRequest::broadcastEnd(m.session.user));
}

void GoLiveController::broadcastFailed(const QString &error, const QString &detail)
{
    log(QStringLiteral("go live: broadcast failed: %1 (%2)").arg(error, detail));
    // A fault queued before goOffline ran arrives here while already offline and is only logged.
    if (!m_online)
        return;
    // The publishing server ends a free demonstration on its own clock, which
    // started with the push a moment before ours: that end is the demonstration's.
    const bool demonstrationOver = m_demonstrationTimer.isActive()
        && m_demonstrationClock.elapsed() > kDemonstrationMs - kDemonstrationSlackMs;
    goOffline();
    m.surface.showInfo(demonstrationOver ? QStringLiteral("Your free demo transmission has now ended...") : error);
}

void GoLiveController::saveCopyChanged(bool save)
{
    // Offline, the box only matters at the next goLive, which reads saveCopy itself.
    if (!m_online || !m_encoder)
        return;
    QString error;
    // Ticking again makes a new file named at the current time rather than reusing the earlier
    // one; clearing passes an empty path.
    m_copyFile = save ? GoLiveRequest::broadcastFile(m.recordingFolder(), m.session.user,
                                                     QDateTime::currentDateTime())
                      : QString();
    if (!m_encoder->setCopyFile(m_copyFile, &error))
        m.surface.showInfo(error);
}

void GoLiveController::videoSettings()
{
    const int video = m.surface.videoSelection();
    if (video < 0 || video >= m_video.size()) {
        m.surface.showInfo(QStringLiteral("Please select a video capture device..."));
        return;
    }
    const CaptureDevice &device = m_video.at(video);
    // Only V4L2 devices open the control panel, with "-d" and the device URL. Other formats never
    // launch it, and a failed launch gets the same message.
    if (device.format != u"v4l2" || !QProcess::startDetached(QStringLiteral("qv4l2"), {QStringLiteral("-d"), device.url}))
        m.surface.showInfo(QStringLiteral("This device has no settings of its own..."));
}

void GoLiveController::joinKeepAlive()
{
    // join on a thread that is not joinable throws, hence the check.
    if (m_keepAlive.joinable())
        m_keepAlive.join();
}

void GoLiveController::keepAlive()
{
    // A keep-alive still waiting for its answer is left to finish; the next
    // one goes out when it has.
    if (m_keepAlive.joinable())
        return;
    // The private flag is read when each keep-alive is built, so a change applies to the next
    // tick.
    const QByteArray url = GoLiveRequest::keepAlive(m.session.user, m.surface.privateBroadcast())
                               .url(m.session.serverBaseAddress);
    std::shared_ptr<HttpTransport> transport = m.makeTransport ? m.makeTransport() : nullptr;
    // Without a transport this tick is skipped; the timer tries again in 30 s.
    if (!transport)
        return;
    QPointer<GoLiveController> self(this);
    // The thread stays joinable until the queued answer joins it, so timer ticks before then are
    // skipped by the check above.
    m_keepAlive = std::thread([self, url, transport] {
        const HttpResult result = transport->get(url);
        const bool ok = result.ok;
        const QString answer = QString::fromUtf8(result.body).trimmed();
        QMetaObject::invokeMethod(
            self, [self, ok, answer] {
                if (!self)
                    return;
                self->joinKeepAlive();
                // Joining first lets the next tick start a new thread. A failed request keeps the
                // last view count instead of blanking it.
                self->keepAliveAnswered(ok ? answer : self->m_lastViews);
            },
            Qt::QueuedConnection);
    });
}

void GoLiveController::keepAliveAnswered(const QString &answer)
{
    m_lastViews = answer;
    log(QStringLiteral("go live: keep-alive, views ") + answer);
    m.surface.setViews(answer);
}

QString GoLiveController::webPlayerAddress() const
{
    // Without a display name the page is just ".html?" plus the user.
    return GoLiveRequest::webPlayer(webHost(m.session.serverBaseAddress),
                                    m.networkDisplayName ? m.networkDisplayName() : QString(), m.session.user);
}

void GoLiveController::webPlayer()
{
    m.surface.openUrl(webPlayerAddress());
}

void GoLiveController::embedCode()
{
    const QString path = m.dataFolder + QStringLiteral("embedcode.txt");
    // dataFolder ends in "/"; the file is the iframe line plus CRLF, then opened as a local file
    // URL.
    if (!m.writeFile(path, GoLiveRequest::embedCode(webPlayerAddress()).toUtf8() + "\r\n")) {
        m.surface.showInfo(QStringLiteral("The file could not be written..."));
        return;
    }
    m.surface.openUrl(QUrl::fromLocalFile(path).toString());
}

void GoLiveController::recordingLink()
{
    // The name comes from a "phst" answer; until one arrives the link actions do nothing.
    if (m_recordingName.isEmpty())
        return;
    m.surface.openUrl(GoLiveRequest::recordingLink(m_pushServer, m.session.serverBaseAddress, m_recordingName));
}

void GoLiveController::videoMail()
{
    if (m_recordingName.isEmpty())
        return;
    const QString link = GoLiveRequest::recordingLink(m_pushServer, m.session.serverBaseAddress, m_recordingName);
    // Subject and body are percent-encoded so the link's "&", "?" and "=" do not break the mailto
    // query.
    m.surface.openUrl(QStringLiteral("mailto:?subject=%1&body=%2")
                          .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral(
                                   "Check out my video from Kestrel TV"))),
                               QString::fromLatin1(QUrl::toPercentEncoding(link))));
}

void GoLiveController::userList()
{
    const CommandResult answer = m.channel.send(m.session.serverBaseAddress, GoLiveRequest::viewers(m.session.user));
    QByteArray content;
    // A failed request still writes and opens an empty list file.
    if (answer.ok) {
        for (const QString &line : GoLiveRequest::lines(answer.answer))
            content += line.toUtf8() + "\r\n";
    }
    const QString path = m.dataFolder + QStringLiteral("watchlist.txt");
    if (!m.writeFile(path, content)) {
        m.surface.showInfo(QStringLiteral("The file could not be written..."));
        return;
    }
    m.surface.openUrl(QUrl::fromLocalFile(path).toString());
}

void GoLiveController::comments()
{
    // The subject "golive" + user is the one GoLiveDirectory uses for watchers, so both open the
    // same comments.
    if (m.openComments)
        m.openComments(QStringLiteral("golive") + m.session.user);
}

void GoLiveController::info()
{
    // A missing language callback gives the English page.
    m.surface.openUrl(GoLiveRequest::infoPage(webHost(m.session.serverBaseAddress), m.romanian && m.romanian()));
}
