/*
 * Keeps the entry being authored as an EduItem mirrored in "test.ini" inside one folder, beside
 * the page text files and media files its entries name. Each put, remove and move first changes
 * the in-memory list and then saves the whole item, so the file follows every accepted edit.
 * Questions and pages pass AuthoringChecks before they are stored, with hasFile as the check for
 * media names. Page text goes into its own numbered file, and media chosen elsewhere are copied
 * into the folder under their plain file name.
 */
#include "AuthoringDraft.h"

#include "EduPoints.h"
#include "app/AtomicFile.h"
#include "app/IniDocument.h"
#include "protocol/FtpAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace {
// The default random source and the modulo in unusedPageName both keep numbers in this range.
constexpr int kPageNames = 1000; // page texts are "0.txt" .. "999.txt"

QByteArray pageBytes(const QString &text)
{
    // The page body is read as a text file by the learners' windows on
    // every desktop: CRLF line ends, UTF-8.
    QString crlf = text;
    // Folding CRLF to LF first means the next step cannot double a CR. For example, "a\r\nb\nc"
    // becomes "a\nb\nc" and then "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    return crlf.toUtf8();
}
} // namespace

AuthoringDraft::AuthoringDraft(QString folder) : m_folder(std::move(folder))
{
    // A folder that cannot be made is not reported here; the first save or write then fails and
    // reports it.
    QDir().mkpath(m_folder);
    // bounded(1000) yields 0 to 999, matching the "0.txt" to "999.txt" names.
    randomPageNumber = [] { return int(QRandomGenerator::global()->bounded(kPageNames)); };
}

void AuthoringDraft::startNew()
{
    // The folder is made again in case it was removed after construction.
    QDir().mkpath(m_folder);
    // Removing the file means a later load() cannot bring back the previous entry; the emptied
    // list is not saved until the first edit.
    QFile::remove(itemFile());
    m_item = EduItem();
}

bool AuthoringDraft::load(QString *error)
{
    // On failure m_item is left as it was, and only the error text is set.
    std::optional<EduItem> item = EduItem::load(itemFile(), error);
    if (!item)
        return false;
    m_item = std::move(*item);
    return true;
}

QStringList AuthoringDraft::texts() const
{
    QStringList texts;
    for (const EduEntry &entry : m_item.entries)
        texts.append(entry.text);
    return texts;
}

bool AuthoringDraft::save(QString *error) const
{
    QDir().mkpath(m_folder);
    return m_item.save(itemFile(), error);
}

QVector<qint64> AuthoringDraft::points() const
{
    QVector<qint64> points;
    for (const EduEntry &entry : m_item.entries) {
        // Entries whose pointsHundredths gives no value, such as unreadable points, are left out
        // of both the list and the sum.
        if (const std::optional<qint64> p = entry.pointsHundredths())
            points.append(*p);
    }
    return points;
}

qint64 AuthoringDraft::pointsTotal() const
{
    qint64 sum = 0;
    for (const qint64 p : points())
        sum += p;
    return sum;
}

bool AuthoringDraft::hasFile(const QString &name) const
{
    return FtpAddress::isSafeName(name) && QFileInfo(m_folder + name).isFile();
}

AuthoringChecks::Refusal AuthoringDraft::putQuestion(
    int index, const AuthoringChecks::Question &question, EduKind mode, QString *error)
{
    const AuthoringChecks::Refusal refusal
        = AuthoringChecks::question(question, mode, [this](const QString &name) { return hasFile(name); });
    if (refusal.refused())
        return refusal;
    EduEntry entry;
    entry.text = question.question;
    entry.answers = question.answers;
    entry.rightAnswer = question.rightAnswer;
    // Only tests give points; "," typed in a comma locale is kept as ".".
    entry.points = AuthoringChecks::normalisedPoints(question.points).value_or(question.points);
    entry.mediaFile = question.mediaFile;
    // An index outside the list, including -1, appends instead of replacing.
    const bool replace = index >= 0 && index < count();
    if (replace)
        m_item.entries[index] = entry;
    else
        m_item.entries.append(entry);
    QString why;
    if (!save(&why)) {
        if (error)
            *error = why;
        // The list was already changed in memory, so a failed save leaves memory and file out of
        // step until the next successful save.
        return { QStringLiteral("The file could not be written..."), {} };
    }
    return {};
}

AuthoringChecks::Question AuthoringDraft::question(int index) const
{
    AuthoringChecks::Question q;
    if (index < 0 || index >= count())
        return q;
    const EduEntry &entry = m_item.entries.at(index);
    q.question = entry.text;
    q.answers = entry.answers;
    q.mediaFile = entry.mediaFile;
    q.rightAnswer = entry.rightAnswer;
    // Empty points are shown to the editor as "0".
    q.points = entry.points.isEmpty() ? QStringLiteral("0") : entry.points;
    return q;
}

