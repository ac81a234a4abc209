/*
 * Drives the self-update from the window side. UpdateLaunch checks that the program can be
 * replaced, then hands copies of its inputs to a detached worker thread that runs
 * SelfUpdate::download; the result comes back to the application's thread through a queued call to
 * ContinueUpdate. ContinueUpdate writes the updater's instructions, extracts the updater and
 * closes a window, or reports the failure; launchIfReady, called at program end, starts the
 * updater only when m_ready was set. m_running keeps two downloads from overlapping, and m_alive
 * tells a late worker whether this object still exists.
 */
#include "SelfUpdater.h"

#include "AppInfo.h"
#include "AppState.h"
#include "Catalogue.h"
#include "Delay.h"
#include "DiagnosticLog.h"
#include "EmbeddedFiles.h"
#include "widgets/InfoBox.h"
#include "LoginWindow.h"
#include "tv/MainWindow.h"
#include "NetworkProfile.h"
#include "NetworkTables.h"
#include "SelfUpdate.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "StatusWindow.h"
#include "AtomicFile.h"
#include "protocol/LazyHttpTransport.h"
#include "protocol/LazyUpdateSignature.h"
#include "protocol/SessionState.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <thread>

namespace {
// A client program is a few megabytes; the connection is bounded, the whole
// transfer gets the time a slow line needs.
constexpr long kConnectTimeoutMs = 10000;
constexpr long kTransferTimeoutMs = 300000;
// The new client is a program, not a command answer: room for a few builds' growth.
constexpr qint64 kProgramLimit = 256 * 1024 * 1024;
constexpr int kRestartPauseMs = 2000;
const QString kPackagedUpdate = QStringLiteral(
    "This Kestrel TV was installed by your system's package manager: install the new version with it.");
} // namespace

SelfUpdater::SelfUpdater(Parts parts) : m(parts)
{
}

SelfUpdater::~SelfUpdater() = default;

