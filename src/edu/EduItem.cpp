/*
 * Reads and writes an entry file in INI form. fromBytes parses the bytes with IniDocument and
 * matches section and key names without letter case, the first one of a name winning. It takes the
 * entry list from "General" ("count", then "0".."n-1") and fills each entry from the section named
 * by its raw listed value. Unknown "General" keys and unlisted sections are stashed as read.
 * toBytes rebuilds an IniDocument in the order "General", entry sections, then stashed sections,
 * passing texts through encodeText and stashed values through keptValue; decodeText undoes only
 * the escapes encodeText makes.
 */
#include "EduItem.h"

#include "app/AtomicFile.h"
#include "app/IniDocument.h"
#include "edu/EduPoints.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace {
// The list section's name; every comparison against it ignores letter case, as section lookups do.
const QString kGeneral = QStringLiteral("General");

// The "General" keys fromBytes reads into fields; any other non-numeric key there is stashed in
// m_otherGeneral. Built once on first call.
const QStringList &knownGeneralKeys()
{
    static const QStringList keys { QStringLiteral("count"), QStringLiteral("startdate"),
        QStringLiteral("enddate"), QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("credits") };
    return keys;
}

// True for any key toInt accepts, such as "0", "12" or "-1", so numeric keys beyond count-1 are
// neither read nor stashed and do not survive a save.
bool isListKey(const QString &key)
{
    bool ok = false;
    key.toInt(&ok);
    return ok;
}

// A value read from the file, written so that it reads back the same: INI
// readers drop blanks at its ends and one pair of quotes around it, which a
// pair of double quotes around the whole value keeps.
QString keptValue(const QString &value)
{
    // Example: "'x'" is written as "\"'x'\"", so a reader strips the outer double quotes and gets
    // 'x' back; " a" becomes "\" a\"". A one-character value never counts as quoted.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front();
    return quoted || value.trimmed() != value ? u'"' + value + u'"' : value;
}

// Case-insensitive membership, matching how section names are compared when read.
bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

// Characters escaped wherever they stand.
bool alwaysEscaped(QChar c)
{
    // Control characters (line breaks included), DEL, "%", brackets and "|"; for example a line
    // break becomes "%0A" and "|" becomes "%7C".
    return c.unicode() < 0x20 || c.unicode() == 0x7F || c == u'%' || c == u'[' || c == u']' || c == u'|';
}

