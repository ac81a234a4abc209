/*
 * Keeps the phonebook's names as a sorted list in memory and each contact's details in an INI
 * document whose sections are the names. load replaces both from disk. Every change re-sorts the
 * names, writes both files through AtomicFile and emits changed. Indices are positions in the
 * sorted list, so they can shift after any change; the methods that change names return or report
 * the new index for that reason. Names are unique case-insensitively.
 */
#include "Phonebook.h"

#include "app/AtomicFile.h"

#include <QFile>

#include <algorithm>

namespace {
const QString kMobile = QStringLiteral("mobile");
const QString kLandline = QStringLiteral("landline");
const QString kEmail = QStringLiteral("email");

// A missing or unreadable file reads as empty, which loads an empty phonebook rather than failing.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Case-insensitive order first, with exact comparison breaking ties. For example, "Bob" and "bob"
// fold equal, then 'B' (66) sorts before 'b' (98), so "Bob" comes first.
bool lessName(const QString &a, const QString &b)
{
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// Line breaks become spaces so a value stays on one INI line, and only the ends are trimmed. For
// example, "12\r\n34" becomes "12  34", with two spaces.
QString detail(QString value)
{
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    return value.trimmed();
}
} // namespace

Phonebook::Phonebook(QString listPath, QString detailsPath, QObject *parent)
    : QObject(parent), m_listPath(std::move(listPath)), m_detailsPath(std::move(detailsPath))
{
}

void Phonebook::load()
{
    m_names.clear();
    const QString text = decodeText(readAll(m_listPath));
    // Splitting at '\n' and dropping a trailing '\r' reads both LF and CRLF files. Blank lines are
    // skipped, and duplicate names are kept as read.
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString name = line.trimmed().toString();
        if (!name.isEmpty())
            m_names.append(name);
    }
    sortNames();
    m_details = IniDocument::fromBytes(readAll(m_detailsPath));
    Q_EMIT changed();
}

int Phonebook::indexOf(const QString &name) const
{
    // Only the query is trimmed; stored names come in trimmed from every path that adds them.
    const QString wanted = name.trimmed();
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// A missing contact or key gives an empty string for that field.
Phonebook::Details Phonebook::details(const QString &name) const
{
    Details d;
    d.mobile = m_details.value(name, kMobile).value_or(QString());
    d.landline = m_details.value(name, kLandline).value_or(QString());
    d.email = m_details.value(name, kEmail).value_or(QString());
    return d;
}

// The base name is not checked with isValidName here. Numbering starts at 2: with "New" and "New2"
// taken, the name becomes "New3". Because the test ignores case, an existing "new" also blocks
// "New".
int Phonebook::addNew(const QString &baseName)
{
    QString name = baseName.trimmed();
    for (int n = 2; indexOf(name) >= 0; ++n)
        name = baseName.trimmed() + QString::number(n);
    // Files written by older versions kept the sections of renamed and
    // deleted contacts: the new contact must not inherit one.
    removeDetails(name);
    m_names.append(name);
    sortNames();
    writeFiles();
    Q_EMIT changed();
    return indexOf(name);
}

// Checks run in this order: selection, empty name, characters, clash. Renaming a contact to a
// different case of its own name passes, because the only clash is with itself.
Phonebook::Refusal Phonebook::saveContact(
    int index, const QString &name, const Details &details, int *newIndex)
{
    if (index < 0 || index >= m_names.size())
        return Refusal::NoSelection;
    const QString newName = name.trimmed();
    if (newName.isEmpty())
        return Refusal::EmptyName;
    if (!isValidName(newName))
        return Refusal::BadName;
    const int other = indexOf(newName);
    if (other >= 0 && other != index)
        return Refusal::NameTaken;

    const QString oldName = m_names[index];
    // Both sections go before the three keys are set, so the saved contact holds exactly these
    // values under its new name.
    removeDetails(oldName);
    removeDetails(newName);
    m_details.setValue(newName, kMobile, detail(details.mobile));
    m_details.setValue(newName, kLandline, detail(details.landline));
    m_details.setValue(newName, kEmail, detail(details.email));
    m_names[index] = newName;
    sortNames();
    const bool written = writeFiles();
    if (newIndex)
        *newIndex = indexOf(newName);
    Q_EMIT changed();
    // On WriteFailed the memory already holds the change, and m_lastError holds the reason.
    return written ? Refusal::None : Refusal::WriteFailed;
}

bool Phonebook::remove(int index)
{
    if (index < 0 || index >= m_names.size())
        return false;
    // Removing an element keeps the rest in order, so no re-sort is needed.
    removeDetails(m_names.takeAt(index));
    const bool written = writeFiles();
    Q_EMIT changed();
    return written;
}

// Returns the first name in sorted order that contains the text, ignoring case; an empty text
// matches nothing.
int Phonebook::search(const QString &text) const
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].contains(text, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

// The refused list keeps each name as given, untrimmed. A name repeated within the same import is
// added once; the later copies find the first through indexOf and go to alreadyThere. Sorting,
// writing and changed happen once, and only if something was added.
Phonebook::ImportResult Phonebook::importContacts(const QVector<VCardReader::Contact> &contacts)
{
    ImportResult result;
    for (const VCardReader::Contact &contact : contacts) {
        const QString name = contact.name.trimmed();
        if (!isValidName(name)) {
            result.refusedNames.append(contact.name);
            continue;
        }
        if (indexOf(name) >= 0) {
            result.alreadyThere.append(name);
            continue;
        }
        removeDetails(name);
        m_names.append(name);
        m_details.setValue(name, kMobile, detail(contact.mobile));
        m_details.setValue(name, kLandline, detail(contact.landline));
        m_details.setValue(name, kEmail, detail(contact.email));
        ++result.added;
    }
    if (result.added > 0) {
        sortNames();
        writeFiles();
        Q_EMIT changed();
    }
    return result;
}

bool Phonebook::isValidName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    for (QChar c : trimmed) {
        // "[" and "]" end a section header early, "=" reads as a key line in
        // some INI readers, and a control character (a line break above all)
        // splits the name over two lines of both files.
        if (c == u'[' || c == u']' || c == u'=' || c.category() == QChar::Other_Control
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return false;
    }
    return true;
}

void Phonebook::sortNames()
{
    // The stable sort keeps names that compare equal under lessName, i.e. exact duplicates, in
    // their current order.
    std::stable_sort(m_names.begin(), m_names.end(), lessName);
}

void Phonebook::removeDetails(const QString &name)
{
    m_details.removeSection(name);
}

// The list is UTF-8 with CRLF endings. If the details write fails, the && skips the list write,
// and m_lastError keeps that failure's text; it is cleared on success.
bool Phonebook::writeFiles()
{
    QByteArray list;
    for (const QString &name : std::as_const(m_names))
        list += name.toUtf8() + "\r\n";
    QString error;
    // The details first: a name never points at details that did not reach the disk.
    const bool ok = AtomicFile::write(m_detailsPath, m_details.toBytes(), &error)
        && AtomicFile::write(m_listPath, list, &error);
    m_lastError = ok ? QString() : error;
    return ok;
}
