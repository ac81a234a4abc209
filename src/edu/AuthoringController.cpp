/*
 * Drives the authoring window for tests, contests, courses and catalogue entries. newEntry and
 * modifyEntry prepare the draft folder and the view, and the item methods edit the draft and
 * redraw the list. publish checks the form, saves the draft and the preface, registers the name
 * with the server, then uploads the files over FTP. FTP transfers run on a worker thread through
 * offThread, while a local event loop keeps the window painting. m_editing and m_identifier choose
 * between a new entry and a change to an existing one, and m_busy blocks a second publish while
 * one runs.
 */
#include "AuthoringController.h"

#include "AuthoringRequest.h"
#include "AuthoringView.h"
#include "EduPoints.h"
#include "UploadPlan.h"
#include "app/AtomicFile.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "app/IniDocument.h"
#include "protocol/CommandChannel.h"
#include "protocol/FtpAddress.h"
#include "protocol/SessionState.h"

#include <QEventLoop>
#include <QFile>
#include <QMetaObject>

#include <chrono>
#include <thread>

namespace {
const QString kCommunicationError = QStringLiteral("communication error...");

// Runs `work` on a thread of its own while this thread keeps painting and
// running its timers (the user's clicks wait, as they do for a command).
template<typename Work> auto offThread(Work work) -> decltype(work())
{
    // The result is value-initialised, so its type must be default-constructible. The worker
    // writes it before quitting the loop, and join makes that write visible here.
    decltype(work()) result {};
    QEventLoop loop;
    // work runs on the worker thread, so it must not touch widgets or other objects of this
    // thread.
    std::thread worker([&] {
        result = work();
        // The call is queued so that quit runs on this thread's loop. If the worker finishes
        // before exec starts, the call stays in the queue and ends the loop once the loop runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

// The preface is read as a text file on every desktop: CRLF line ends.
QString withCrLf(const QString &text)
{
    QString crlf = text;
    // Existing CRLF pairs are first folded to LF so they are not doubled: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return crlf;
}
} // namespace

// The draft lives in the temp folder inside the data folder.
AuthoringController::AuthoringController(Parts parts)
    : m(std::move(parts)), m_draft(m.dataFolder + QStringLiteral("temp/"))
{
}

AuthoringController::~AuthoringController() = default;

void AuthoringController::newEntry(EduKind mode)
{
    if (mode == EduKind::Catalogue) {
        const CommandResult status = m.channel.send(
            m.session.serverBaseAddress, AuthoringRequest::validation(m.session.user, m.session.password));
        // A failed command counts as the answer "error", so only a successful answer of exactly
        // "active" opens the window.
        if ((status.ok ? status.answer : QStringLiteral("error")) != u"active") {
            m.view.showMessage(GetLang(QStringLiteral("Your account must be validated by your account "
                                                      "supervisor before you can access this feature...")));
            return;
        }
    }
    m_mode = mode;
    m_editing = false;
    m_identifier.clear();
    m_draft.startNew();
    m.view.clearName();
    m.view.setItems({}, -1);
    m.view.setPointsTotal(EduPoints::display(0) + QStringLiteral(" p"));
    open();
}

void AuthoringController::modifyEntry(EduKind mode, const EduRequest::Entry &entry)
{
    const QString &identifier = entry.identifier;
    const QString &title = entry.title;
    const CommandResult allowed = m.channel.send(
        m.session.serverBaseAddress, EduRequest::mayModify(m.session.user, m.session.password, entry));
    // A failed command and a refusal get different messages. The mode and the identifier are set
    // only after the server agrees.
    if (!allowed.ok) {
        m.view.showMessage(GetLang(kCommunicationError));
        return;
    }
    if (allowed.answer != u"ok") {
        m.view.showMessage(GetLang(QStringLiteral("You don't have the right to modify this entry...")));
        return;
    }
    m_mode = mode;
    m_editing = true;
    // This must be set before fetchEntry, which checks it and uses it to name the server folder.
    m_identifier = identifier;
    QString error;
    m.view.setBusy(true);
    const bool fetched = fetchEntry(title, &error);
    m.view.setBusy(false);
    if (!fetched) {
        DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("fetching \"%1\": %2").arg(title, error));
        m.view.showMessage(
            GetLang(QStringLiteral("A communication problem occured. Please try again in a few moments...")));
        m_editing = false;
        return;
    }
    const EduItem &item = m_draft.item();
    AuthoringView::Form form;
    form.name = title;
    QFile preface(m_draft.folder() + title + QStringLiteral("_preface.txt"));
    if (preface.open(QIODevice::ReadOnly))
        form.preface = decodeText(preface.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Missing values get defaults: credits of 0, a start of today, and an end twelve months later.
    form.credits = item.credits.isEmpty() ? QStringLiteral("0") : item.credits;
    const QDate today = m.today();
    form.start = item.startDate.isValid() ? item.startDate : today;
    form.end = item.endDate.isValid() ? item.endDate : today.addMonths(12);
    m.view.setEntry(form);
    // Saves the fetched draft and redraws the list with nothing selected.
    rewriteList(-1);
    open();
}

bool AuthoringController::fetchEntry(const QString &title, QString *error)
{
    const QString folder = m_draft.folder();
    const QString itemName = title + QStringLiteral(".ini");
    const QString prefaceName = title + QStringLiteral("_preface.txt");
    // The title names files here too: it must stay a plain name.
    if (!FtpAddress::isSafeName(itemName) || !FtpAddress::isSafeName(prefaceName)
        || !FtpAddress::isSafeName(m_identifier)) {
        *error = QStringLiteral("unsafe entry name");
        return false;
    }
    // Old copies are removed first, so a failed download cannot leave a stale file behind for load
    // to read.
    QFile::remove(m_draft.itemFile());
    QFile::remove(folder + prefaceName);
    const FtpTransfer::Options options = EduRequest::ftpOptions(m.session.serverBaseAddress, m.session.user);
    const QString id = m_identifier;
    const FtpFactory makeFtp = m.makeFtp;
    // The lambda captures copies rather than members, so the worker thread does not reach into
    // this object.
    const auto fetch = [makeFtp, options, id](const QString &remote, const QString &local) {
        // Each file on a connection of its own, as the server expects.
        return makeFtp(options)->download({ id, remote }, local);
    };
    const FtpTransfer::Result itemFetched = offThread([&] { return fetch(itemName, m_draft.itemFile()); });
    if (!itemFetched.ok) {
        *error = itemFetched.error;
        return false;
    }
    // A missing preface is no error: the entry has none.
    offThread([&] { return fetch(prefaceName, folder + prefaceName); });
    // The draft is loaded from the downloaded item file, and a load failure fails the whole fetch.
    if (!m_draft.load(error))
        return false;
    QStringList files;
    for (const EduEntry &entry : m_draft.item().entries) {
        // Both the media file and the slide of each entry are collected, with empty names and
        // duplicates dropped, so each file is fetched once.
        for (const QString &file : { entry.mediaFile, entry.slide }) {
            if (file.isEmpty() || files.contains(file))
                continue;
            // A name that would lead out of the authoring folder is not fetched.
            if (!FtpAddress::isSafeName(file)) {
                DiagnosticLog::write(
                    QStringLiteral("edu"), QStringLiteral("skipped the file name \"%1\"").arg(file));
                continue;
            }
            files.append(file);
        }
    }
    for (const QString &file : files) {
        const FtpTransfer::Result r = offThread([&] { return fetch(file, folder + file); });
        // A media file that fails to download is only logged; the entry still opens.
        if (!r.ok)
            DiagnosticLog::write(QStringLiteral("edu"), r.error);
    }
    return true;
}

void AuthoringController::open()
{
    m.view.openAuthoring(m_mode);
    // Closing the window ends the change of an entry.
    m_editing = false;
}

void AuthoringController::rewriteList(int selected)
{
    QString error;
    // A failed save is only logged, and the list is still redrawn from the draft in memory.
    if (!m_draft.save(&error))
        DiagnosticLog::write(QStringLiteral("edu"), error);
    m.view.setItems(m_draft.texts(), selected);
    m.view.setPointsTotal(EduPoints::display(m_draft.pointsTotal()) + QStringLiteral(" p"));
}

// Same as rewriteList, but without saving.
void AuthoringController::showList(int selected)
{
    m.view.setItems(m_draft.texts(), selected);
    m.view.setPointsTotal(EduPoints::display(m_draft.pointsTotal()) + QStringLiteral(" p"));
}

void AuthoringController::addItem()
{
    m.view.openEditor(m_mode, -1);
    // count() - 1 selects the last item; with an empty draft that is -1, which means no selection.
    showList(m_draft.count() - 1);
}

void AuthoringController::modifyItem(int index)
{
    if (index < 0 || index >= m_draft.count()) {
        m.view.showMessage(GetLang(QStringLiteral("Select a question first...")));
        return;
    }
    m.view.openEditor(m_mode, index);
    showList(index);
}

void AuthoringController::removeItem(int index)
{
    if (index < 0 || index >= m_draft.count()) {
        m.view.showMessage(GetLang(QStringLiteral("Select a question first...")));
        return;
    }
    m_draft.remove(index);
    rewriteList(-1);
}

void AuthoringController::moveItem(int from, int to)
{
    // move returns false for a move it does not make, and then nothing is saved or redrawn.
    if (m_draft.move(from, to))
        rewriteList(to);
}

void AuthoringController::publish()
{
    // m_busy stays set through registration and upload, so a second publish arriving during those
    // waits returns at once.
    if (m_busy)
        return;
    // Saves the draft and refreshes the list and the total before the checks read the draft.
    rewriteList(-1);
    const AuthoringView::Form form = m.view.form();
    AuthoringChecks::Publish p;
    p.name = form.name;
    p.itemCount = m_draft.count();
    p.preface = form.preface;
    p.start = form.start;
    p.end = form.end;
    p.subject = form.subject;
    p.className = form.className;
    p.credits = form.credits;
    p.points = m_draft.points();
    const AuthoringChecks::Refusal refusal = AuthoringChecks::publish(p, m_mode, m.today());
    if (refusal.refused()) {
        m.view.showMessage(GetLang(refusal.text) + refusal.suffix);
        return;
    }

    EduItem &item = m_draft.item();
    item.startDate = form.start;
    item.endDate = form.end;
    // Subject, class and credits are written only for these three kinds; a catalogue entry keeps
    // the values it already has.
    if (m_mode == EduKind::Test || m_mode == EduKind::Contest || m_mode == EduKind::Course) {
        item.subject = form.subject;
        item.className = form.className;
        item.credits = form.credits;
    }
    const QString prefaceFile = m_draft.folder() + form.name + QStringLiteral("_preface.txt");
    QString error;
    // save runs first, and if it fails the preface is not written. The preface is stored as UTF-8
    // with CRLF line ends.
    if (!m_draft.save(&error) || !AtomicFile::write(prefaceFile, withCrLf(form.preface).toUtf8(), &error)) {
        m.view.showMessage(
            GetLang(QStringLiteral("The file could not be written...")) + QStringLiteral("\n\n") + error);
        return;
    }
    QVector<UploadPlan::Item> items;
    for (const EduEntry &entry : item.entries)
        items.append({ entry.mediaFile, entry.slide });
    const UploadPlan plan = UploadPlan::make(m_draft.folder(), form.name, m_mode, items);
    // Nothing is registered for an entry whose files cannot all be sent.
    const QString missing = plan.missingFile();
    if (!missing.isEmpty()) {
        m.view.showMessage(GetLang(QStringLiteral("The specified file does not exist..."))
            + QStringLiteral("\n\n") + missing);
        return;
    }
    // A change goes to the entry's own folder, named by its identifier; a new entry goes to the
    // user's folder.
    const QString folder = m_editing ? m_identifier : m.session.user;
    // A folder name that is not a plain name stops publishing before anything is registered.
    if (!FtpAddress::isSafeName(folder)) {
        m.view.showMessage(GetLang(QStringLiteral("The file could not be uploaded..."))
            + QStringLiteral("\n\n") + form.name + QStringLiteral(".ini"));
        return;
    }

    m_busy = true;
    m.view.setBusy(true);
    const Command registration = m_editing
        ? AuthoringRequest::registerChange(
            m_mode, m.session.user, m.session.password, m_identifier, form.name)
        : AuthoringRequest::registerNew(m_mode, m.session.user, m.session.password, form.name);
    const CommandResult answer = m.channel.send(m.session.serverBaseAddress, registration);
    const AuthoringRequest::Registration registered
        = AuthoringRequest::readRegistration(answer.ok, answer.answer);
    // readRegistration folds the command's success flag and its answer into one outcome. Every
    // outcome other than Ok clears the busy state before its message is shown.
    if (registered != AuthoringRequest::Registration::Ok) {
        m_busy = false;
        m.view.setBusy(false);
        if (registered == AuthoringRequest::Registration::NameTaken)
            m.view.showMessage(GetLang(QStringLiteral("Please choose a different name for your")) + u' '
                + GetLang(AuthoringRequest::entryWord(m_mode)) + QStringLiteral("..."));
        else
            m.view.showMessage(GetLang(kCommunicationError));
        return;
    }

    // Registration has already succeeded at this point, so a failed upload leaves the name
    // registered without its complete files.
    const UploadResult uploaded = upload(folder, plan);
    m_busy = false;
    m.view.setBusy(false);
    if (!uploaded.ok) {
        // The entry is not complete on the server: never reported as published.
        DiagnosticLog::write(QStringLiteral("edu"), uploaded.file + QStringLiteral(": ") + uploaded.error);
        m.view.showMessage(GetLang(QStringLiteral("The file could not be uploaded..."))
            + QStringLiteral("\n\n") + uploaded.file + QStringLiteral("\n") + uploaded.error);
        return;
    }
    // Only a change to an existing entry offers to clear its stats, and the question is asked only
    // after a complete upload.
    if (m_editing && m.view.askYesNo(GetLang(QStringLiteral("Do you want to clear the stats from Info?")))) {
        // Its answer says nothing the author needs.
        m.channel.send(m.session.serverBaseAddress,
            AuthoringRequest::clearStats(m.session.user, m.session.password, m_identifier, form.name));
    }
    m.view.showMessage(GetLang(QStringLiteral("Publishing was successfull!")));
    m.view.closeAuthoring();
}

AuthoringController::UploadResult AuthoringController::upload(const QString &folder, const UploadPlan &plan)
{
    // Everything the worker needs is copied into the lambda, so the upload does not read this
    // object from the other thread.
    const FtpTransfer::Options options = EduRequest::ftpOptions(m.session.serverBaseAddress, m.session.user);
    const FtpFactory makeFtp = m.makeFtp;
    const int pauseMs = m.pauseMs;
    const QVector<UploadPlan::Step> steps = plan.steps();
    return offThread([makeFtp, options, pauseMs, steps, folder] {
        const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
        // One connection for all the files of the entry.
        const std::unique_ptr<FtpTransfer> ftp = makeFtp(options);
        for (const UploadPlan::Step &step : steps) {
            if (step.pauseBeforeMs > 0)
                pause(pauseMs * step.pauseBeforeMs / UploadPlan::kPauseMs);
            const FtpTransfer::Result r = ftp->upload(step.localFile, { folder, step.remoteName });
            if (!r.ok)
                return UploadResult { false, step.remoteName, r.error };
            if (step.pauseAfterMs > 0)
                pause(pauseMs * step.pauseAfterMs / UploadPlan::kPauseMs);
        }
        return UploadResult {};
    });
}
