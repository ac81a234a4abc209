/*
 * Drives live and re-run recording, snapshots and the recording scheduler for the Recording and
 * Re-Run pages. A start runs Start or RecStart, then attempt, which makes the writer and calls
 * Init. It then runs startLive or startRerun to get an address from the server. recordFrom then
 * opens the source on m_opener and posts the result to sourceOpened on the GUI thread, and only
 * then do the guard, the one-second tick and the progress run. m_attempt ties each opener answer
 * to its start, and releaseWriter cancels and joins the opener before destroying the writer, which
 * finalises the file.
 */
#include "RecordingController.h"

#include "AsfRecordingFile.h"
#include "RecordingNames.h"
#include "RecordingProgress.h"
#include "RecordingPage.h"
#include "RecordingRefusal.h"
#include "RerunPage.h"
#include "RerunRequest.h"
#include "SchedulerDialog.h"
#include "StreamWriter.h"
#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "app/AppState.h"
#include "app/Catalogue.h"
#include "tv/ChannelSwitcher.h"
#include "app/DiagnosticLog.h"
#include "widgets/InfoBox.h"
#include "tv/MainWindow.h"
#include "app/ModuleLoader.h"
#include "tv/OptionsPage.h"
#include "protocol/SessionController.h"
#include "protocol/SessionState.h"
#include "protocol/CommandChannel.h"
#include "tv/ChannelRequest.h"
#include "tv/PlayerView.h"
#include "tv/Playback.h"
#include "tv/PlayerController.h"

#include <QComboBox>
#include <stdexcept>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QUrl>

namespace {
// The progress text and the guard tick once a second, and the scheduler checks once a minute.
constexpr int kTickMs = 1000;
constexpr int kSchedulerCheckMs = 60000;
// Every 30th tick, about 30 seconds into a recording and every 30 seconds after, writes the
// writer's sample count to the diagnostic log.
constexpr int kSampleLogTicks = 30;

// Milliseconds since the first call. The static clock is started once on first use, so the first
// call returns about 0. It is the clock handed to the RecordingGuard.
int64_t steadyMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// The journal of files being written, in the data folder. The writer module gets it, and
// repairPending reads it at startup. dataFolder is joined without a separator, so it must already
// end with one.
QString journalPath(const AppState &app)
{
    return app.dataFolder + QStringLiteral("recordings.pending");
}
} // namespace

