#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>
#include <utility>

// One question of a test, poll or contest, or one page of a course or a
// catalogue. Texts are held as the user reads them; the file's escaping
// stays inside EduItem.
struct EduEntry {
    QString text; // the question, or the page's title (its section name in the file)
    std::array<QString, 4> answers; // "r1".."r4"
    int rightAnswer = -1; // "ra": 0..3, -1 when missing or out of range
    QString points; // "points" as written ("." decimal), empty when missing
    QString mediaFile; // "mf": a file name in the entry's folder
    QString slide; // "slide": the page body's text file
    QString credits; // "crds": a catalogue page's price, empty when missing

    // "points" in hundredths: 0 when missing, nullopt when not a number.
    std::optional<qint64> pointsHundredths() const;

    bool operator==(const EduEntry &) const = default;
};

// The file "test.ini" of a test, poll, contest, course or catalogue: the
// section "General" lists the entries by position ("count", "0".."n-1"),
// holds the period ("startdate", "enddate" as ddMMyyyy) and, for the server,
// subject, class and price ("c1", "c2", "credits"); each entry has a section
// named by its own text.
//
// A question's text is both a section name and a value, so a few characters
// would break the file: a line break ends the line, "]" ends the section
// name, blanks at either end and a pair of quotes around a value are dropped
// by INI readers, and "|" separates the fields of the commands that carry the
// text. Those characters are written as "%" + two hex digits ("%0A", "%5D",
// "%7C", ...), and "%" itself as "%25"; every other text is written as it is,
// so plain texts read the same as in files made by other clients. A text
// that equals "General" in any letter case has its first letter escaped so
// that it cannot take the place of the list.
class EduItem {
public:
    // Reads the bytes of a file. Missing keys give empty texts, -1 as right
    // answer, no points. nullopt (with *error set) for a file that is not
    // usable at all: a "count" beyond kMaxCount.
    static std::optional<EduItem> fromBytes(const QByteArray &bytes, QString *error = nullptr);
    static std::optional<EduItem> load(const QString &path, QString *error = nullptr);

    // The whole file: "General" first, then one section per entry in list
    // order, then the sections of entries no longer listed (kept as they were,
    // as authors expect a removed question's section to stay), CRLF line ends.
    QByteArray toBytes() const;
    // Written whole through AtomicFile: a crash leaves the old file or the new one.
    bool save(const QString &path, QString *error = nullptr) const;

    static constexpr int kMaxCount = 10000;

    QVector<EduEntry> entries;
    QDate startDate; // null when missing or not eight digits of a real date
    QDate endDate;
    QString subject; // "c1"
    QString className; // "c2"
    QString credits; // "credits", as written; empty when missing

    // The text as the file and the commands carry it (escaped), and back.
    static QString encodeText(const QString &text);
    static QString decodeText(const QString &fileText);
    // ddMMyyyy, the form of "startdate" and "enddate".
    static QString dateText(const QDate &date);
    static QDate parseDate(const QString &text);

private:
    // Sections that were read but belong to no listed entry, with their lines.
    QVector<std::pair<QString, QVector<std::pair<QString, QString>>>> m_otherSections;
    // "General" keys this class does not know, kept across a save.
    QVector<std::pair<QString, QString>> m_otherGeneral;
};
