/*
 * Parses vCard bytes in two passes: read() first rebuilds logical lines from the physical ones,
 * joining folded lines and quoted-printable soft breaks, then parses each line into a Property and
 * hands those of the outermost card to a CardBuilder. parseProperty splits the name and parameters
 * at separators outside double quotes, and textValue and telephone decode a value in a fixed
 * order: quoted-printable, then charset, then backslash escapes. CardBuilder keeps the first value
 * of each field and tracks VERSION, because 2.1 reads backslashes differently. finish() then
 * settles the name and landline fallbacks. Any structural problem stops the read, and the result
 * is emptied.
 */
#include "VCardReader.h"

#include <QByteArrayList>
#include <QSet>
#include <QStringDecoder>

namespace {

// One parsed content line. The value is kept raw so that each property can choose how to decode
// it.
struct Property {
    QByteArray name; // upper case, group prefix removed
    QSet<QByteArray> types; // upper case, from TYPE= and the bare 2.1 parameters
    QByteArray encoding; // upper case
    QByteArray charset;
    QByteArray value; // raw, before decoding
};

// Splits at `separator` outside double quotes (4.0 quotes parameter values).
QByteArrayList splitOutsideQuotes(const QByteArray &text, char separator)
{
    QByteArrayList parts;
    QByteArray current;
    bool quoted = false;
    // The quote characters stay in the parts, so callers strip them with unquoted(). Example:
    // `TYPE="home,voice";PREF=1` split at ';' gives `TYPE="home,voice"` and `PREF=1`. Empty text
    // still gives one empty part.
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == separator && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    parts.append(current);
    return parts;
}

// Parameter values may be quoted and hold colons, so only a colon outside quotes ends the name
// part. The result is -1 when there is none.
qsizetype colonOutsideQuotes(const QByteArray &line)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == ':' && !quoted)
            return i;
    }
    return -1;
}

// Removes surrounding whitespace and one enclosing pair of double quotes. A lone quote is left in
// place.
QByteArray unquoted(QByteArray text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.mid(1, text.size() - 2);
    return text;
}

bool parseProperty(const QByteArray &line, Property &property)
{
    const qsizetype colon = colonOutsideQuotes(line);
    // No colon, or a colon in the first position, means there is no name, so the line is no
    // property.
    if (colon <= 0)
        return false;
    property.value = line.mid(colon + 1);
    const QByteArrayList parts = splitOutsideQuotes(line.left(colon), ';');
    QByteArray name = parts.front().trimmed().toUpper();
    // "item1.TEL": the group says nothing the phonebook keeps.
    const qsizetype dot = name.lastIndexOf('.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    if (name.isEmpty())
        return false;
    property.name = name;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray &param = parts[i];
        const qsizetype eq = param.indexOf('=');
        if (eq < 0) {
            // 2.1 names types and encodings bare: "TEL;CELL;VOICE", "NOTE;QUOTED-PRINTABLE".
            const QByteArray bare = param.trimmed().toUpper();
            if (bare == "QUOTED-PRINTABLE" || bare == "BASE64" || bare == "8BIT" || bare == "7BIT")
                property.encoding = bare;
            else
                property.types.insert(bare);
            continue;
        }
        const QByteArray key = param.left(eq).trimmed().toUpper();
        const QByteArray value = param.mid(eq + 1);
        // Named parameters other than TYPE, ENCODING and CHARSET, such as PREF, are dropped.
        if (key == "TYPE") {
            // Both `TYPE=home,voice` and `TYPE="home,voice"` give HOME and VOICE: the value is
            // split outside quotes, then unquoted, then split again at the commas inside the
            // quotes.
            for (const QByteArray &type : splitOutsideQuotes(value, ','))
                for (const QByteArray &one : unquoted(type).split(','))
                    property.types.insert(one.trimmed().toUpper());
        } else if (key == "ENCODING") {
            property.encoding = unquoted(value).toUpper();
        } else if (key == "CHARSET") {
            // The charset keeps its case and is handed to QStringDecoder as written.
            property.charset = unquoted(value);
        }
    }
    return true;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray fromQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "=C3=A9" becomes the bytes 0xC3 0xA9. An "=" that is not followed by two hex digits is
        // copied as it is.
        if (c == '=' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out.append(char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
            i += 2;
        } else if (c == '=' && i == text.size() - 1) {
            // A soft break left at the very end.
        } else {
            out.append(c);
        }
    }
    return out;
}

