/*
 * Drives the personal ads. Every server exchange goes through the command channel with the
 * session's user and password, and the results are pushed into the My Ads page or the New Ad
 * window. Publishing runs in two stages. First, ok() validates the form, writes a description file
 * and starts a worker thread that uploads it and the two pictures by FTP. Then uploadFinished,
 * queued back onto the controller's thread, joins the worker and asks the server to publish. m_ftp
 * and m_worker exist only during an upload; uploading() reports this, and while it lasts preview
 * and a second ok are refused.
 */
#include "AdsController.h"

#include "AdForm.h"
#include "AdRequest.h"
#include "MyAdsView.h"
#include "NewAdView.h"
#include "app/AtomicFile.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/FtpAddress.h"
#include "protocol/SessionState.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QMetaObject>

#include <chrono>

namespace {
// Hours added to the current time for the valid-until text: 360 × 3600 s puts it fifteen days
// ahead.
constexpr qint64 kValidHours = 360;
const QString kUploadFailed
    = QStringLiteral("The ad could not be sent to the server. Nothing was published or charged...");
const QString kFileNotWritten = QStringLiteral("The file could not be written...");
} // namespace

// The default clock is one QElapsedTimer held as a function static, so every controller shares it;
// it starts on the first call, and tests replace the hook.
AdsController::AdsController(Parts parts) : m(std::move(parts))
{
    clockMs = [] {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return clock.elapsed();
    };
}

// Asks a running transfer to stop, then joins the worker, because the thread uses this and the
// shared transfer.
AdsController::~AdsController()
{
    if (m_ftp)
        m_ftp->cancel();
    if (m_worker.joinable())
        m_worker.join();
}

// The list is cleared first, so a failed request leaves an empty page with the error message
// rather than stale lines.
void AdsController::refresh()
{
    m.page.setAdLines({});
    const CommandResult result
        = m.channel.send(m.session.serverBaseAddress, AdRequest::list(m.session.user, m.session.password));
    if (!result.ok) {
        m.page.showPageInformation(QStringLiteral("Communication error..."));
        return;
    }
    m.page.setAdLines(AdRequest::lines(result.answer));
}

// Ignores the empty line and the no-ads placeholder line. A failed request or an unreadable answer
// leaves the details as they were.
void AdsController::adSelected(const QString &line)
{
    if (line.isEmpty() || line == AdRequest::kNoAds)
        return;
    const CommandResult result = m.channel.send(
        m.session.serverBaseAddress, AdRequest::details(m.session.user, m.session.password, line));
    if (!result.ok)
        return;
    if (const auto details = AdRequest::readDetails(result.answer))
        m.page.setDetails(*details);
}

void AdsController::view(const QString &line)
{
    if (line.isEmpty() || line == AdRequest::kNoAds || !openAddress)
        return;
    openAddress(AdRequest::viewAddress(m.session.serverBaseAddress, line));
}

void AdsController::addNew()
{
    m.window.openNewAd();
}

// The price is reset before asking. A failed request therefore leaves m_price empty, and validate
// then skips the balance request.
void AdsController::newAdShown()
{
    m_price.reset();
    m.window.setPrice({});
    m.window.setValidUntil(QLocale::system().toString(
        QDateTime::currentDateTime().addSecs(kValidHours * 3600), QLocale::ShortFormat));
    const CommandResult result
        = m.channel.send(m.session.serverBaseAddress, AdRequest::price(m.session.user, m.session.password));
    if (!result.ok) {
        m.window.showInformation(QStringLiteral("communication error..."));
        return;
    }
    // An answer that is no number leaves m_price empty and the price field blank, and is only
    // logged.
    m_price = AdRequest::readPrice(result.answer);
    if (m_price)
        m.window.setPrice(QString::number(*m_price));
    else
        DiagnosticLog::write(QStringLiteral("ads"), QStringLiteral("the price answer is no number"));
}

void AdsController::pictureChosen(AdPicture::Kind kind, const QString &file)
{
    if (file.isEmpty())
        return;
    // The check also receives whether the session belongs to an administrator.
    const QString refusal = AdPicture::check(file, kind, m.session.administrator);
    if (!refusal.isEmpty()) {
        m.window.showInformation(refusal);
        return;
    }
    m.window.setPicture(kind, file);
}

// Runs the form checks, then the credit check; each refusal is shown and returns false. The
// balance is fetched only when a price is known, so with no price creditsCheck receives two empty
// values.
bool AdsController::validate()
{
    const QString refusal = AdForm::check(m.window.fields());
    if (!refusal.isEmpty()) {
        m.window.showInformation(refusal);
        return false;
    }
    // Without a price there is nothing to compare the balance with.
    std::optional<double> balance;
    if (m_price) {
        const CommandResult result = m.channel.send(
            m.session.serverBaseAddress, AdRequest::balance(m.session.user, m.session.password));
        if (!result.ok) {
            m.window.showInformation(QStringLiteral("communication problem..."));
            return false;
        }
        balance = AdRequest::readBalance(result.answer);
    }
    const QString credits = AdForm::creditsCheck(m_price, balance);
    if (!credits.isEmpty()) {
        m.window.showInformation(credits);
        return false;
    }
    return true;
}

void AdsController::preview()
{
    // Refused while an upload's worker thread exists.
    if (uploading() || !validate())
        return;
    // dataFolder ends in "/", so the file name is appended directly.
    const QString file = m.dataFolder + QStringLiteral("preview.htm");
    QString error;
    if (!AtomicFile::write(file, AdForm::previewPage(m.window.fields()), &error)) {
        m.window.showInformation(kFileNotWritten, error);
        return;
    }
    if (openFile)
        openFile(file);
}