// m_guard gets steadyMs as its clock, and the scheduler file sits in the data folder beside the
// journal.
RecordingController::RecordingController(Parts parts)
    : m(parts), m_guard(&steadyMs), m_scheduler(parts.app.dataFolder + QStringLiteral("scheduler.dat"))
{
    // The default factory loads the writer module from the module folder and passes it the journal
    // path. On failure it logs the loader's error and returns null, which attempt reports as "no
    // writer". makeWriter is public, so the wiring may replace it.
    makeWriter = [this]() -> std::unique_ptr<StreamWriter> {
        QString error;
        const QString journal = journalPath(m.app);
        auto writer = createFromModule<StreamWriter, const QString *>(
            moduleFolder() + QStringLiteral("ktvrec.so"), "ktvCreateStreamWriter", &error, &journal);
        if (!writer)
            DiagnosticLog::write(QStringLiteral("record"), QStringLiteral("no writer: ") + error);
        return writer;
    };

    // Files a killed program left open get their real length back.
    QStringList refused;
    const QString recordingFolder = m.main.optionsPage()->recordingFolder();
    // repairPending returns the paths it repaired and fills refused with lines it could not
    // repair. Both lists only go to the diagnostic log.
    for (const QString &path : AsfRecordingFile::repairPending(journalPath(m.app), recordingFolder, &refused))
        DiagnosticLog::write(QStringLiteral("record"), QStringLiteral("repaired ") + path);
    for (const QString &line : refused)
        DiagnosticLog::write(QStringLiteral("record"), QStringLiteral("not repaired: ") + line);

    // Until a recording or snapshot sets a file, the Open button opens the recording folder
    // itself.
    m_lastOutput = recordingFolder;
    m.page.setFolder(recordingFolder);
    // One folder shown in two places: the Recording page and the Options page.
    connect(m.main.optionsPage(), &OptionsPage::recordingFolderChanged, &m.page, &RecordingPage::setFolder);
    connect(&m.page, &RecordingPage::folderChanged, m.main.optionsPage(), &OptionsPage::setRecordingFolder);

    // The tick starts only once a source has opened, in sourceOpened, and is stopped in
    // releaseWriter.
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &RecordingController::tick);
    // Single shot: schedulerCheck arms it with a due entry's duration, and when it fires
    // durationEnded stops the recording.
    m_durationTimer.setSingleShot(true);
    connect(&m_durationTimer, &QTimer::timeout, this, &RecordingController::durationEnded);

    connect(&m.page, &RecordingPage::startClicked, this, &RecordingController::Start);
    connect(&m.page, &RecordingPage::stopClicked, this, &RecordingController::Stop);
    connect(&m.page, &RecordingPage::picClicked, this, &RecordingController::takeSnapshot);
    connect(&m.page, &RecordingPage::folderClicked, this,
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m.page.folder())); });
    connect(&m.page, &RecordingPage::openClicked, this,
        [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(m_lastOutput)); });
    connect(&m.rerun, &RerunPage::viewClicked, this, &RecordingController::View);
    connect(&m.rerun, &RerunPage::recStartClicked, this, &RecordingController::RecStart);
    connect(&m.rerun, &RerunPage::recStopClicked, this, &RecordingController::RecStop);
    connect(&m.rerun, &RerunPage::channelChanged, this, &RecordingController::rerunChannelChanged);
    connect(&m.rerun, &RerunPage::slotChanged, this, &RecordingController::rerunSlotChanged);
    // A new quality makes the part list returned for the old one stale, so the parts are cleared.
    connect(&m.rerun, &RerunPage::qualityChanged, &m.rerun, &RerunPage::clearParts);

    // The scheduler: its list, its dialog and its minute check.
    m_dialog = std::make_unique<SchedulerDialog>(&m.main);
    connect(m_dialog.get(), &SchedulerDialog::entryAccepted, this, &RecordingController::entryAccepted);
    connect(&m.page, &RecordingPage::addClicked, this, &RecordingController::addEntry);
    connect(&m.page, &RecordingPage::editClicked, this, &RecordingController::editEntry);
    connect(&m.page, &RecordingPage::removeClicked, this, &RecordingController::removeEntry);
    // The entries are loaded and the check's starting time is set before the minute timer starts,
    // so the first timer check already sees them.
    m_scheduler.load();
    refreshSchedulerList();
    m_scheduler.startChecking(QDateTime::currentDateTime());
    m_schedulerTimer.setInterval(kSchedulerCheckMs);
    connect(&m_schedulerTimer, &QTimer::timeout, this, &RecordingController::schedulerCheck);
    m_schedulerTimer.start();
}

RecordingController::~RecordingController()
{
    // Cancels and joins a pending opener and finalises any open file before the members go away,
    // so a running recording is saved.
    releaseWriter();
}

QString RecordingController::folder() const
{
    // The page's folder goes through RecordingNames::folder. folderValid accepts the result only
    // if it is non-empty and names an existing directory.
    return RecordingNames::folder(m.page.folder());
}

bool RecordingController::folderValid() const
{
    const QString f = folder();
    return !f.isEmpty() && QFileInfo(f).isDir();
}

void RecordingController::setBothStatus(const QString &recordingStatus, const QString &rerunStatus)
{
    m.page.setStatus(recordingStatus);
    m.rerun.setStatus(rerunStatus);
}

// --- Live recording ---------------------------------------------------------

void RecordingController::Start()
{
    // m_recording is also true while the opener is still connecting and after a non-fatal refusal.
    // So this also refuses a start in those states, until Stop.
    if (m_recording) {
        InfoBox(&m.main, QStringLiteral("A recording is already in progress..."));
        return;
    }
    // With no selection currentIndex is -1 and the caption stays empty, which is refused next.
    const QString caption = m.page.picker()->currentIndex() >= 0 ? m.page.picker()->currentText() : QString();
    if (caption.isEmpty()) {
        InfoBox(&m.main, QStringLiteral("No channel selected..."));
        return;
    }
    // Two channels are excluded from recording by their exact caption.
    if (caption == u"PRO TV International" || caption == u"Alfa Omega TV") {
        InfoBox(&m.main, QStringLiteral("The recording feature is not available for this channel..."));
        return;
    }
    if (!folderValid()) {
        InfoBox(&m.main, QStringLiteral("The selected folder is not valid..."));
        return;
    }
    // Only channels that need a parental code prompt. When askForChannel returns false, Start ends
    // without changing any status.
    if (m.parental.needsCode(caption) && !m.prompt.askForChannel())
        return;

    // false: failures of this start are shown on the Recording page.
    attempt(&RecordingController::startLive, caption, false);
}