QString decodeCharset(const QByteArray &bytes, const QByteArray &charset)
{
    if (!charset.isEmpty()) {
        // A named charset is used only when Qt knows it and the bytes decode without error.
        // Otherwise the code falls through to the guess below.
        QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
        if (decoder.isValid()) {
            QString text = decoder.decode(bytes);
            if (!decoder.hasError())
                return text;
        }
    }
    // No charset, or one Qt does not know (windows-1250 and the like): UTF-8
    // when the bytes are valid UTF-8, else Latin-1, which loses no byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Latin-1 maps each byte to one character, so this last step cannot fail.
    return QString::fromLatin1(bytes);
}

// The components of a structured value (N) split at unescaped ";", each
// unescaped. `escapes` is false for 2.1, where only "\;" is an escape.
QStringList components(const QString &value, bool escapes)
{
    // "Doe\;Jr;John" gives "Doe;Jr" and "John". With escapes, "a\nb" holds a real newline. Without
    // them, a backslash before anything but ";" stays a plain backslash. A trailing lone backslash
    // is kept, and the result always has at least one part.
    QStringList parts;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value[i + 1];
            if (next == u';') {
                current += next;
                ++i;
                continue;
            }
            if (escapes) {
                ++i;
                if (next == u'n' || next == u'N')
                    current += u'\n';
                else
                    current += next; // "\\", "\,", and any other escaped letter as itself
                continue;
            }
        }
        if (c == u';') {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    parts.append(current);
    return parts;
}

// Escapes are plain ASCII, so they survive charset decoding and are undone last. The parts are
// joined again with ";", so "a\;b;c" becomes "a;b;c".
QString textValue(const Property &property, bool escapes)
{
    QByteArray raw = property.value;
    if (property.encoding == "QUOTED-PRINTABLE")
        raw = fromQuotedPrintable(raw);
    // A single-valued text still needs its escapes undone; ";" in it is kept.
    return components(decodeCharset(raw, property.charset), escapes).join(u';').trimmed();
}

QString telephone(const Property &property, bool escapes)
{
    QString number = textValue(property, escapes);
    // 4.0 gives numbers as URIs: "tel:+40-21-000;ext=12".
    if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        // The prefix check ignores case. Everything from the first ";" on, such as an extension,
        // is dropped: "tel:+40-21-000;ext=12" gives "+40-21-000".
        number = number.mid(4);
        const qsizetype params = number.indexOf(u';');
        if (params >= 0)
            number.truncate(params);
    }
    return number.trimmed();
}

// Collects one card. Each field takes the first value seen and ignores later ones. escapes starts
// with the 3.0/4.0 rules and changes only when VERSION arrives, so it affects only the properties
// that come after the VERSION line.
struct CardBuilder {
    bool escapes = true;
    QString fullName;
    QString structuredName;
    VCardReader::Contact contact;
    QString otherPhone;

    void add(const Property &property)
    {
        if (property.name == "VERSION") {
            // "2.1" turns escapes off; "3.0" and "4.0" keep them on.
            escapes = !property.value.trimmed().startsWith("2.");
        } else if (property.name == "FN") {
            if (fullName.isEmpty())
                fullName = textValue(property, escapes);
        } else if (property.name == "N") {
            // N is decoded here rather than through textValue, because textValue joins the
            // components back together with ";".
            if (structuredName.isEmpty()) {
                QByteArray raw = property.value;
                if (property.encoding == "QUOTED-PRINTABLE")
                    raw = fromQuotedPrintable(raw);
                const QStringList parts = components(decodeCharset(raw, property.charset), escapes);
                // family; given; additional; prefixes; suffixes -> "prefix given additional family suffix"
                QStringList ordered;
                // "Doe;John;Q;Dr;Jr" gives "Dr John Q Doe Jr". Empty parts are skipped, so
                // "Doe;John;;;" gives "John Doe".
                for (int index : { 3, 1, 2, 0, 4 }) {
                    if (index < parts.size() && !parts[index].trimmed().isEmpty())
                        ordered.append(parts[index].trimmed());
                }
                structuredName = ordered.join(u' ');
            }
        } else if (property.name == "TEL") {
            const QString number = telephone(property, escapes);
            // An empty number is skipped so that it does not take a slot.
            if (number.isEmpty())
                return;
            // CELL is checked first, so a number typed both CELL and FAX still becomes the mobile.
            // A HOME number that is also FAX or PAGER is dropped. An untyped or WORK number
            // becomes the fallback landline.
            const bool cell = property.types.contains("CELL");
            const bool notVoice = property.types.contains("FAX") || property.types.contains("PAGER");
            if (cell) {
                if (contact.mobile.isEmpty())
                    contact.mobile = number;
            } else if (property.types.contains("HOME") && !notVoice) {
                if (contact.landline.isEmpty())
                    contact.landline = number;
            } else if (!notVoice && otherPhone.isEmpty()) {
                otherPhone = number;
            }
        } else if (property.name == "EMAIL") {
            if (contact.email.isEmpty())
                contact.email = textValue(property, escapes);
        }
    }

