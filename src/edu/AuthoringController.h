#pragma once

#include "AuthoringDraft.h"
#include "EduRequest.h"
#include "protocol/FtpTransfer.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

struct SessionState;
class CommandChannel;
class AuthoringView;

// Writing tests, polls, contests, courses and catalogue items: opens the
// authoring window for a new entry or for a change of an existing one
// (fetched by FTP), keeps its list in the draft and publishes: the checks,
// the register command, the entry's files by FTP and the statistics question.
class AuthoringController : public QObject {
    Q_OBJECT
public:
    using FtpFactory = std::function<std::unique_ptr<FtpTransfer>(const FtpTransfer::Options &)>;

    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        AuthoringView &view;
        QString dataFolder; // with a trailing "/"
        FtpFactory makeFtp; // libcurl's in the client, a fake in tests
        int pauseMs = 1000; // between the uploads; shorter in tests
        std::function<QDate()> today = [] { return QDate::currentDate(); };
    };

    explicit AuthoringController(Parts parts);
    ~AuthoringController() override;

    // The Tests window's "Add", in the EDU mode of the moment.
    void newEntry(EduKind mode);
    // The Tests window's "Modify" on a selected entry of the unfiltered list.
    void modifyEntry(EduKind mode, const EduRequest::Entry &entry);

    // The authoring window's own buttons.
    void addItem();
    void modifyItem(int index);
    void removeItem(int index);
    void moveItem(int from, int to);
    // An editor closed: the list and the points total as the draft has them.
    void showList(int selected);
    void publish();

    AuthoringDraft &draft() { return m_draft; }
    EduKind mode() const { return m_mode; }
    bool editing() const { return m_editing; }
    QString identifier() const { return m_identifier; }

    struct UploadResult {
        bool ok = true;
        QString file; // the file that failed
        QString error;
    };

private:
    void open();
    void rewriteList(int selected);
    bool fetchEntry(const QString &title, QString *error);
    UploadResult upload(const QString &folder, const class UploadPlan &plan);

    Parts m;
    AuthoringDraft m_draft;
    EduKind m_mode = EduKind::Test;
    bool m_editing = false; // the edit-entry flag
    QString m_identifier;
    bool m_busy = false;
};

using TForm32Logic = AuthoringController;
