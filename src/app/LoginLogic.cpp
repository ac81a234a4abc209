/*
 * Pure functions behind the login window: branding by network display name and date, the
 * locked-network test, the eight-digit day-month-year date format in both directions, and the
 * hand-off text encoding. handOffEncode first reduces the text to one byte per character through
 * handOffCodes, then packs those bytes six bits at a time into the 64-symbol alphabet.
 */
#include "LoginLogic.h"

namespace LoginLogic {

Branding ChangeLogo(const QString &displayName, const QDate &today)
{
    Branding b;
    b.applicationTitle = QStringLiteral("Kestrel TV");
    b.iconFile = QStringLiteral("kestrelicon.ico");
    // Only this network gets seasonal logos, and the day ranges are inclusive: 25 December gives
    // Christmas and 2 January still gives New Year. An unknown name keeps Logo::Unchanged with the
    // default title and icon.
    if (displayName == u"Velmar") {
        b.logo = Logo::Default;
        b.labelsInFront = true;
        const int d = today.day();
        const int m = today.month();
        if (m == 12 && d == 1)
            b.logo = Logo::December1;
        else if (m == 12 && d == 22)
            b.logo = Logo::December22;
        else if (m == 12 && d >= 24 && d <= 26)
            b.logo = Logo::Christmas;
        else if ((m == 12 && d == 31) || (m == 1 && d <= 2))
            b.logo = Logo::NewYear;
    } else if (displayName == u"Omnira") {
        b.logo = Logo::Default;
        b.labelsInFront = true;
    } else if (displayName == u"Zelcom") {
        b.logo = Logo::Operator;
        b.applicationTitle = QStringLiteral("Zelcom Smart TV");
        b.iconFile = QStringLiteral("zelcomicon.ico");
    } else if (displayName == u"Dorvo ITV") {
        b.logo = Logo::Partner;
    }
    return b;
}

bool isLockedNetwork(const QString &displayName)
{
    return displayName == u"Zelcom" || displayName == u"Sindor_edu";
}

QString DataToStr(const QDate &date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QDate StrToData(const QString &eightDigits)
{
    if (eightDigits.size() != 8)
        return {};
    bool d = false, m = false, y = false;
    // QDate takes year, month, day, so the digits are read from the right: "25122026" gives year
    // 2026, month 12, day 25. An impossible date such as "31022026" parses but comes out as an
    // invalid QDate.
    const QDate date(eightDigits.mid(4, 4).toInt(&y), eightDigits.mid(2, 2).toInt(&m),
                     eightDigits.left(2).toInt(&d));
    return d && m && y ? date : QDate();
}

QString StrToData2(const QString &eightDigits)
{
    // No length check: a string of any other length is cut at the same positions.
    return eightDigits.left(2) + u'.' + eightDigits.mid(2, 2) + u'.' + eightDigits.mid(4);
}

QByteArray handOffCodes(const QString &text)
{
    QByteArray codes;
    codes.reserve(text.size());
    const QList<uint> points = text.toUcs4(); // a pair of surrogates is one character
    for (const uint point : points) {
        // Latin-1 characters pass through unchanged, so "é" stays the single byte 0xE9.
        if (point <= 0xFF) {
            codes += char(point);
            continue;
        }
        switch (point) {
        case 0x2018: // quotation marks that word processors put in
        case 0x2019:
        case 0x201A:
        case 0x201B:
        case 0x2032:
            codes += '\'';
            continue;
        case 0x201C:
        case 0x201D:
        case 0x201E:
        case 0x2033:
            codes += '"';
            continue;
        case 0x2010: // hyphens, dashes and the minus sign
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015:
        case 0x2212:
            codes += '-';
            continue;
        default:
            break;
        }
        // Example: U+2026 decomposes into three full stops and gives "..."; a letter with a
        // combining accent keeps only its base letter.
        const QString folded = QString::fromUcs4(reinterpret_cast<const char32_t *>(&point), 1)
                                   .normalized(QString::NormalizationForm_KD);
        QByteArray fold;
        bool fits = true;
        for (const uint part : folded.toUcs4()) {
            if (QChar::category(part) == QChar::Mark_NonSpacing
                || QChar::category(part) == QChar::Mark_SpacingCombining
                || QChar::category(part) == QChar::Mark_Enclosing)
                continue; // the accent of a letter
            if (part > 0xFF) {
                fits = false;
                break;
            }
            fold += char(part);
        }
        // One part above 0xFF rejects the whole character, and a decomposition made only of marks
        // leaves fold empty; both become a single "?".
        codes += fits && !fold.isEmpty() ? fold : QByteArray("?");
    }
    return codes;
}

QString handOffEncode(const QString &text)
{
    QString out;
    quint32 bits = 0;
    int pending = 0;
    for (const char code : handOffCodes(text)) {
        bits = (bits << 8) | quint8(code);
        pending += 8;
        while (pending >= 6) {
            pending -= 6;
            out += kHandOffAlphabet[(bits >> pending) & 0x3F];
        }
        // Keeping only the unread bits stops the accumulator from overflowing 32 bits on long
        // texts.
        bits &= (1u << pending) - 1;
    }
    // Trace for "A" (0x41, 01000001): the top six bits 010000 give index 16, "G", and two bits 01
    // remain; shifted left by four they give 010000 again, so "A" encodes as "GG".
    if (pending > 0)
        out += kHandOffAlphabet[(bits << (6 - pending)) & 0x3F];
    return out;
}

} // namespace LoginLogic