    VCardReader::Contact finish()
    {
        // FN wins over N. The other number fills the landline only when no HOME number came, so a
        // card with only "TEL;TYPE=WORK:123" gets 123 as its landline.
        contact.name = fullName.isEmpty() ? structuredName : fullName;
        if (contact.landline.isEmpty())
            contact.landline = otherPhone;
        return contact;
    }
};

// Looks for QUOTED-PRINTABLE anywhere before the first unquoted colon. This covers both
// "ENCODING=QUOTED-PRINTABLE" and the bare 2.1 parameter.
bool isQuotedPrintable(const QByteArray &line)
{
    const qsizetype colon = colonOutsideQuotes(line);
    return colon > 0 && line.left(colon).toUpper().contains("QUOTED-PRINTABLE");
}

} // namespace

VCardReader::Result VCardReader::read(const QByteArray &bytes)
{
    Result result;
    QByteArray text = bytes;
    // A UTF-8 byte order mark is removed so that the first line can still be read as BEGIN.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);

    // Physical lines, with the line number each starts at.
    QByteArrayList physical = text.split('\n');
    // Both LF and CRLF endings are accepted.
    for (QByteArray &line : physical) {
        if (line.endsWith('\r'))
            line.chop(1);
    }

    // Logical lines: a line that starts with a blank or a tab continues the
    // one before it, and a quoted-printable value that ends in "=" goes on
    // on the next line (2.1's soft line break).
    struct Logical {
        QByteArray text;
        int lineNumber;
    };
    QVector<Logical> logical;
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QByteArray &line = physical[i];
        // The continuation loses its single leading blank or tab. The logical line keeps the
        // number of its first physical line. An indented first line starts a line of its own.
        if (!logical.isEmpty() && !line.isEmpty() && (line[0] == ' ' || line[0] == '\t')) {
            logical.back().text += line.mid(1);
            continue;
        }
        logical.append({ line, int(i) + 1 });
        // "NOTE;QUOTED-PRINTABLE:ab=" followed by "cd" becomes "NOTE;QUOTED-PRINTABLE:abcd". The
        // next line is added as it is, and i advances past it. At the last line the "=" stays, and
        // fromQuotedPrintable drops it later.
        while (logical.back().text.endsWith('=') && isQuotedPrintable(logical.back().text)
            && i + 1 < physical.size()) {
            logical.back().text.chop(1);
            logical.back().text += physical[++i];
        }
    }

    // Only depth-1 properties reach the builder. A nested BEGIN and its END only move the depth
    // and do not reset or finish the outer card.
    int depth = 0; // a 2.1 AGENT may hold a whole card inside a card
    bool sawCard = false;
    CardBuilder card;
    for (const Logical &line : logical) {
        if (line.text.trimmed().isEmpty())
            continue;
        Property property;
        const bool parsed = parseProperty(line.text, property);
        // The value is trimmed and upper-cased, so "begin:vcard " still opens a card.
        const QByteArray value = property.value.trimmed().toUpper();
        if (parsed && property.name == "BEGIN" && value == "VCARD") {
            if (depth == 0)
                card = CardBuilder();
            ++depth;
            sawCard = true;
            continue;
        }
        if (parsed && property.name == "END" && value == "VCARD") {
            if (depth == 0) {
                result.problem = Problem::StrayEnd;
                result.problemLine = line.lineNumber;
                break;
            }
            if (--depth == 0) {
                Contact contact = card.finish();
                // A card with neither FN nor a usable N is counted but not listed.
                if (contact.name.isEmpty())
                    ++result.namelessCards;
                else
                    result.contacts.append(contact);
            }
            continue;
        }
        // Lines outside any card are skipped, even when they do not parse.
        if (depth == 0)
            continue; // text between cards
        if (!parsed) {
            // Inside a card at any depth, an unparseable line stops the whole read.
            result.problem = Problem::BadLine;
            result.problemLine = line.lineNumber;
            break;
        }
        if (depth == 1)
            card.add(property);
    }
    if (result.problem == Problem::None && depth > 0) {
        result.problem = Problem::UnendedCard;
        result.problemLine = int(physical.size());
    }
    if (result.problem == Problem::None && !sawCard)
        result.problem = Problem::NoCards;
    // A problem also discards the contacts of cards that were finished before it.
    if (result.problem != Problem::None) {
        result.contacts.clear();
        result.namelessCards = 0;
    }
    return result;
}
