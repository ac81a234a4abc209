/*
 * Parses INI text into a list of lines, each tagged as a section header, a key entry or anything
 * else, and keeps each line's original text so toBytes() reproduces every line that was not
 * touched. Lookups and edits use only the parsed names and values. findSection() and sectionEnd()
 * bound a section as the run of lines from its header to the next header, and value(),
 * forEachEntry() and setValue() search only that run. setValue() reparses the line it builds, so
 * the value in memory always matches what a reload would read.
 */
#include "IniDocument.h"

#include <QStringDecoder>

// A stateless decoder reports any invalid sequence through hasError(). One bad byte makes the
// whole input Latin-1, which maps every byte to a character, so decoding never fails.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

IniDocument IniDocument::fromBytes(const QByteArray &bytes)
{
    IniDocument doc;
    QString text = decodeText(bytes);
    // A UTF-8 byte order mark decodes to U+FEFF and trimmed() does not remove it, so without this
    // it would stick to the first line's section name or key.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const auto lines = QStringView(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // Splitting on LF alone and then chopping a trailing CR reads both CRLF and LF files.
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The text after the last line break is a line only when it is not empty.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        doc.m_lines.append(parseLine(line.toString()));
    }
    return doc;
}

IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line;
    line.text = text;
    const QString trimmed = text.trimmed();
    // A header with no ']' still counts as a section, named by everything after '['. "[ Net ]"
    // gives the name "Net".
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        line.kind = Line::Kind::Section;
        line.name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
        return line;
    }
    if (trimmed.isEmpty() || trimmed.startsWith(u';'))
        return line;
    const qsizetype eq = trimmed.indexOf(u'=');
    // eq == 0 ("=x") has no key and eq < 0 has no '='. Both stay Other lines: they are kept in the
    // file but never read.
    if (eq <= 0)
        return line;
    line.kind = Line::Kind::Entry;
    line.name = trimmed.left(eq).trimmed();
    QString value = trimmed.mid(eq + 1).trimmed();
    // Only one matching pair is removed: "abc" in double quotes becomes abc, a value that opens
    // with " and ends with ' stays as written, and a lone quote (size 1) stays.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

int IniDocument::findSection(QStringView section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Section && line.name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// For the last section the result is m_lines.size(), so loops up to it stop at the end of the
// file.
int IniDocument::sectionEnd(int headerIndex) const
{
    int i = headerIndex + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

// Only the first section with this name is searched. A key under a later duplicate header is
// invisible here, even though sectionNames() lists that header.
std::optional<QString> IniDocument::value(QStringView section, QStringView key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Entry && line.name.compare(key, Qt::CaseInsensitive) == 0)
            return line.value;
    }
    return std::nullopt;
}

void IniDocument::forEachEntry(
    QStringView section, const std::function<void(const QString &, const QString &)> &visit) const
{
    const int header = findSection(section);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == Line::Kind::Entry)
            visit(m_lines[i].name, m_lines[i].value);
    }
}

QStringList IniDocument::sectionNames() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Kind::Section)
            names.append(line.name);
    }
    return names;
}

QVector<IniDocument::Section> IniDocument::sections() const
{
    QVector<Section> result;
    for (const Line &line : m_lines) {
        if (line.kind == Line::Kind::Section)
            result.append(Section { line.name, {} });
        else if (line.kind == Line::Kind::Entry && !result.isEmpty())
            result.last().entries.append({ line.name, line.value });
    }
    return result;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value)
{
    // Parsed like any line, so the value in memory is the one a later load reads.
    // A line break inside a value would start a new line of the file.
    QString flat = value;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    // The key goes through parseLine too. setValue(s, "k", "'x'") keeps k='x' as the file text but
    // x as the value, the same as a reload would give.
    const Line entry = parseLine(key + u'=' + flat);

    const int header = findSection(section);
    // A new section goes at the very end, after any trailing blank lines, with no blank separator
    // added before it.
    if (header < 0) {
        Line head;
        head.kind = Line::Kind::Section;
        head.name = section;
        head.text = u'[' + section + u']';
        m_lines.append(head);
        m_lines.append(entry);
        return;
    }
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        Line &line = m_lines[i];
        if (line.kind == Line::Kind::Entry && line.name.compare(key, Qt::CaseInsensitive) == 0) {
            line = entry;
            return;
        }
    }
    // After the section's last non-blank line, so blank separators stay between sections.
    int insertAt = end;
    // Example: lines [A], a=1, blank, [B]. end is 3 (the [B] header), the blank at 2 is stepped
    // over, and the new key is inserted at 2, right after a=1. The header + 1 bound keeps the
    // insertion inside the section when the section holds only blanks.
    while (insertAt > header + 1 && m_lines[insertAt - 1].text.trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, entry);
}

void IniDocument::removeSection(QStringView section)
{
    // The search restarts after each removal because the indices shift. Each header goes together
    // with every line up to the next header, including comments and blanks.
    for (int header = findSection(section); header >= 0; header = findSection(section))
        m_lines.remove(header, sectionEnd(header) - header);
}

// Every line is written with CRLF, the last one too, and always as UTF-8, so a file that was read
// as Latin-1 is written back in UTF-8.
QByteArray IniDocument::toBytes() const
{
    QByteArray out;
    for (const Line &line : m_lines) {
        out += line.text.toUtf8();
        out += "\r\n";
    }
    return out;
}