// Creates and initialises the writer, then calls startLive or startRerun through the member
// pointer. A null writer, or an exception from Init or the start routine, goes to startFailed with
// code 0. That shows the generic error text and drops the writer. Exceptions on the opener thread
// are caught on that thread instead.
void RecordingController::attempt(
    void (RecordingController::*start)(const QString &), const QString &caption, bool rerunPage)
{
    // From here on a failure ends the attempt with a status text and no mark.
    const auto failed = [&](const QString &why) { startFailed(why, 0, rerunPage); };
    try {
        m_writer = makeWriter();
        if (!m_writer) {
            failed(QStringLiteral("no writer"));
            return;
        }
        m_writer->Init();
        (this->*start)(caption);
    } catch (const std::exception &e) {
        failed(QString::fromLocal8Bit(e.what()));
    }
}

// Only the two writer codes have their own message. Every other code, including 0, gets the
// generic text. Each text is passed through GetLang.
QString RecordingController::startFailureText(int32_t code)
{
    if (code == StreamWriter::kUnsupportedPackets)
        return GetLang(QStringLiteral("This stream cannot be recorded: its packet size is not supported..."));
    if (code == StreamWriter::kSourceTimedOut)
        return GetLang(
            QStringLiteral("The channel did not answer in time: the recording has not started..."));
    return GetLang(QStringLiteral("an error occured..."));
}

// rerunPage picks which page's status line shows the failure; the other page keeps its text.
void RecordingController::startFailed(const QString &why, int32_t code, bool rerunPage)
{
    DiagnosticLog::write(QStringLiteral("record"), QStringLiteral("start failed: ") + why);
    m_writer.reset();
    const QString text = startFailureText(code);
    rerunPage ? m.rerun.setStatus(text) : m.page.setStatus(text);
}

void RecordingController::startLive(const QString &caption)
{
    // Go Live takes its address from the goLiveAddress hook, and other channels from a channel
    // request to the server. A failed send is replaced by the fixed answer "a". That answer then
    // goes through stripLiveQuality and isAddress like any server answer.
    QString answer;
    // Go Live makes no server request. Without a remembered address the writer is dropped and the
    // user is told to press Watch first.
    if (caption == u"Go Live") {
        answer = goLiveAddress ? goLiveAddress() : QString();
        if (answer.isEmpty()) {
            m_writer.reset();
            InfoBox(&m.main, QStringLiteral("You must first press Watch on the Go Live tab."));
            return;
        }
    } else {
        const Command request = ChannelRequest::build(m.session.user,
            m.session.password, m.session.currentChannel, caption, m.sessionController.GetBand(),
            m.main.optionsPage()->selectedProvider(), ChannelRequest::dayToken(QDate::currentDate()));
        const CommandResult result = m.channel.send(m.session.serverBaseAddress, request);
        answer = result.ok ? result.answer : QStringLiteral("a");
    }
    const QString address = RecordingRefusal::stripLiveQuality(answer);
    // A non-address answer is shown as a refusal. recordingAttempt is true, so showRefusal either
    // drops the writer (access denied) or keeps m_recording set until Stop.
    if (!RecordingRefusal::isAddress(address)) {
        showRefusal(answer, false, true);
        return;
    }
    // A trailing '*' is dropped before the caption becomes the session's current channel, for
    // example "News*" becomes "News". The file name still uses the full caption.
    QString name = caption;
    if (name.endsWith(u'*'))
        name.chop(1);
    m.session.currentChannel = name;
    const QString file = RecordingNames::liveFile(
        folder(), caption, RecordingNames::timeStamp(QDateTime::currentDateTime()));
    recordFrom(address, file, GetLang(QStringLiteral("recording from")) + u' ' + caption, false);
}

