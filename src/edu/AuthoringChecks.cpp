/*
 * Runs the checks of the authoring windows for questions, pages and publishing. Titles are tested
 * for bad characters and reserved names, typed points are normalised, and page credits must be
 * whole numbers. The publish checks run in a fixed order and return the first failing English
 * message.
 */
#include "AuthoringChecks.h"

#include "EduPoints.h"

namespace {
bool isReservedName(const QString &title)
{
    // The device names of the server's file system, exactly as written.
    if (title == u"com" || title == u"con" || title == u"nul")
        return true;
    // com1 to com10 are refused as well; other names with digits pass.
    for (int i = 1; i <= 10; ++i) {
        if (title == QStringLiteral("com%1").arg(i))
            return true;
    }
    return false;
}

bool isWholeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Only ASCII digits count, so a sign, a space or a decimal point fails.
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

bool AuthoringChecks::hasIllegalCharacters(const QString &title)
{
    for (const QChar c : title) {
        // Every code above 126 fails, including DEL and all non-ASCII letters such as accented
        // ones.
        if (c.unicode() > 126 || c == u'"' || c == u'/' || c == u'\\' || c == u':' || c == u'<' || c == u'>')
            return true;
    }
    return isReservedName(title);
}

bool AuthoringChecks::isIllegalName(const QString &name)
{
    if (hasIllegalCharacters(name))
        return true;
    for (const QChar c : name) {
        if (c.unicode() < 32 || c == u'|')
            return true;
    }
    return false;
}

std::optional<QString> AuthoringChecks::normalisedPoints(const QString &typed)
{
    QString points = typed;
    points.replace(u',', u'.');
    // The comma is replaced before parsing, so "1,5" passes and is returned as "1.5".
    if (!EduPoints::parse(points))
        return std::nullopt;
    return points;
}

bool AuthoringChecks::isPageCredits(const QString &credits)
{
    // "0" is a whole number but fails the > 0 test. A number too long for qint64 converts to 0 and
    // is refused too.
    return isWholeNumber(credits) && credits.toLongLong() > 0;
}

AuthoringChecks::Refusal AuthoringChecks::publish(const Publish &p, EduKind mode, const QDate &today)
{
    using namespace Text;
    if (p.name.isEmpty())
        return { QString::fromLatin1(kNoName), {} };
    if (isIllegalName(p.name))
        return { QString::fromLatin1(kIllegal), {} };
    if (p.name.back().isSpace())
        return { QString::fromLatin1(kTrailingSpace), {} };
    if (p.itemCount == 0)
        return { QString::fromLatin1(kNoItems), {} };
    if (p.preface.isEmpty())
        return { QString::fromLatin1(kNoPreface), {} };
    // The start may equal the end, and an end of today still passes; an end before today fails.
    if (!p.start.isValid() || !p.end.isValid() || p.start > p.end || p.end < today)
        return { QString::fromLatin1(kBadInterval), {} };
    if (mode == EduKind::Test || mode == EduKind::Contest || mode == EduKind::Course) {
        if (p.subject.isEmpty())
            return { QString::fromLatin1(kNoSubject), {} };
        if (p.className.isEmpty())
            return { QString::fromLatin1(kNoClass), {} };
        if (!isWholeNumber(p.credits))
            return { QString::fromLatin1(kBadCredits), {} };
    }
    if (mode == EduKind::Test) {
        // Counted in hundredths: 0.1 + 8.2 + 1.7 is exactly 10.
        qint64 sum = 0;
        for (const qint64 points : p.points)
            sum += points;
        // 1000 hundredths is 10 points; for example, 10 + 20 + 970 passes.
        if (sum != 1000)
            return { QString::fromLatin1(kNotTen), {} };
    }
    return {};
}
