/*
 * Runs the learner's side of the education lists: list actions, opening an entry, fetching its
 * files, the preface and charge, stepping through it and reporting the result. openList sets
 * m_mode, which picks both the request kind and whether the question or the page window is used.
 * open stores m_entry and the cost, startTake fetches the test and preface and builds m_run,
 * prefaceAccepted checks the period and charges, showCurrent displays the run's current entry, and
 * next, nextPage or back move it until finish sends the result. takeClosed drops the run and the
 * FTP client, and code resumed after a fetch checks m_run for that.
 */
#include "EduController.h"

#include "EduListView.h"
#include "EduPageView.h"
#include "EduPaths.h"
#include "EduTakeView.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "app/IniDocument.h"
#include "protocol/SessionAnswers.h"
#include "protocol/SessionState.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {
const QString kCommunicationError = QStringLiteral("communication error...");
const QString kFetchFailed
    = QStringLiteral("A communication problem occured. Please try again in a few moments...");

// An unopenable file reads as empty, which startTake treats the same as having no preface.
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decodeText(file.readAll());
}
} // namespace

EduController::EduController(Parts parts) : m(std::move(parts))
{
}

EduController::~EduController() = default;

QString EduController::user() const
{
    return m.session.user;
}

QString EduController::password() const
{
    return m.session.password;
}

CommandResult EduController::send(const Command &command)
{
    return m.channel.send(m.session.serverBaseAddress, command);
}

// m_mode decides: course and catalogue kinds use the page window, the others the question window.
EduTakeView &EduController::takeView() const
{
    return EduMode::hasPages(m_mode) ? m.pages : m.questions;
}

void EduController::refreshStanding()
{
    // A failed request leaves the standing lines as they were.
    const CommandResult r = send(EduRequest::standing(user(), password()));
    if (!r.ok)
        return;
    const EduRequest::Standing s = EduRequest::parseStanding(r.answer);
    m.page.setStanding(GetLang(QStringLiteral("Your points")) + QStringLiteral(": ") + s.points,
        GetLang(QStringLiteral("Your reputation")) + QStringLiteral(": ") + s.reputation,
        GetLang(QStringLiteral("Validation status")) + QStringLiteral(": ") + GetLang(s.status));
}

void EduController::openList(EduKind kind)
{
    // Every later request, and the choice of take window, follows this mode.
    m_mode = kind;
    m.list.openList(kind, m.session.administrator);
    refreshStanding();
}

void EduController::marketPlace(bool available)
{
    if (available)
        openList(EduKind::Catalogue);
    else if (informPage)
        informPage(QStringLiteral(
            "This feature will be available in the next releases. Thank you for your understanding..."));
}

void EduController::download()
{
    EduRequest::Filters filters = m.list.filters();
    // Empty filters are sent and written back as "ALL": subject "", class "5", cost "" become
    // "ALL", "5", "ALL".
    for (QString *f : { &filters.subject, &filters.className, &filters.cost }) {
        if (f->isEmpty())
            *f = QStringLiteral("ALL");
    }
    m.list.setFilters(filters);
    const CommandResult r = send(EduRequest::list(m_mode, user(), password(), filters));
    if (!r.ok) {
        m.list.inform(GetLang(kCommunicationError));
        return;
    }
    const std::optional<QStringList> lines = EduRequest::parseList(r.answer);
    // Lines of an older answer would be deleted by their position in this one.
    m.list.setLines(lines.value_or(QStringList()));
    if (!lines)
        m.list.inform(GetLang(QStringLiteral("no entry available for the moment...")));
}

std::optional<EduRequest::Entry> EduController::selectedEntry() const
{
    const auto selection = m.list.selection();
    if (!selection)
        return std::nullopt;
    return EduRequest::parseEntry(selection->line);
}

bool EduController::resetFilters()
{
    // When the filters report all(), nothing changes and false is returned.
    if (m.list.filters().all())
        return false;
    m.list.setFilters(EduRequest::Filters());
    download();
    return true;
}