void RecordingController::recordFrom(
    const QString &address, const QString &file, const QString &statusText, bool rerunPage)
{
    // Set before the opener runs, so Open points at this file even if the source then fails to
    // open.
    m_lastOutput = file;
    m_recordingFile = file;
    // The writer's callbacks come from its thread; the page and the guard live on this one.
    m_writer->onLog = [this](const QString &line) {
        QMetaObject::invokeMethod(
            this, [this, line] { m.page.appendLog(line); }, Qt::QueuedConnection);
        DiagnosticLog::write(QStringLiteral("record-log"), line);
    };
    // m_samplePending collapses bursts of samples. Only the first sample after writerSample has
    // run posts a call, and later ones are dropped until writerSample clears the flag. exchange
    // makes the test-and-set atomic between the two threads.
    m_writer->onSample = [this] {
        if (!m_samplePending.exchange(true))
            QMetaObject::invokeMethod(this, &RecordingController::writerSample, Qt::QueuedConnection);
    };
    // Disk-full is also handed to this thread, where diskFull stops both pages.
    m_writer->onDiskFull
        = [this] { QMetaObject::invokeMethod(this, &RecordingController::diskFull, Qt::QueuedConnection); };
    DiagnosticLog::write(QStringLiteral("record-start"), file + QStringLiteral(" from ") + address);
    // Opening waits for the server for as long as the writer's time-out: on a
    // thread of its own, so the window stays usable and Stop can cancel it.
    // The page shows "connecting..." and a second Start is refused meanwhile.
    const int attempt = ++m_attempt;
    StreamWriter *writer = m_writer.get();
    m_opener = std::thread([this, writer, address, file, statusText, rerunPage, attempt] {
        // A nonzero starting value. If Configure throws, code stays nonzero and opened stays
        // false, so sourceOpened reports that the source did not open.
        int32_t code = int32_t(0x8000FFFF);
        bool opened = false;
        try {
            code = writer->Configure(address, file);
            opened = code == 0;
            // WritetoNet runs only after Configure returns 0, and its result then replaces that 0.
            if (opened)
                code = writer->WritetoNet();
        } catch (const std::exception &e) {
            DiagnosticLog::write(QStringLiteral("record"), QString::fromLocal8Bit(e.what()));
        }
        // The result goes to the GUI thread with its start number. The thread is joined there, not
        // here.
        QMetaObject::invokeMethod(
            this, [=, this] { sourceOpened(attempt, code, opened, statusText, rerunPage); },
            Qt::QueuedConnection);
    });
    // Set while still connecting, so Start and RecStart refuse a second start before the source
    // answers.
    m_recording = true;
    const QString connecting = GetLang(QStringLiteral("connecting..."));
    rerunPage ? m.rerun.setStatus(connecting) : m.page.setStatus(connecting);
}

void RecordingController::sourceOpened(
    int attempt, int32_t code, bool opened, const QString &statusText, bool rerunPage)
{
    // Ignores a stale answer. Example: Start runs as start 1 and Stop raises m_attempt to 2, so
    // the answer queued for start 1 is dropped here. Stop has already joined the thread, so
    // joinable is false as well.
    if (attempt != m_attempt || !m_opener.joinable())
        return; // stopped meanwhile
    // The thread has already posted its result, so this join only waits for it to return.
    m_opener.join();
    // A source that never opens must not leave the page saying "recording
    // from" with nothing being written: the attempt fails as any other does.
    if (code) {
        m_recording = false;
        // The code prints as eight lowercase hex digits, so a code of 0x1F reads "hr=$0000001f".
        // startFailed then picks the page text by the code.
        startFailed((opened ? QStringLiteral("the copy did not start (hr=$%1)")
                            : QStringLiteral("the source did not open (hr=$%1)"))
                        .arg(uint32_t(code), 8, 16, QLatin1Char('0')),
            code, rerunPage);
        return;
    }
    if (rerunPage)
        m.rerun.setStatus(statusText);
    else
        m.page.setStatus(statusText);
    // The guard gets the inverse of recordingAllowed. Its Limit stop in tick ends the recording
    // with the subscription message.
    m_guard.start(!m.session.recordingAllowed);
    m_ticks = 0;
    m_tick.start();
    // Records which page shows the progress, since tick and showProgress take no page argument.
    m_progressOnRerun = rerunPage;
    m_sinceStart.start();
    showProgress();
}

void RecordingController::releaseWriter()
{
    // Clears the progress on both pages, since either one may have shown it.
    m_guard.stop();
    m_tick.stop();
    m_sinceStart.invalidate();
    m.page.setProgress({});
    m.rerun.setProgress({});
    ++m_attempt; // an answer of the opener still on its way is for a start that is over
    if (m_opener.joinable()) {
        // libavformat asks the writer between its waits: the open ends at once.
        m_writer->Cancel();
        m_opener.join();
    }
    // A start that failed or was refused may already have dropped the writer, and then there is no
    // file to finalise.
    if (!m_writer)
        return;
    // The writer is moved out first, so m_writer is null while the file is finalised. The sample
    // count is read before destruction for the log line.
    std::unique_ptr<StreamWriter> writer = std::move(m_writer);
    const uint64_t samples = writer->samples();
    writer.reset(); // finalises the file
    DiagnosticLog::write(QStringLiteral("record-stop"),
        QStringLiteral("%1 after %2 samples").arg(m_recordingFile).arg(samples));
}