void SelfUpdater::UpdateLaunch()
{
    // A second call while a download runs does nothing; m_running is cleared again in
    // ContinueUpdate.
    if (m_running)
        return;
    const QString program = QCoreApplication::applicationFilePath();
    if (!SelfUpdate::replaceable(program)) {
        // A packaged install: replacing files the package manager owns would
        // fail or fight with it. The user is told where the new version is.
        DiagnosticLog::write(QStringLiteral("update"),
            QStringLiteral("not replacing ") + program
                + QStringLiteral(": its folder is not writable; the package manager "
                                 "provides the new version"));
        m.status.hide();
        PlainMessageBox(&m.login,
            GetLang(QStringLiteral("Please update the Kestrel TV client...")) + QStringLiteral("\n\n")
                + GetLang(kPackagedUpdate));
        return;
    }
    m_running = true;
    const QString caption = GetLang(QStringLiteral("Downloading update..."));
    m.login.setWindowTitle(caption);
    m.main.setWindowTitle(caption);

    // The network's name comes from a reverse lookup of the session's server address, in the table
    // the "nodns" setting selects.
    const QString network = NetworkTables::NormalizeName(m.networks.GetServer2(m.session.serverBaseAddress));
    const SelfUpdate::Addresses from = SelfUpdate::addresses(network, m.session.serverBaseAddress);
    const QString target = m.app.dataFolder + SelfUpdate::kNewClientFileName;
    // The release key is read from the settings each time; without an "updatekey" entry it is
    // ReleaseInfo's built-in key.
    const QString key = SettingsStore(m.app.dataFolder).read().get(Keys::updatekey);
    DiagnosticLog::write(QStringLiteral("update"), QStringLiteral("downloading ") + from.primary);

    // The worker gets copies of everything it needs and hands back only its result.
    std::weak_ptr<int> alive = m_alive;
    // `this` is captured but touched only in the queued lambda, after the liveness check.
    std::thread([this, from, target, key, alive] {
        QString log;
        const bool result = SelfUpdate::download(
            from, target,
            [] {
                // Each attempt builds its own transport with the program-sized limits above, not
                // those used for command answers.
                CurlTransport::Options options;
                options.connectTimeoutMs = kConnectTimeoutMs;
                options.totalTimeoutMs = kTransferTimeoutMs;
                options.maxAnswerBytes = kProgramLimit;
                return std::make_unique<LazyHttpTransport>(options);
            },
            [key](const QByteArray &data, const QByteArray &signature) {
                return LazyUpdateSignature::verify(data, signature, key);
            },
            AppInfo::kDisplayVersion, &log);
        // The attempts' log lines go into the diagnostic log as one line, joined by "; ".
        DiagnosticLog::write(QStringLiteral("update"), log.trimmed().replace(u'\n', QStringLiteral("; ")));
        // The window thread runs ContinueUpdate, unless this object is gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [this, alive, result] {
                if (alive.lock())
                    ContinueUpdate(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

void SelfUpdater::ContinueUpdate(bool result)
{
    // Cleared first, so after a failure the user can start the update again.
    m_running = false;
    const QString newFile = m.app.dataFolder + SelfUpdate::kNewClientFileName;
    const QString oldFile = QCoreApplication::applicationFilePath();
    // Without its instructions the updater could do nothing: the client stays.
    if (result
        && !AtomicFile::write(m.app.dataFolder + SelfUpdate::kInstructionsFileName,
                              SelfUpdate::instructions(newFile, oldFile))) {
        DiagnosticLog::write(QStringLiteral("update"), QStringLiteral("cannot write updater.ini"));
        result = false;
    }
    const QString updater = m.app.dataFolder + AppInfo::kUpdaterFileName;
    // Skipped once result is false, so no updater is extracted without its instructions.
    if (result && !EmbeddedFiles::ExtractRes(QStringLiteral("updater"), updater)) {
        // Without the updater the client would close and never come back.
        DiagnosticLog::write(QStringLiteral("update"), QStringLiteral("cannot write the updater"));
        result = false;
    }
    // Every failure, from the download or either write, ends here: titles restored and the default
    // network's site opened for a manual download.
    if (!result) {
        InfoBox(&m.login, QStringLiteral("Automatic update failed. Please download and install the new version "
                                         "manually. We appologize for this inconvenience..."));
        m.login.setWindowTitle(GetLang(QStringLiteral("Welcome!")));
        m.main.setWindowTitle(QStringLiteral("Kestrel TV"));
        QDesktopServices::openUrl(QUrl(NetworkProfile::forNetwork(QString()).site));
        m.status.hide();
        return;
    }
    // Owner read and execute are added so that launchIfReady can start the extracted file.
    QFile::setPermissions(updater, QFile::permissions(updater) | QFile::ExeOwner | QFile::ReadOwner);
    m.login.setWindowTitle(GetLang(QStringLiteral("The new Kestrel TV version is ready to be launched!")));
    // Read by launchIfReady at program end; nothing else starts the updater.
    m_ready = true;
    DiagnosticLog::write(QStringLiteral("update"), QStringLiteral("ready: ") + newFile);

    m.status.showText(QStringLiteral("restarting..."));
    m.status.raise();
    // The status text stays up for the pause before the window closes.
    Delay(kRestartPauseMs);
    if (m.main.isVisible())
        m.main.close();
    else
        m.login.close();
}

void SelfUpdater::launchIfReady()
{
    if (!m_ready)
        return;
    const QString updater = m.app.dataFolder + AppInfo::kUpdaterFileName;
    // Detached so the updater keeps running after the client exits; it gets the run's arguments
    // without the program name and the data folder as its working folder.
    const bool started =
        QProcess::startDetached(updater, QCoreApplication::arguments().mid(1), m.app.dataFolder);
    DiagnosticLog::write(QStringLiteral("update"),
                         (started ? QStringLiteral("started ") : QStringLiteral("cannot start ")) + updater);
}