void EduController::remove()
{
    const auto selection = m.list.selection();
    if (!selection) {
        m.list.inform(GetLang(QStringLiteral("You didn't select an entry...")));
        return;
    }
    // With a filter set, the list is reloaded unfiltered and the deletion is not sent; the
    // selection's row belonged to the filtered list.
    if (resetFilters())
        return;
    const CommandResult r = send(EduRequest::remove(m_mode, user(), password(), selection->row));
    // Only an answer of exactly "ok" counts as deleted.
    if (r.ok && r.answer == u"ok") {
        m.list.inform(GetLang(QStringLiteral("The entry has been deleted...")));
        download();
    } else {
        m.list.inform(GetLang(kCommunicationError));
    }
}

void EduController::info()
{
    const auto entry = selectedEntry();
    if (!entry)
        return;
    // Catalogue entries skip the server's permission check.
    if (m_mode == EduKind::Catalogue) {
        // The seller's address comes from another user: only a web page is opened.
        if (const auto address = EduRequest::catalogueAddress(entry->title); address && openAddress)
            openAddress(*address);
        else
            DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("not a web address: ") + entry->title);
        return;
    }
    // No answer, a refusal and success each end differently; the info page opens only on "ok".
    const CommandResult r = send(EduRequest::mayModify(user(), password(), *entry));
    if (!r.ok)
        m.list.inform(GetLang(kCommunicationError));
    else if (r.answer != u"ok")
        m.list.inform(GetLang(QStringLiteral("You don't have the right to view this entry...")));
    else if (openAddress)
        openAddress(EduRequest::infoAddress(m.session.serverBaseAddress, *entry));
}

void EduController::comment()
{
    const auto selection = m.list.selection();
    if (!selection) {
        m.list.inform(GetLang(QStringLiteral("You didn't select an entry...")));
        return;
    }
    const auto entry = EduRequest::parseEntry(selection->line);
    if (entry && showComments)
        showComments(entry->identifier + QStringLiteral(" - ") + entry->title);
}

void EduController::open()
{
    const auto selection = m.list.selection();
    if (!selection) {
        m.list.inform(GetLang(QStringLiteral("You didn't select an entry...")));
        return;
    }
    const auto entry = EduRequest::parseEntry(selection->line);
    if (!entry)
        return;
    // Stored before the checks because the lambdas below, fetch, the charge and buy all read
    // m_entry.
    m_entry = *entry;
    if (closeComments)
        closeComments();
    // Cleared so an earlier entry's cost or a failed cost query is never charged; polls and
    // catalogue keep 0.
    m_cost = 0;

    const auto askCost = [this](EduKind kind) {
        const CommandResult r = send(EduRequest::cost(kind, user(), password(), m_entry));
        if (r.ok)
            m_cost = EduRequest::parseCost(r.answer);
        return r.ok;
    };
    // Gives false (with the notice shown) when the server answers anything but "1", true on "1",
    // and nullopt when the request fails.
    const auto firstTime = [this](const char *already) {
        const CommandResult r = send(EduRequest::firstTime(user(), password(), m_entry));
        if (r.ok && r.answer != u"1") {
            m.list.inform(GetLang(QString::fromLatin1(already)));
            return std::optional<bool>(false);
        }
        return r.ok ? std::optional<bool>(true) : std::nullopt;
    };
    bool reached = true;
    switch (m_mode) {
    case EduKind::Test:
        reached = askCost(EduKind::Test);
        break;
    case EduKind::Poll: {
        const auto first = firstTime("You have already participated at this poll...");
        // A nullopt compares unequal to false, so a failed request falls through to reached =
        // false and the communication notice.
        if (first == false)
            return;
        reached = first.has_value();
        break;
    }
    case EduKind::Contest: {
        const auto first = firstTime("You have already participated at this contest...");
        if (first == false)
            return;
        reached = first.has_value();
        if (reached) {
            // The pause hook does nothing unless one is set.
            pause(100);
            reached = askCost(EduKind::Contest);
        }
        break;
    }
    case EduKind::Course:
        reached = askCost(EduKind::Course);
        break;
    case EduKind::Catalogue:
        break;
    }
    if (!reached) {
        m.list.inform(GetLang(kCommunicationError));
        return;
    }
    startTake();
}