QString AuthoringDraft::unusedPageName(int except) const
{
    QStringList taken;
    for (int i = 0; i < count(); ++i) {
        // The replaced page's own name is not counted as taken, so it may be drawn again.
        if (i != except)
            taken.append(m_item.entries.at(i).slide);
    }
    // With all 1000 names taken the loop below could never end, so an empty name is returned.
    if (taken.size() >= kPageNames)
        return {};
    for (;;) {
        // The modulo also bounds numbers from a test-supplied source, e.g. 1234 gives "234.txt".
        const QString name = QString::number(randomPageNumber() % kPageNames) + QStringLiteral(".txt");
        if (!taken.contains(name))
            return name;
    }
}

AuthoringChecks::Refusal AuthoringDraft::putPage(
    int index, const AuthoringChecks::Page &page, EduKind mode, QString *error)
{
    const AuthoringChecks::Refusal refusal
        = AuthoringChecks::page(page, mode, [this](const QString &name) { return hasFile(name); });
    if (refusal.refused())
        return refusal;
    const bool replace = index >= 0 && index < count();
    const QString slide = unusedPageName(replace ? index : -1);
    // This preset reason is what the caller sees when no page name was left, because the write is
    // then never tried.
    QString why = QStringLiteral("too many pages");
    // The page file is written before the list changes, so a refused write leaves the list
    // untouched.
    if (slide.isEmpty() || !AtomicFile::write(m_folder + slide, pageBytes(page.text), &why)) {
        if (error)
            *error = why;
        return { QStringLiteral("The file could not be written..."), {} };
    }
    EduEntry entry;
    entry.text = page.title;
    entry.slide = slide;
    entry.mediaFile = page.mediaFile;
    if (mode == EduKind::Catalogue)
        entry.credits = page.credits;
    if (replace)
        m_item.entries[index] = entry;
    else
        m_item.entries.append(entry);
    if (!save(&why)) {
        if (error)
            *error = why;
        return { QStringLiteral("The file could not be written..."), {} };
    }
    return {};
}

AuthoringChecks::Page AuthoringDraft::page(int index) const
{
    AuthoringChecks::Page p;
    if (index < 0 || index >= count())
        return p;
    const EduEntry &entry = m_item.entries.at(index);
    p.title = entry.text;
    p.mediaFile = entry.mediaFile;
    p.credits = entry.credits.isEmpty() ? QStringLiteral("0") : entry.credits;
    // hasFile rejects unsafe or missing slide names, so an entry without a readable page file
    // gives an empty text.
    if (hasFile(entry.slide)) {
        QFile file(m_folder + entry.slide);
        if (file.open(QIODevice::ReadOnly)) {
            p.text = decodeText(file.readAll());
            // Line ends go back to LF for the editor; pageBytes restores CRLF on the next save.
            p.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    }
    return p;
}

bool AuthoringDraft::remove(int index)
{
    if (index < 0 || index >= count())
        return false;
    m_item.entries.removeAt(index);
    // The list has already changed when save is called, so false here means the file is behind
    // memory.
    return save();
}

bool AuthoringDraft::move(int from, int to)
{
    // Moving an item onto itself is refused, which also skips a needless save.
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    // The item that was at `from` ends up at index `to`, and the items between shift by one.
    m_item.entries.move(from, to);
    return save();
}

QString AuthoringDraft::copyMedia(const QString &source, QString *error)
{
    const QFileInfo info(source);
    if (!info.isFile()) {
        *error = QStringLiteral("The selected file doesn't exist...");
        return {};
    }
    const QString name = info.fileName();
    // A name that fails the check gets the same message as a missing file.
    if (!FtpAddress::isSafeName(name)) {
        *error = QStringLiteral("The selected file doesn't exist...");
        return {};
    }
    const QString target = m_folder + name;
    // Choosing the folder's own copy would otherwise copy a file onto itself.
    if (QFileInfo(target).canonicalFilePath() == info.canonicalFilePath())
        return name; // already the authoring folder's copy
    // Copied beside the target and renamed over it: a file of that name is
    // replaced only by a whole copy.
    const QString part = target + QStringLiteral(".part");
    // A leftover ".part" is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        *error = QStringLiteral("The file could not be written...");
        return {};
    }
    std::error_code failed;
    // std::filesystem::rename replaces an existing target, so an older file of that name is
    // swapped for the complete copy.
    std::filesystem::rename(part.toStdString(), target.toStdString(), failed);
    if (failed) {
        QFile::remove(part);
        *error = QStringLiteral("The file could not be written...");
        return {};
    }
    return name;
}