void RecordingController::Stop()
{
    // Stop resets the Recording page's status and log, and RecStop resets the Re-Run page's
    // status. When both run, the second finds no writer and only resets its page.
    m_recording = false;
    m_durationTimer.stop();
    m.page.clearLog();
    releaseWriter();
    m.page.setStatus(GetLang(QStringLiteral("stopped recording...")));
}

void RecordingController::showRefusal(const QString &answer, bool rerun, bool recordingAttempt)
{
    // map turns the server's answer into the text to show. It sets accessDenied when the account
    // is in use elsewhere, and rerun selects the re-run mapping.
    const RecordingRefusal::Refusal refusal = RecordingRefusal::map(answer, rerun);
    if (refusal.accessDenied) {
        if (recordingAttempt)
            m_writer.reset();
        // The account is in use elsewhere: this client signs out.
        m.switcher.stopPlayback();
        m.sessionController.Logout();
        InfoBox(&m.login,
            QStringLiteral("You have been disconnected because someone else is using your account on "
                           "another computer..."));
        return;
    }
    // The page stays nominally recording until Stop, so a second Start says so.
    if (recordingAttempt)
        m_recording = true;
    InfoBox(&m.main, refusal.shownText);
}

void RecordingController::showProgress()
{
    // Shows nothing before the source opens: m_sinceStart starts only in sourceOpened and is
    // invalidated in releaseWriter.
    if (!m_writer || !m_sinceStart.isValid())
        return;
    // Whole seconds and bytes written. For example, 90500 ms since the open passes 90 seconds.
    const QString text = RecordingProgress::text(m_sinceStart.elapsed() / 1000, m_writer->bytesWritten());
    m_progressOnRerun ? m.rerun.setProgress(text) : m.page.setProgress(text);
}

void RecordingController::writerSample()
{
    // The flag is cleared before sampling, so a sample arriving meanwhile posts a new call instead
    // of being dropped.
    m_samplePending = false;
    m_guard.sample();
}

void RecordingController::tick()
{
    showProgress();
    // m_ticks is reset at each successful open, so the 30th, 60th and later ticks log the sample
    // count.
    if (m_writer && ++m_ticks % kSampleLogTicks == 0)
        DiagnosticLog::write(QStringLiteral("record-samples"),
            QStringLiteral("%1 samples in %2").arg(m_writer->samples()).arg(m_recordingFile));
    // Limit stops both pages and shows the subscription message. NoData releases the writer
    // directly, clears both status lines and then runs RecStop.
    switch (m_guard.tick()) {
    case RecordingGuard::Stop::None:
        return;
    case RecordingGuard::Stop::Limit:
        DiagnosticLog::write(
            QStringLiteral("record"), QStringLiteral("the five-minute limit ended the recording"));
        // Both Stop and RecStop run because the recording may belong to either page. The second
        // call finds no writer.
        Stop();
        RecStop();
        InfoBox(&m.main, QStringLiteral("subscription required..."));
        return;
    case RecordingGuard::Stop::NoData:
        DiagnosticLog::write(QStringLiteral("record"), QStringLiteral("no data for 60 seconds"));
        releaseWriter();
        setBothStatus(QString(), QString());
        RecStop();
        InfoBox(&m.main,
            QStringLiteral("Recording stopped because the end of file was reached or a network error "
                           "occured..."));
        return;
    }
}

void RecordingController::diskFull()
{
    // A disk-full message posted after the writer was released is ignored.
    if (!m_writer)
        return;
    Stop();
    RecStop();
    InfoBox(&m.main, QStringLiteral("The disk is full: the recording has been stopped and saved..."));
}

void RecordingController::stopForSessionEnd(bool logout)
{
    // Nothing to do when neither a start nor a writer is active. On logout the Recording page is
    // reset first, otherwise the Re-Run page, and both end up stopped.
    if (!m_recording && !m_writer)
        return;
    if (logout) {
        Stop();
        RecStop();
    } else {
        RecStop();
        Stop();
    }
}