// A name that leaves the work folder is refused without any transfer.
FtpTransfer::Result EduController::fetch(const QString &name)
{
    const std::optional<QString> local = EduPaths::inFolder(m.workFolder, name);
    if (!local) {
        DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("file name refused: ") + name);
        return { false, false, QStringLiteral("the file name leaves the work folder") };
    }
    // One client per take, made on first use and reset by startTake and takeClosed.
    if (!m_ftp)
        m_ftp = m.makeFtp(EduRequest::ftpOptions(m.session.serverBaseAddress, user()));
    // The transfer runs on a thread of its own; the windows keep painting.
    FtpTransfer::Result result;
    QEventLoop loop;
    // The worker holds its own reference, so resetting m_ftp during the transfer does not destroy
    // the client it uses.
    std::shared_ptr<FtpTransfer> ftp = m_ftp;
    const QStringList remote { m_entry.identifier, name };
    std::thread worker([&result, &loop, ftp, remote, path = *local] {
        result = ftp->download(remote, path);
        // The quit is queued, so a transfer that ends before exec starts still stops the loop once
        // it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Other events keep running, so takeClosed can reset the run before this returns; user input
    // is held back meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // result is read only after the join.
    worker.join();
    if (!result.ok)
        DiagnosticLog::write(
            QStringLiteral("edu"), QStringLiteral("fetch failed: ") + name + u' ' + result.error);
    else
        DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("fetched ") + name);
    return result;
}

void EduController::startTake()
{
    EduTakeView &view = takeView();
    // A new entry starts with no run and a fresh client for its identifier.
    m_run.reset();
    m_ftp.reset();
    DiagnosticLog::write(
        QStringLiteral("edu"), QStringLiteral("open ") + m_entry.identifier + u'|' + m_entry.title);
    view.openTake(m_entry.title + QStringLiteral(" (") + m_entry.identifier + u')');

    const QString testName = EduPaths::testFileName(m_entry.title);
    const QString prefaceName = EduPaths::prefaceFileName(m_entry.title);
    const auto testPath = EduPaths::inFolder(m.workFolder, testName);
    const auto prefacePath = EduPaths::inFolder(m.workFolder, prefaceName);
    // An older copy must not stand in for a file the server no longer has.
    if (testPath)
        QFile::remove(*testPath);
    if (prefacePath)
        QFile::remove(*prefacePath);
    // The test file is required: a refused name or a failed download closes the window after
    // kClosingMs.
    if (!testPath || !fetch(testName).ok) {
        view.inform(GetLang(kFetchFailed));
        view.closeTake(kClosingMs);
        return;
    }
    pause(100);
    fetch(prefaceName); // an entry without rules has no preface
    // The fetches ran the event loop, so the window may have been closed meanwhile.
    if (!view.isTakeOpen())
        return;

    QString error;
    std::optional<EduItem> item = EduItem::load(*testPath, &error);
    if (!item) {
        DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("test file refused: ") + error);
        view.inform(GetLang(kFetchFailed));
        view.closeTake(kClosingMs);
        return;
    }
    DiagnosticLog::write(QStringLiteral("edu"), QStringLiteral("read %1 entries").arg(item->entries.size()));
    // Built before the preface because prefaceAccepted reads the run's item for the period.
    m_run.emplace(m_mode, m_entry, std::move(*item));
    const QString preface = prefacePath ? readText(*prefacePath) : QString();
    // With an empty or missing preface, the period check and the charge are both skipped.
    if (!preface.isEmpty() && !prefaceAccepted(preface)) {
        view.closeTake(kClosingMs);
        return;
    }
    if (!view.isTakeOpen())
        return;
    showCurrent();
}

bool EduController::prefaceAccepted(const QString &preface)
{
    EduTakeView &view = takeView();
    // The today hook makes the date replaceable.
    const EduRun::Period period = EduRun::period(m_run->item(), today());
    view.showPreface(
        GetLang(QStringLiteral("Start Date")) + QStringLiteral(": ") + EduRun::dateShown(period.start),
        GetLang(QStringLiteral("End Date")) + QStringLiteral(": ") + EduRun::dateShown(period.end), preface);
    // Outside the period the take is refused before any cost is asked.
    if (period.outside) {
        view.inform(GetLang(QStringLiteral("You are outside the time period...")));
        return false;
    }
    if (m_cost == 0)
        return true;
    // Cleared before asking, so one opening is charged at most once.
    const int cost = m_cost;
    m_cost = 0;
    if (!view.ask(GetLang(QStringLiteral("Credits required:")) + u' ' + QString::number(cost)
            + QStringLiteral(". ") + GetLang(QStringLiteral("Continue?"))))
        return false;
    const CommandResult r = send(EduRequest::charge(user(), password(), m_entry));
    if (!r.ok) {
        view.inform(GetLang(kCommunicationError));
        return false;
    }
    // Only kInsufficientCredits refuses; any other answer is taken as charged.
    if (r.answer == EduRequest::kInsufficientCredits) {
        view.inform(GetLang(QStringLiteral("You do not have enough credits...")));
        return false;
    }
    // The balance is refreshed without the channel list.
    refreshCredits(false);
    return true;
}

