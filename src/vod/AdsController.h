#pragma once

#include "AdPicture.h"
#include "protocol/FtpTransfer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

struct SessionState;
class CommandChannel;
class MyAdsView;
class NewAdView;

// The personal ads: the My Ads page (the account's ads, their details, their
// pages), the New Ad window (checks, preview, the files sent by FTP, then the
// paid registration) and the clicks on links of the advertisement pages.
class AdsController : public QObject {
    Q_OBJECT
public:
    // A click handled within this time of the last one is the same click.
    static constexpr qint64 kClickGuardMs = 1000;
    // The server takes the ad's files one after another with a short pause.
    static constexpr int kUploadPauseMs = 100;

    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        MyAdsView &page;
        NewAdView &window;
        QString dataFolder; // with a trailing "/"
        // The FTP client of one upload (libcurl in the client, a fake in tests).
        std::function<std::unique_ptr<FtpTransfer>(const FtpTransfer::Options &)> makeFtp;
    };

    explicit AdsController(Parts parts);
    ~AdsController() override;

    // The My Ads page.
    void refresh(); // the page shown, and "Refresh"
    void adSelected(const QString &line);
    void view(const QString &line);
    void addNew();

    // The New Ad window.
    void newAdShown();
    void pictureChosen(AdPicture::Kind kind, const QString &file);
    void preview();
    void ok();
    void info();
    void cancel();
    bool uploading() const { return m_worker.joinable(); }

    // A link of an advertisement page asked for a new window.
    void advertisementClicked(const QString &address);

    // Hooks filled by the composition root.
    std::function<void(const QString &address)> openAddress; // the user's browser
    std::function<void(const QString &file)> openFile; // the desktop's program for the file
    // The upload account, read from the settings at each upload.
    std::function<std::pair<QString, QString>()> ftpAccount;
    std::function<qint64()> clockMs; // a monotonic clock; tests set their own

private:
    bool validate();
    void uploadFinished(const FtpTransfer::Result &result, const QString &title);

    Parts m;
    std::optional<qint64> m_price;
    std::optional<qint64> m_lastClick;
    std::shared_ptr<FtpTransfer> m_ftp;
    std::thread m_worker;
};