void appendEscape(QString &out, QChar c)
{
    // Below 0x100 the form is "%" plus two upper-case hex digits (0xE9 gives "%E9"); above, "%u"
    // plus four (U+3000 gives "%u3000"). Only whitespace at a text's ends reaches the four-digit
    // form, because the first-character cases are all Latin-1.
    if (c.unicode() < 0x100)
        out += u'%' + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
        out += QStringLiteral("%u")
            + QStringLiteral("%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

// The value of exactly these hex digits (upper or lower case), -1 otherwise.
int hexValue(QStringView digits)
{
    // Example: "7c" gives 7*16+12 = 124, and "7g" gives -1. An empty view would give 0, but
    // decodeText always passes exactly two or four characters.
    int value = 0;
    for (const QChar c : digits) {
        const int digit = c >= u'0' && c <= u'9' ? c.unicode() - u'0'
            : c >= u'A' && c <= u'F'             ? c.unicode() - u'A' + 10
            : c >= u'a' && c <= u'f'             ? c.unicode() - u'a' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Only what encodeText can produce is decoded, so a stray "%" in a plain
// text from another program stays as it is.
bool decodable(char16_t c)
{
    // The exact set encodeText can escape: the always-escaped characters, a leading quote or
    // "G"/"g", and whitespace at either end. So "%41" stays literally "%41", because "A" is never
    // escaped.
    return c < 0x20 || c == 0x7F || c == u'%' || c == u'[' || c == u']' || c == u'|' || c == u'"'
        || c == u'\'' || c == u'G' || c == u'g' || QChar(c).isSpace();
}
} // namespace

// A blank or all-whitespace value counts as zero points; anything else is left to
// EduPoints::parse.
std::optional<qint64> EduEntry::pointsHundredths() const
{
    if (points.trimmed().isEmpty())
        return 0;
    return EduPoints::parse(points);
}

QString EduItem::encodeText(const QString &text)
{
    // lead is the index of the first non-space character and trail is one past the last. For an
    // all-space text, lead equals the size, so every character is escaped: two spaces give
    // "%20%20".
    qsizetype lead = 0;
    while (lead < text.size() && text[lead].isSpace())
        ++lead;
    qsizetype trail = text.size();
    while (trail > lead && text[trail - 1].isSpace())
        --trail;
    // A reader strips a value's surrounding quotes only when both ends match, so escaping the
    // first one is enough: "'hi'" becomes "%27hi'".
    const bool quoted
        = text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front();
    // Only the whole text matching counts: "General" becomes "%47eneral" and "general" becomes
    // "%67eneral", while "General info" stays as it is.
    const bool general = text.compare(kGeneral, Qt::CaseInsensitive) == 0;

    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Example: "a|b" followed by a line break becomes "a%7Cb%0A", and "100%" becomes "100%25";
        // inner spaces stay plain.
        if (alwaysEscaped(c) || i < lead || i >= trail || (i == 0 && (quoted || general)))
            appendEscape(out, c);
        else
            out += c;
    }
    return out;
}

QString EduItem::decodeText(const QString &fileText)
{
    // Without any "%" there is nothing to undo, so the text is returned as it is.
    if (!fileText.contains(u'%'))
        return fileText;
    QString out;
    out.reserve(fileText.size());
    for (qsizetype i = 0; i < fileText.size(); ++i) {
        const QChar c = fileText[i];
        if (c == u'%') {
            // The "%u" form needs four characters after "u" and a value of at least 0x100, so
            // "%u0041" is not taken. It then falls through, and the two-digit attempt fails on the
            // "u", leaving "%" in place.
            if (i + 5 < fileText.size() && fileText[i + 1] == u'u') {
                const int value = hexValue(QStringView(fileText).mid(i + 2, 4));
                if (value >= 0x100 && decodable(char16_t(value))) {
                    out += QChar(char16_t(value));
                    // Skipping five here and one more at the loop's ++i lands just past the four
                    // digits.
                    i += 5;
                    continue;
                }
            }
            // Example: "%7C" gives "|" and i moves past both digits. A "%" with fewer than two
            // characters after it is copied unchanged.
            if (i + 2 < fileText.size()) {
                const int value = hexValue(QStringView(fileText).mid(i + 1, 2));
                if (value >= 0 && decodable(char16_t(value))) {
                    out += QChar(char16_t(value));
                    i += 2;
                    continue;
                }
            }
        }
        // Plain characters and any "%" that did not start a decodable escape are copied as they
        // stand.
        out += c;
    }
    return out;
}

QString EduItem::dateText(const QDate &date)
{
    // An invalid or null date gives an empty text, which setIf in toBytes leaves out of the file.
    return date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : QString();
}

QDate EduItem::parseDate(const QString &text)
{
    // Exactly eight ASCII digits after trimming: day, month, then a four-digit year. Impossible
    // day or month values make the QDate constructor return an invalid date.
    const QString digits = text.trimmed();
    if (digits.size() != 8)
        return {};
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return {};
    }
    return QDate(digits.mid(4, 4).toInt(), digits.mid(2, 2).toInt(), digits.left(2).toInt());
}

std::optional<EduItem> EduItem::fromBytes(const QByteArray &bytes, QString *error)
{
    const IniDocument doc = IniDocument::fromBytes(bytes);
    // One pass over the file: section and key names without letter case, the
    // first section and the first key of a name winning, as INI readers do.
    struct Section {
        QString name; // as written
        QHash<QString, QString> values; // lower-cased key -> value
        QVector<std::pair<QString, QString>> entries; // in file order
    };
    QVector<Section> sections;
    QHash<QString, int> sectionIndex; // lower-cased name -> index into sections
    // A later section with an already-seen name is skipped whole, keys and all. Inside a section,
    // values keeps the first line of each key, while entries keeps every line in file order for
    // the stash.
    for (const IniDocument::Section &read : doc.sections()) {
        const QString lower = read.name.toLower();
        if (sectionIndex.contains(lower))
            continue;
        Section section { read.name, {}, read.entries };
        for (const auto &[key, value] : read.entries) {
            if (!section.values.contains(key.toLower()))
                section.values.insert(key.toLower(), value);
        }
        sectionIndex.insert(lower, int(sections.size()));
        sections.append(section);
    }
    // raw gives the text as stored, or an empty QString when the section or key is missing; read
    // also undoes the escaping.
    const auto raw = [&](const QString &section, const QString &key) {
        const int index = sectionIndex.value(section.toLower(), -1);
        return index < 0 ? QString() : sections[index].values.value(key.toLower());
    };
    const auto read = [&raw](const QString &section, const QString &key) {
        return EduItem::decodeText(raw(section, key));
    };

    bool ok = false;
    // A missing or non-numeric count leaves ok false and reads no entries; a negative count also
    // reads none; a count of kMaxCount+1 fails with the error.
    const int count = raw(kGeneral, QStringLiteral("count")).toInt(&ok);
    if (ok && count > kMaxCount) {
        if (error)
            *error = QStringLiteral("the file lists %1 entries").arg(count);
        return std::nullopt;
    }

    EduItem item;
    QSet<QString> listed; // lower-cased section names in file form
    // Each listed value is the section name in file form, while entry.text holds its decoded form.
    // An empty listed value still adds an entry, with empty text and default fields, so positions
    // keep their numbers.
    for (int i = 0; ok && i < count; ++i) {
        const QString section = raw(kGeneral, QString::number(i));
        EduEntry entry;
        entry.text = decodeText(section);
        if (!section.isEmpty()) {
            listed.insert(section.toLower());
            for (int a = 0; a < 4; ++a)
                entry.answers[a] = read(section, QStringLiteral("r%1").arg(a + 1));
            bool raOk = false;
            const int ra = raw(section, QStringLiteral("ra")).toInt(&raOk);
            // "ra" must parse and lie in 0..3; "4" or "x" gives -1.
            entry.rightAnswer = raOk && ra >= 0 && ra <= 3 ? ra : -1;
            entry.points = read(section, QStringLiteral("points"));
            entry.mediaFile = read(section, QStringLiteral("mf"));
            entry.slide = read(section, QStringLiteral("slide"));
            entry.credits = read(section, QStringLiteral("crds"));
        }
        item.entries.append(entry);
    }
    // Dates are read undecoded, since only a text of eight digits parses at all.
    item.startDate = parseDate(raw(kGeneral, QStringLiteral("startdate")));
    item.endDate = parseDate(raw(kGeneral, QStringLiteral("enddate")));
    item.subject = read(kGeneral, QStringLiteral("c1"));
    item.className = read(kGeneral, QStringLiteral("c2"));
    item.credits = read(kGeneral, QStringLiteral("credits"));

    // Stashed "General" lines keep their key case and undecoded values. Other sections are stashed
    // only when named and not listed; a section with an empty name is dropped.
    for (const Section &section : sections) {
        if (section.name.compare(kGeneral, Qt::CaseInsensitive) == 0) {
            for (const auto &[key, value] : section.entries) {
                if (!containsName(knownGeneralKeys(), key) && !isListKey(key))
                    item.m_otherGeneral.append({ key, value });
            }
        } else if (!section.name.isEmpty() && !listed.contains(section.name.toLower())) {
            item.m_otherSections.append({ section.name, section.entries });
        }
    }
    return item;
}

std::optional<EduItem> EduItem::load(const QString &path, QString *error)
{
    QFile file(path);
    // On an open failure, *error gets QFile's message and nothing is parsed.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return fromBytes(file.readAll(), error);
}

QByteArray EduItem::toBytes() const
{
    IniDocument doc;
    // "count" and every list key are always written, even for an empty text, so positions survive
    // a round trip.
    doc.setValue(kGeneral, QStringLiteral("count"), QString::number(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        doc.setValue(kGeneral, QString::number(i), encodeText(entries[i].text));
    // Empty values are left out, so they read back as empty or missing, which fromBytes treats the
    // same way.
    const auto setIf = [&doc](const QString &section, const QString &key, const QString &value) {
        if (!value.isEmpty())
            doc.setValue(section, key, encodeText(value));
    };
    setIf(kGeneral, QStringLiteral("startdate"), dateText(startDate));
    setIf(kGeneral, QStringLiteral("enddate"), dateText(endDate));
    setIf(kGeneral, QStringLiteral("c1"), subject);
    setIf(kGeneral, QStringLiteral("c2"), className);
    setIf(kGeneral, QStringLiteral("credits"), credits);
    // Stashed values are still in file form, so they are not re-escaped; keptValue only guards
    // their ends and quotes.
    for (const auto &[key, value] : m_otherGeneral)
        doc.setValue(kGeneral, key, keptValue(value));

    // Section names compare without letter case: two entries whose texts
    // differ only in case share the first one's section.
    QStringList written { kGeneral };
    for (const EduEntry &entry : entries) {
        const QString section = encodeText(entry.text);
        if (section.isEmpty() || containsName(written, section))
            continue;
        written.append(section);
        for (int a = 0; a < 4; ++a)
            setIf(section, QStringLiteral("r%1").arg(a + 1), entry.answers[a]);
        // An out-of-range rightAnswer such as -1 writes no "ra", which reads back as -1.
        if (entry.rightAnswer >= 0 && entry.rightAnswer <= 3)
            doc.setValue(section, QStringLiteral("ra"), QString::number(entry.rightAnswer));
        setIf(section, QStringLiteral("points"), entry.points);
        setIf(section, QStringLiteral("mf"), entry.mediaFile);
        setIf(section, QStringLiteral("slide"), entry.slide);
        setIf(section, QStringLiteral("crds"), entry.credits);
    }
    // A stashed section whose name now matches a written one, in any letter case, is dropped, so a
    // re-added entry keeps its current fields and not the old lines.
    for (const auto &[name, lines] : m_otherSections) {
        if (containsName(written, name))
            continue;
        written.append(name);
        for (const auto &[key, value] : lines)
            doc.setValue(name, key, keptValue(value));
    }
    return doc.toBytes();
}

bool EduItem::save(const QString &path, QString *error) const
{
    // The whole file is built in memory before AtomicFile writes it; failures report through
    // *error.
    return AtomicFile::write(path, toBytes(), error);
}