void EduController::refreshCredits(bool withChannels)
{
    const CommandResult r = send(Command(QStringLiteral("crds")).credentials(user(), password()));
    if (!r.ok) {
        if (updateCredits)
            updateCredits(QStringLiteral("n/a temporarily"));
        return;
    }
    const CreditsAnswer credits = CreditsAnswer::parse(r.answer);
    // The channel list is passed on only when asked for and present in the answer.
    if (withChannels && credits.hasChannelList && updateChannels)
        updateChannels(credits.channelList);
    if (updateCredits)
        updateCredits(credits.balance);
}

void EduController::showCurrent()
{
    if (!m_run || !m_run->current())
        return;
    // A copy: the window may close, and the run end, while a file is fetched.
    const EduEntry current = *m_run->current();
    const EduEntry *entry = &current;
    EduTakeView &view = takeView();
    if (!EduMode::hasPages(m_mode)) {
        // position is zero-based: position 0 of 5 shows "Question 1 of 5".
        view.showQuestion(GetLang(QStringLiteral("Question")) + u' ' + QString::number(m_run->position() + 1)
                + u' ' + GetLang(QStringLiteral("of")) + u' ' + QString::number(m_run->count()),
            entry->text, entry->answers);
        showMedia(*entry);
        shown();
        return;
    }
    QString body;
    if (!entry->slide.isEmpty()) {
        const bool fetched = fetch(entry->slide).ok;
        // takeClosed may have run during the fetch; the run is gone then.
        if (!m_run)
            return;
        if (fetched)
            body = readText(*EduPaths::inFolder(m.workFolder, entry->slide));
        else
            view.inform(GetLang(kFetchFailed)); // the page stays, without its text
    }
    const bool catalogue = m_mode == EduKind::Catalogue;
    view.showPage(
        entry->text, body, catalogue, entry->credits.isEmpty() ? QStringLiteral("0") : entry->credits);
    piecesChanged();
    showMedia(*entry);
    shown();
}

void EduController::shown()
{
    if (m_run && m_run->current())
        DiagnosticLog::write(QStringLiteral("edu"),
            QStringLiteral("shown %1 of %2").arg(m_run->position() + 1).arg(m_run->count()));
}

void EduController::showMedia(const EduEntry entry)
{
    EduTakeView &view = takeView();
    if (entry.mediaFile.isEmpty()) {
        view.setMedia(EduTakeView::Media::None, {});
        return;
    }
    const bool fetched = fetch(entry.mediaFile).ok;
    // Checked after the fetch for the same reason as in showCurrent.
    if (!m_run)
        return;
    if (!fetched) {
        view.setMedia(EduTakeView::Media::None, {});
        // A question without its picture cannot be answered fairly; a page still can be read.
        if (!EduMode::hasPages(m_mode)) {
            view.inform(GetLang(kFetchFailed));
            view.closeTake(kClosingMs);
        }
        return;
    }
    const QString path = *EduPaths::inFolder(m.workFolder, entry.mediaFile);
    // The lower-cased suffix picks the player: "Photo.JPG" gives a picture, "clip.ASF" a video,
    // "a.png" no media.
    const QString suffix = QFileInfo(entry.mediaFile).suffix().toLower();
    if (suffix == u"jpg")
        view.setMedia(EduTakeView::Media::Picture, path);
    else if (suffix == u"wmv" || suffix == u"asf")
        view.setMedia(EduTakeView::Media::Video, path);
    else
        view.setMedia(EduTakeView::Media::None, {});
}

