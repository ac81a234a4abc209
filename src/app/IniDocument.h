#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// A Windows-style INI file held in memory, read and written with the rules of
// the Windows profile functions rather than QSettings' dialect:
//   - section and key names compare without regard to letter case;
//   - the first section and the first key of a given name win;
//   - blanks around names and values are dropped, and one pair of matching
//     quotes around a value is removed;
//   - a write replaces the first matching key in place, appends a missing key
//     at the end of its section and a missing section at the end of the file;
//   - every other line (comments, unknown keys, blank lines) is kept as it was.
// Text is UTF-8 when the bytes are valid UTF-8 and Latin-1 otherwise, so files
// written in an 8-bit code page still load. Lines end with CRLF when written.
class IniDocument {
public:
    static IniDocument fromBytes(const QByteArray &bytes);

    std::optional<QString> value(QStringView section, QStringView key) const;
    void setValue(const QString &section, const QString &key, const QString &value);
    // Removes every section of that name with all its lines.
    void removeSection(QStringView section);

    // Calls visit(key, value) for each entry of the first section named
    // `section`, in file order (duplicates included).
    void forEachEntry(
        QStringView section, const std::function<void(const QString &, const QString &)> &visit) const;
    // Calls visit(section) for every section header in file order.
    QStringList sectionNames() const;
    // Every section with its entries, in file order, duplicates included
    // (the first of a name is the one value() reads), in one pass: for
    // readers of large files, where value() per key would scan the file each time.
    struct Section {
        QString name;
        QVector<std::pair<QString, QString>> entries;
    };
    QVector<Section> sections() const;

    QByteArray toBytes() const;

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text; // the line as it stands in the file
        QString name; // section name or key, trimmed
        QString value; // entry value, trimmed and unquoted
    };

    static Line parseLine(const QString &text);
    int findSection(QStringView section) const; // index of the header line or -1
    int sectionEnd(int headerIndex) const; // index of the next header or size()

    QVector<Line> m_lines;
};

// Decodes bytes of a text file or server answer: UTF-8 when valid, Latin-1 otherwise.
QString decodeText(const QByteArray &bytes);
