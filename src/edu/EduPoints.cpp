#include "EduPoints.h"

namespace {
// Far beyond any test and far from overflowing a sum of thousands of questions.
constexpr qint64 kMaxWhole = 1000000000;
} // namespace

std::optional<qint64> EduPoints::parse(QStringView text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 whole = 0;
    qint64 fraction = 0;
    int decimals = 0;
    bool separator = false;
    bool digits = false;
    for (const QChar c : text) {
        if (c == u'.' || c == u',') {
            if (separator)
                return std::nullopt;
            separator = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits = true;
        const int digit = c.unicode() - u'0';
        if (!separator) {
            whole = whole * 10 + digit;
            if (whole > kMaxWhole)
                return std::nullopt;
        } else {
            // Hundredths are the unit: "2.50" is fine, "2.505" cannot be counted exactly.
            if (++decimals > 2)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        }
    }
    if (!digits)
        return std::nullopt;
    if (decimals == 1)
        fraction *= 10;
    const qint64 value = whole * 100 + fraction;
    return negative ? -value : value;
}

QString EduPoints::format(qint64 hundredths)
{
    const bool negative = hundredths < 0;
    const qint64 magnitude = negative ? -hundredths : hundredths;
    QString text = QString::number(magnitude / 100);
    const qint64 fraction = magnitude % 100;
    if (fraction != 0) {
        text += u'.';
        text += QString::number(fraction / 10);
        if (fraction % 10 != 0)
            text += QString::number(fraction % 10);
    }
    return negative ? u'-' + text : text;
}

QString EduPoints::display(qint64 hundredths, const QLocale &locale)
{
    // Through the locale's own formatting of the exact decimal text, so the
    // value shown is the value counted.
    const QString exact = format(hundredths);
    const int dot = exact.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : exact.size() - dot - 1;
    return locale.toString(double(hundredths) / 100.0, 'f', decimals);
}