void EduController::next()
{
    // Media stops before the answer is judged, whatever the outcome.
    m.questions.stopMedia();
    if (!m_run)
        return;
    // NoChoice and BadPoints keep the same question with a notice; Shown moves on; Finish sends
    // the result.
    switch (m_run->answer(m.questions.chosenAnswer())) {
    case EduRun::Step::NoChoice:
        m.questions.inform(GetLang(QStringLiteral("Please select an answer...")));
        break;
    case EduRun::Step::BadPoints:
        m.questions.inform(GetLang(QStringLiteral(
            "Please set your decimal symbol to \".\" from Control Panel - Regional and Language...")));
        break;
    case EduRun::Step::Shown:
        showCurrent();
        break;
    case EduRun::Step::Finish:
        finish();
        break;
    }
}

void EduController::nextPage()
{
    if (!m_run)
        return;
    m.pages.stopMedia();
    // Any step other than Shown ends the course or catalogue.
    if (m_run->nextPage() == EduRun::Step::Shown)
        showCurrent();
    else
        finish();
}

void EduController::back()
{
    // back gives false when there is nothing to go back to, and then nothing is shown.
    if (m_run && m_run->back())
        showCurrent();
}

void EduController::finish()
{
    EduTakeView &view = takeView();
    // Reached only from next and nextPage, after both checked that a run exists.
    const CommandResult r = send(m_run->finishCommand(user(), password()));
    if (!EduMode::hasPages(m_mode)) {
        // The result stays until the server has it: "Next" sends it again.
        if (!r.ok) {
            view.inform(GetLang(kCommunicationError));
            return;
        }
        // Marked as sent only once the server answered; closeTake(0) closes at once.
        m_run->finishSent();
        view.inform(m_run->resultText());
        view.closeTake(0);
        return;
    }
    // Going through a course or a catalogue is only reported: failures are not the user's concern.
    m_run->finishSent();
    view.inform(m_run->resultText());
    // A catalogue page stays open after finishing so the user can still buy.
    if (m_mode == EduKind::Course)
        view.closeTake(0);
}

void EduController::piecesChanged()
{
    const EduEntry *entry = m_run ? m_run->current() : nullptr;
    if (!entry || m_mode != EduKind::Catalogue)
        return;
    const QString price = entry->credits.isEmpty() ? QStringLiteral("0") : entry->credits;
    // When total gives no value, the shown total stays as it was.
    if (const auto total = EduRun::total(price, m.pages.pieces()))
        m.pages.setTotal(QString::number(*total));
}

void EduController::buy()
{
    const EduEntry *entry = m_run ? m_run->current() : nullptr;
    if (!entry)
        return;
    bool ok = false;
    // " 3 " parses as 3; "0", "-2" and "abc" are refused.
    const int pieces = m.pages.pieces().trimmed().toInt(&ok);
    if (!ok || pieces < 1) {
        m.pages.inform(GetLang(QStringLiteral("Please input a correct number of pieces...")));
        return;
    }
    if (!m.pages.ask(
            GetLang(QStringLiteral("Are you sure? All shipping information will be sent to your e-mail "
                                   "address that you used to subscribe for this service..."))))
        return;
    // The page's text as the entry's file has it: a "|" in it cannot split the request.
    const CommandResult r
        = send(EduRequest::buy(user(), password(), m_entry, EduItem::encodeText(entry->text), pieces));
    if (!r.ok) {
        m.pages.inform(GetLang(kCommunicationError));
    } else if (r.answer == EduRequest::kInsufficientCredits) {
        m.pages.inform(GetLang(QStringLiteral(
            "You don't have sufficient credits. Please charge your account (Account - Subscriptions)")));
    } else if (r.answer == u"ok") {
        m.pages.inform(GetLang(QStringLiteral(
            "Thank you for shopping with us. You will receive further information on your e-mail address.")));
        refreshCredits(true);
    } else {
        // Any unexpected answer reads as a communication error.
        m.pages.inform(GetLang(kCommunicationError));
    }
}

void EduController::takeClosed()
{
    takeView().stopMedia();
    // Resetting the run makes a showCurrent or showMedia waiting on a fetch return without showing
    // anything.
    m_run.reset();
    m_ftp.reset();
}

void EduController::takeComment()
{
    // Uses the entry stored by the last open.
    if (showComments)
        showComments(m_entry.identifier + QStringLiteral(" - ") + m_entry.title);
}