void RecordingController::takeSnapshot()
{
    const QString caption = m.main.selectedCaption();
    // An empty selection or a caption starting with '@' takes no snapshot and changes no status.
    if (caption.isEmpty() || caption.startsWith(u'@'))
        return;
    PlayerView *player = m.player.player();
    // Rendering mode 0 is the player's own window; the snapshot needs the video renderer.
    if (!player || m.main.optionsPage()->renderingMode() == 0) {
        m.page.setStatus(
            GetLang(QStringLiteral("Taking a snapshot works only with EVR or VMR (see Options - Video "
                                   "tab)...")));
        return;
    }
    const QString path = RecordingNames::snapshotFile(
        folder(), caption, RecordingNames::timeStamp(QDateTime::currentDateTime()));
    // Set before the save, so Open points at this path even when the save fails.
    m_lastOutput = path;
    const bool saved = player->snapshot(path);
    DiagnosticLog::write(
        QStringLiteral("snapshot"), (saved ? QStringLiteral("saved ") : QStringLiteral("failed ")) + path);
    // A running recording's "recording from" text stays visible.
    if (m_writer)
        return;
    m.page.setStatus(saved
            ? GetLang(QStringLiteral("snapshot saved in")) + u' ' + path
            : GetLang(QStringLiteral("an error occured while trying to save snapshot to disk...")));
}

// --- Re-run -----------------------------------------------------------------

void RecordingController::rerunChannelChanged()
{
    // A channel change drops the old parts and reloads the quality list for that caption from the
    // session's definitions.
    m.rerun.clearParts();
    const QString caption = m.rerun.picker()->currentText();
    m.rerun.setQualities(RerunRequest::qualities(caption, m.session.definitions));
}

void RecordingController::rerunSlotChanged()
{
    m.rerun.clearParts();
    // dayLabel gets today's weekday and hour together with the selected weekday and time indices.
    // With no time selected the current hour is used, and with no weekday the label is empty.
    const int weekday = m.rerun.weekdayBox()->currentIndex();
    const int slot = m.rerun.timeBox()->currentIndex();
    const QDateTime now = QDateTime::currentDateTime();
    m.rerun.setDayLabel(weekday < 0 ? QString()
                                    : RerunRequest::dayLabel(now.date().dayOfWeek(), now.time().hour(),
                                        weekday, slot < 0 ? now.time().hour() : slot));
}

QString RecordingController::rerunCode() const
{
    // The provider list's first entry is "@Random", which sorts first.
    const bool random = m.main.optionsPage()->providerIndex() == 0
        && m.main.optionsPage()->selectedProvider().startsWith(u'@');
    // commandCode gets the selected part, the part count and whether the random provider is
    // chosen. Random requires index 0 and a provider name starting with '@'.
    return RerunRequest::commandCode(m.rerun.partBox()->currentIndex(), m.rerun.partBox()->count(), random);
}

bool RecordingController::rerunChecks()
{
    // Checked in this order, with one message for the first missing selection.
    if (m.rerun.picker()->currentIndex() < 0) {
        InfoBox(&m.main, QStringLiteral("No channel selected..."));
        return false;
    }
    if (m.rerun.timeBox()->currentIndex() < 0) {
        InfoBox(&m.main, QStringLiteral("No time frame selected..."));
        return false;
    }
    if (m.rerun.weekdayBox()->currentIndex() < 0) {
        InfoBox(&m.main, QStringLiteral("No weekday selected..."));
        return false;
    }
    return true;
}

QString RecordingController::sendRerun(const QString &code)
{
    // The weekday index is sent one-based, so index 0 becomes 1, and the hour is sent as its
    // index.
    const Command request
        = RerunRequest::build(code, m.session.user, m.session.password,
            m.session.currentChannel, m.rerun.picker()->currentText(), m.sessionController.GetBand(),
            m.rerun.weekdayBox()->currentIndex() + 1, m.rerun.timeBox()->currentIndex(),
            m.main.optionsPage()->selectedProvider(), ChannelRequest::dayToken(QDate::currentDate()));
    const CommandResult result = m.channel.send(m.session.serverBaseAddress, request);
    // As with live requests, a failed send yields "a", which read then parses like a server
    // answer.
    return result.ok ? result.answer : QStringLiteral("a");
}

