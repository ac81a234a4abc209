#pragma once

#include "EduMode.h"
#include "EduRequest.h"
#include "EduRun.h"
#include "protocol/CommandChannel.h"
#include "protocol/FtpTransfer.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

struct SessionState;
class EduListView;
class EduPageView;
class EduTakeView;

// The learners' side of the education networks: the EDU page's standing
// ("grep"), the Tests window's list, deletion, information and opening, and
// taking an entry in the question window (tests, polls, contests) or the
// page window (courses, catalogue): cost and charge, the Preface window, the
// entry's files fetched by FTP into the work folder, scoring, the finishing
// command and its result.
class EduController : public QObject {
    Q_OBJECT
public:
    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        EduPageView &page;
        EduListView &list;
        EduTakeView &questions;
        EduTakeView &pages;
        QString workFolder; // the data folder's "temp2/", with a trailing "/"
        // The FTP client of one opened entry (libcurl in the client, a fake or a local server in tests).
        std::function<std::unique_ptr<FtpTransfer>(const FtpTransfer::Options &)> makeFtp;
    };
    // The window that opened the preface closes this long after a refusal.
    static constexpr int kClosingMs = 1000;

    explicit EduController(Parts parts);
    ~EduController() override;

    // The EDU page.
    void refreshStanding(); // "Refresh", and every session start on the education networks
    void openList(EduKind kind); // "Tests", "Polls", "Contests", "Courses"
    // The Account page's "Market Place": the catalogue on the network that has one.
    void marketPlace(bool available);

    // The Tests window.
    void download();
    void remove();
    void info();
    void comment();
    void open();
    EduKind mode() const { return m_mode; }
    // The selected line as an entry; nullopt when nothing (or no entry) is selected.
    std::optional<EduRequest::Entry> selectedEntry() const;
    // Positions are only valid in the unfiltered list: when a filter is set,
    // resets all three and reloads, and returns true.
    bool resetFilters();

    // The question and page windows.
    void next(); // "Next >>" of the question window
    void nextPage(); // "Next >>" of the page window
    void back();
    void buy();
    void piecesChanged();
    void takeClosed();
    void takeComment(); // the "Comment" link of the question and page windows
    const EduRun *run() const { return m_run ? &*m_run : nullptr; }

    // Hooks filled by the composition root (and by the authoring windows).
    std::function<void()> addEntry; // the Tests window's "Add"
    std::function<void()> modifyEntry; // the Tests window's "Modify"
    std::function<void()> openAdmin; // the EDU page's "Admin"
    std::function<void(const QString &subject)> showComments;
    std::function<void()> closeComments; // an entry opens: the thread of another one goes
    std::function<void(const QUrl &address)> openAddress; // the user's browser
    std::function<void(const QString &balance)> updateCredits; // UpdateCredits
    std::function<void(const QString &channelList)> updateChannels; // UpdateChannels
    std::function<void(const QString &englishText)> informPage; // an information box over the main window
    std::function<void(int ms)> pause = [](int) {};
    std::function<QDate()> today = [] { return QDate::currentDate(); };

private:
    EduTakeView &takeView() const;
    QString user() const;
    QString password() const;
    CommandResult send(const Command &command);
    FtpTransfer::Result fetch(const QString &name);
    void startTake();
    bool prefaceAccepted(const QString &preface);
    void showCurrent();
    void showMedia(const EduEntry entry);
    void shown(); // for the log: the question or page is on screen
    void finish();
    void refreshCredits(bool withChannels);

    Parts m;
    EduKind m_mode = EduKind::Test;
    EduRequest::Entry m_entry;
    int m_cost = 0;
    std::optional<EduRun> m_run;
    std::shared_ptr<FtpTransfer> m_ftp; // shared with a transfer still running when the window closes
};