void AdsController::ok()
{
    if (uploading() || !validate())
        return;
    const AdForm::Fields fields = m.window.fields();
    const QString temp = m.dataFolder + QStringLiteral("temp/");
    // Named after the ad title: a title Bike gives temp/Bike.ini, uploaded as Bike.ini.
    const QString description = temp + fields.title + QStringLiteral(".ini");
    QString error;
    // The result of mkpath is not checked; if the folder is missing, the write below fails and
    // reports it.
    QDir().mkpath(temp);
    if (!AtomicFile::write(description, AdForm::description(fields), &error)) {
        m.window.showInformation(kFileNotWritten, error);
        return;
    }

    FtpTransfer::Options options;
    // Host and port come from the server base address. The account is read from the hook at each
    // upload, and stays at the option defaults when the hook is unset.
    FtpAddress::forServer(m.session.serverBaseAddress, &options.host, &options.port);
    if (ftpAccount)
        std::tie(options.user, options.password) = ftpAccount();
    // m_ftp is shared with the worker, so cancel() on this thread reaches the same transfer the
    // worker is using.
    m_ftp = m.makeFtp(options);
    m.window.setBusy(true);
    const QString user = m.session.user;
    const QString title = fields.title;
    // Uploaded in this order: the description, the web picture, then the mobile picture, each
    // under its plain file name and sent with the session user.
    const QList<std::pair<QString, QString>> files { { description, title + QStringLiteral(".ini") },
        { fields.webPicture, QFileInfo(fields.webPicture).fileName() },
        { fields.mobilePicture, QFileInfo(fields.mobilePicture).fileName() } };
    DiagnosticLog::write(QStringLiteral("ads"), QStringLiteral("uploading the ad \"%1\"").arg(title));
    // The files travel on a thread of their own while the window keeps painting.
    m_worker = std::thread([this, ftp = m_ftp, files, user, title] {
        // Starts as ok so the loop runs at all. The first upload whose result is not ok ends the
        // loop, and the files after it are not sent.
        FtpTransfer::Result result;
        result.ok = true;
        for (qsizetype i = 0; i < files.size() && result.ok; ++i) {
            // The pause comes between files, never before the first, so three files wait 2 × 100
            // ms in all.
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(kUploadPauseMs));
            result = ftp->upload(files.at(i).first, { user, files.at(i).second });
        }
        // Queued onto the controller's thread, so uploadFinished touches the views there; result
        // and title are captured by copy.
        QMetaObject::invokeMethod(
            this, [this, result, title] { uploadFinished(result, title); }, Qt::QueuedConnection);
    });
}

// Runs on the controller's thread after the worker has posted it. Joining here ends the thread, so
// uploading() turns false before the window is unlocked.
void AdsController::uploadFinished(const FtpTransfer::Result &result, const QString &title)
{
    if (m_worker.joinable())
        m_worker.join();
    m_ftp.reset();
    m.window.setBusy(false);
    // A cancelled transfer closes the window without a message, and nothing is published.
    if (result.cancelled) {
        m.window.closeNewAd();
        return;
    }
    // The ad is registered, and charged, only once all its files are there.
    if (!result.ok) {
        DiagnosticLog::write(QStringLiteral("ads"), result.error);
        m.window.showInformation(kUploadFailed, result.error);
        return;
    }
    const CommandResult answer = m.channel.send(
        m.session.serverBaseAddress, AdRequest::publish(m.session.user, m.session.password, title));
    if (!answer.ok) {
        m.window.showInformation(QStringLiteral("communication error..."));
        return;
    }
    // The server's trimmed answer is shown as it is; then My Ads is reloaded and the window
    // closes.
    m.window.showInformation(answer.answer.trimmed());
    refresh();
    m.window.closeNewAd();
}

void AdsController::info()
{
    if (!openAddress)
        return;
    // With no current catalogue, or any language other than Romanian, the other info page is asked
    // for.
    const bool romanian = Catalogue::current() && Catalogue::current()->language() == u"Romanian";
    openAddress(AdRequest::infoAddress(m.session.serverBaseAddress, romanian));
}

void AdsController::cancel()
{
    if (m_ftp) {
        m_ftp->cancel(); // the window closes once the transfer has stopped
        return;
    }
    // With no transfer in progress, the window closes at once.
    m.window.closeNewAd();
}

// Drops any click within kClickGuardMs of the last accepted one. Rejected clicks are not recorded:
// clicks at 0, 600 and 1200 ms open the first and third, since 1200 − 0 ≥ 1000.
void AdsController::advertisementClicked(const QString &address)
{
    const qint64 now = clockMs();
    if (m_lastClick && now - *m_lastClick < kClickGuardMs)
        return;
    m_lastClick = now;
    DiagnosticLog::write(QStringLiteral("ads"), QStringLiteral("advertisement click: ") + address);
    if (openAddress)
        openAddress(AdRequest::redirectAddress(m.session.serverBaseAddress, address));
    // The click is reported for the session's shown advertisement, if any, without waiting; the
    // answer is ignored.
    const QString shown = m.session.advertisementAddress;
    if (!shown.isEmpty())
        m.channel.sendLater(
            m.session.serverBaseAddress, AdRequest::click(shown), this, [](const CommandResult &) {});
}