void RecordingController::View()
{
    if (!rerunChecks())
        return;
    const QString caption = m.rerun.picker()->currentText();
    if (m.parental.needsCode(caption) && !m.prompt.askForChannel())
        return;
    // A chosen quality sets the session's bandwidth override before the band is read and the
    // request is sent. The override is cleared once the re-run is available.
    const QString quality = m.rerun.selectedQuality();
    if (!quality.isEmpty())
        m.session.qualityOverride = RerunRequest::bandwidthFor(quality);
    const QString code = rerunCode();
    const QString band = m.sessionController.GetBand();
    const RerunRequest::Answer answer = RerunRequest::read(code, sendRerun(code));
    if (answer.notAvailable) {
        // The quality override stays for the next request, as it always has.
        m.session.currentChannel = u'R' + caption;
        InfoBox(&m.main, QStringLiteral("re-run not available..."));
        return;
    }
    if (answer.parts)
        m.rerun.setParts(*answer.parts);
    // The answer's own label wins. Without one, the label comes from the band read before the
    // request.
    const QString label = answer.label.isEmpty() ? ChannelRequest::qualityLabel(band) : answer.label;
    m.session.qualityOverride.clear();
    if (!answer.isAddress) {
        showRefusal(answer.rest, true, false);
        return;
    }
    m.session.currentChannel = u'R' + caption;
    // 'R' before the caption marks the re-run channel in both the session and the player.
    m.player.PlayContent(answer.rest, m.main.optionsPage()->externalPlayer(), u'R' + caption, false, label, true);
}

void RecordingController::continueRerun()
{
    // nextRerunChoice works out the following part, hour or weekday from the current indices and
    // the box sizes. The boxes are set before View, so View reads the new selection.
    const Playback::RerunChoice next = Playback::nextRerunChoice(
        {m.rerun.weekdayBox()->currentIndex(), m.rerun.timeBox()->currentIndex(), m.rerun.partBox()->currentIndex()},
        m.rerun.weekdayBox()->count(), m.rerun.timeBox()->count(), m.rerun.partBox()->count());
    m.rerun.weekdayBox()->setCurrentIndex(next.weekday);
    m.rerun.timeBox()->setCurrentIndex(next.hour);
    m.rerun.partBox()->setCurrentIndex(next.part);
    View();
}

void RecordingController::RecStart()
{
    if (m_recording) {
        InfoBox(&m.main, QStringLiteral("A recording is already in progress..."));
        return;
    }
    if (!rerunChecks())
        return;
    if (!folderValid()) {
        InfoBox(&m.main, QStringLiteral("The selected folder is not valid..."));
        return;
    }
    const QString caption = m.rerun.picker()->currentText();
    if (m.parental.needsCode(caption) && !m.prompt.askForChannel())
        return;
    attempt(&RecordingController::startRerun, caption, true);
}

void RecordingController::startRerun(const QString &caption)
{
    // Sends the same request as View and parses it the same way. Here "not available" or a
    // non-address answer ends the attempt.
    const QString code = rerunCode();
    const RerunRequest::Answer answer = RerunRequest::read(code, sendRerun(code));
    if (answer.notAvailable) {
        // Drops the writer made by attempt, since nothing will be recorded.
        m_writer.reset();
        m.session.currentChannel = u'R' + caption;
        InfoBox(&m.main, QStringLiteral("re-run not available..."));
        return;
    }
    if (answer.parts)
        m.rerun.setParts(*answer.parts);
    if (!answer.isAddress) {
        showRefusal(answer.rest, true, true);
        return;
    }
    m.session.currentChannel = u'R' + caption;
    const QString file = RecordingNames::rerunFile(
        folder(), caption, RecordingNames::timeStamp(QDateTime::currentDateTime()));
    // The answer's address passes through recordingAddress before the writer gets it.
    recordFrom(RerunRequest::recordingAddress(answer.rest), file,
        GetLang(QStringLiteral("recording re-run from")) + u' ' + caption, true);
}

void RecordingController::RecStop()
{
    m_recording = false;
    releaseWriter();
    m.rerun.setStatus(GetLang(QStringLiteral("stopped recording...")));
}

// --- Scheduler --------------------------------------------------------------

void RecordingController::refreshSchedulerList()
{
    // The selected row is kept across the rebuild if it still exists. After removing the last row
    // the selection is lost.
    QListWidget *list = m.page.schedulerList();
    const int row = list->currentRow();
    list->clear();
    for (const SchedulerEntry &e : m_scheduler.entries())
        list->addItem(e.listText());
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row);
}

