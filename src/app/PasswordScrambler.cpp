/*
 * Turns a password into digits and back: Encode writes each character's code plus kOffset in
 * decimal, then "-" and one length digit per character; Decode walks the length digits to cut the
 * numbers apart again and rejects anything that does not fit that form exactly.
 */
#include "PasswordScrambler.h"

namespace PasswordScrambler {

QString Encode(const QString &password)
{
    QString numbers;
    QString lengths;
    for (const QChar ch : password) {
        // Example: "A" is 65, plus 4217 gives "4282", four digits, so its length digit is 6 and
        // "A" encodes to "4282-6".
        const QString number = QString::number(ch.unicode() + kOffset);
        numbers += number;
        lengths += QString::number(number.size() + 2);
    }
    // Checked after the loop so that an empty password gives empty, not a lone "-".
    if (password.isEmpty())
        return {};
    return numbers + u'-' + lengths;
}

QString Decode(const QString &stored)
{
    const qsizetype dash = stored.indexOf(u'-');
    if (dash < 0)
        return {};
    const QStringView numbers = QStringView(stored).left(dash);
    const QStringView lengths = QStringView(stored).mid(dash + 1);

    QString password;
    qsizetype pos = 0;
    for (const QChar l : lengths) {
        if (!l.isDigit())
            return {};
        // The length digit minus 2 is the number's width; digits 0, 1 and 2 give no usable width
        // and reject the whole text.
        const int width = l.digitValue() - 2;
        if (width <= 0 || pos + width > numbers.size())
            return {};
        const QStringView digits = numbers.mid(pos, width);
        for (const QChar d : digits) {
            if (d < u'0' || d > u'9')
                return {};
        }
        const int code = digits.toInt() - kOffset;
        // Only codes that fit one UTF-16 unit are accepted.
        if (code < 0 || code > 0xFFFF)
            return {};
        password += QChar(char16_t(code));
        pos += width;
    }
    // Every number must be used up: a clear-text password that merely
    // contains a "-" is then left alone rather than turned into garbage.
    if (pos != numbers.size())
        return {};
    return password;
}

} // namespace PasswordScrambler
