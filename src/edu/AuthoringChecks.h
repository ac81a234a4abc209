#pragma once

#include "EduMode.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The checks of the authoring windows, in the order the windows run them:
// the first one that fails gives its message and the action stops. Messages
// are English (the windows translate them); `suffix` follows untranslated.
namespace AuthoringChecks {

struct Refusal {
    QString text; // empty when everything passed
    QString suffix;
    bool refused() const { return !text.isEmpty(); }
};

// What the question editor holds.
struct Question {
    QString question;
    std::array<QString, 4> answers;
    QString mediaFile; // a name in the authoring folder, or empty
    int rightAnswer = -1; // 0..3, -1 when none chosen
    QString points; // as typed
};

// What the page editor holds.
struct Page {
    QString title;
    QString text;
    QString mediaFile;
    QString credits; // catalogue pages only
};

// What "Publish" reads from the authoring window.
struct Publish {
    QString name;
    int itemCount = 0;
    QString preface;
    QDate start;
    QDate end;
    QString subject; // empty while none is chosen
    QString className;
    QString credits;
    // The points of every question that has readable points, in hundredths.
    QVector<qint64> points;
};

// A question, a page title or an entry's name that the server's folders
// cannot hold: a character above code 126, a double quote, "/", "\", ":",
// "<" or ">", or one of the reserved device names (compared exactly, so
// "Con" passes).
bool hasIllegalCharacters(const QString &title);
// An entry's name also travels as a field of the register commands and
// names its files: "|" would split the request, and a control character
// (a pasted line break) would end it.
bool isIllegalName(const QString &name);

// `mediaExists` tells whether a name is a file of the authoring folder.
template<typename Exists> Refusal question(const Question &q, EduKind mode, Exists mediaExists);
template<typename Exists> Refusal page(const Page &p, EduKind mode, Exists mediaExists);
Refusal publish(const Publish &p, EduKind mode, const QDate &today);

// The points as the file keeps them: a "," becomes "."; nullopt when they
// are not a number of points (more than two decimals included).
std::optional<QString> normalisedPoints(const QString &typed);

// A catalogue page's price: a whole number above 0.
bool isPageCredits(const QString &credits);

namespace Text {
inline constexpr const char *kNoQuestion = "You didn't specify the question...";
inline constexpr const char *kIllegal = "Please check the title for illegal characters...";
inline constexpr const char *kNoAnswer = "You didn't specify answer";
inline constexpr const char *kNoMedia = "The specified file does not exist...";
inline constexpr const char *kNoRightAnswer = "You didn't specify the right answer...";
inline constexpr const char *kNoPoints = "You didn't specify the number of points...";
inline constexpr const char *kBadPoints
    = "Please enter a valid number of points (use \".\" as digit symbol)...";
inline constexpr const char *kNoText = "You didn't type any text...";
inline constexpr const char *kBadPageCredits = "Please input the correct number of credits...";
inline constexpr const char *kNoName = "You didn't specify the name...";
inline constexpr const char *kTrailingSpace = "Please remove all spaces after the name...";
inline constexpr const char *kNoItems = "You didn't add any questions...";
inline constexpr const char *kNoPreface = "Please write the preface or rules...";
inline constexpr const char *kBadInterval = "Please check the time interval...";
inline constexpr const char *kNoSubject = "You didn't select a subject...";
inline constexpr const char *kNoClass = "You didn't select a class...";
inline constexpr const char *kBadCredits = "Use only numbers in the credits field...";
inline constexpr const char *kNotTen = "All the points from the questions must sum up to 10...";
} // namespace Text

// ---- templates

template<typename Exists> Refusal question(const Question &q, EduKind mode, Exists mediaExists)
{
    using namespace Text;
    if (q.question.isEmpty())
        return { QString::fromLatin1(kNoQuestion), {} };
    if (hasIllegalCharacters(q.question))
        return { QString::fromLatin1(kIllegal), {} };
    for (int i = 0; i < 4; ++i) {
        if (q.answers[i].isEmpty())
            return { QString::fromLatin1(kNoAnswer), QStringLiteral(" %1...").arg(i + 1) };
    }
    if (!q.mediaFile.isEmpty() && !mediaExists(q.mediaFile))
        return { QString::fromLatin1(kNoMedia), {} };
    if (mode == EduKind::Test) {
        if (q.rightAnswer < 0)
            return { QString::fromLatin1(kNoRightAnswer), {} };
        if (q.points.isEmpty())
            return { QString::fromLatin1(kNoPoints), {} };
        if (!normalisedPoints(q.points))
            return { QString::fromLatin1(kBadPoints), {} };
    } else if (mode == EduKind::Contest && q.rightAnswer < 0) {
        return { QString::fromLatin1(kNoRightAnswer), {} };
    }
    return {};
}

template<typename Exists> Refusal page(const Page &p, EduKind mode, Exists mediaExists)
{
    using namespace Text;
    if (p.title.isEmpty())
        return { QString::fromLatin1(kNoQuestion), {} };
    if (hasIllegalCharacters(p.title))
        return { QString::fromLatin1(kIllegal), {} };
    if (p.text.isEmpty())
        return { QString::fromLatin1(kNoText), {} };
    if (!p.mediaFile.isEmpty() && !mediaExists(p.mediaFile))
        return { QString::fromLatin1(kNoMedia), {} };
    if (mode == EduKind::Catalogue && !isPageCredits(p.credits))
        return { QString::fromLatin1(kBadPageCredits), {} };
    return {};
}

} // namespace AuthoringChecks