void RecordingController::fillDialogChannels()
{
    QStringList channels;
    // Lists every channel in the Recording page's picker, with the current one preselected when
    // there is a selection.
    for (int i = 0; i < m.page.picker()->count(); ++i)
        channels.append(m.page.picker()->itemText(i));
    m_dialog->setChannels(
        channels, m.page.picker()->currentIndex() >= 0 ? m.page.picker()->currentText() : QString());
}

void RecordingController::addEntry()
{
    fillDialogChannels();
    m_dialog->setEditing(false);
    // exec makes Add modal, unlike Edit, which uses show.
    m_dialog->exec();
}

void RecordingController::editEntry()
{
    const int row = m.page.schedulerList()->currentRow();
    // A list row with no matching entry is ignored.
    if (row < 0 || row >= m_scheduler.entries().size())
        return;
    // An edit keeps the dialog's channel list, but one that was never filled
    // (no Add since the start) would make every edit fail for want of a channel.
    if (!m_dialog->hasChannels())
        fillDialogChannels();
    // Keeps a copy of the opened entry. entryAccepted finds it again by equality, so it still
    // matches after the list has moved it.
    m_editing = m_scheduler.entries().at(row);
    m_dialog->load(m_editing);
    m_dialog->setEditing(true);
    m_dialog->show(); // the main window stays usable while an entry is edited
    m_dialog->raise();
}

void RecordingController::removeEntry()
{
    const int row = m.page.schedulerList()->currentRow();
    if (row < 0)
        return;
    // Removes by list row. That relies on the list showing entries in scheduler order, which
    // refreshSchedulerList keeps.
    m_scheduler.remove(row);
    refreshSchedulerList();
}

void RecordingController::entryAccepted(const SchedulerEntry &entry, bool editing)
{
    if (editing) {
        // An edit is saved at once: a restart must not bring back the old entry.
        // The entry that was opened is replaced, wherever the list has moved it
        // since; if it is gone meanwhile (removed, or run and deleted), the
        // edit becomes a new entry rather than being lost.
        const qsizetype opened = m_scheduler.entries().indexOf(m_editing);
        if (opened >= 0)
            m_scheduler.replace(int(opened), entry);
        else
            m_scheduler.add(entry);
    } else {
        m_scheduler.add(entry);
    }
    refreshSchedulerList();
}

void RecordingController::schedulerCheck()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The window of minutes moves on even while a scheduled recording runs:
    // what falls due then is not started later.
    const QVector<SchedulerEntry> due = m_scheduler.due(now);
    // Nothing starts while the list is empty or a scheduled recording's duration timer runs.
    if (m_scheduler.entries().isEmpty() || m_durationTimer.isActive())
        return;
    for (const SchedulerEntry &entry : due) {
        // Entries are matched to the picker by exact caption; selecting the entry's channel is
        // what makes Start record it.
        const int index = m.page.picker()->findText(entry.channel, Qt::MatchExactly);
        if (index < 0)
            continue; // a channel this account does not list; the entry stays
        const std::optional<int> minutes = entry.durationMinutes();
        // A duration that is not an integer is reported and skipped.
        if (!minutes) {
            InfoBox(&m.main, QStringLiteral("'%1' is not a valid integer value").arg(entry.duration));
            continue;
        }
        DiagnosticLog::write(QStringLiteral("scheduler"), QStringLiteral("due: ") + entry.toLine());
        m.page.picker()->setCurrentIndex(index);
        // One duration timer: a second entry due in the same minute presses
        // Start too (and is refused), but the recording that runs keeps the
        // first entry's duration and shutdown choice.
        if (!m_durationTimer.isActive()) {
            // A timer counts at most about 24 days in milliseconds.
            m_durationTimer.start(std::clamp(*minutes, 0, 35000) * 60000);
            m_shutdownMark = entry.shutdown;
        }
        // A run-once entry is removed before Start, so it is gone even if Start refuses.
        if (entry.deleteAfter) {
            m_scheduler.removeEntry(entry);
            refreshSchedulerList();
        }
        // Start applies its own checks. When it refuses, the duration timer still runs and later
        // calls Stop.
        Start();
    }
}

void RecordingController::durationEnded()
{
    // Stop resets only the Recording page, where scheduled recordings start.
    Stop();
    // The mark is cleared before the hook runs, so a later duration end without shutdown does not
    // repeat the request.
    if (m_shutdownMark) {
        m_shutdownMark = false;
        DiagnosticLog::write(QStringLiteral("scheduler"), QStringLiteral("shutdown requested"));
        if (shutdownRequested)
            shutdownRequested();
    }
}
