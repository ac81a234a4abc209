/*
 * Turns the plain-text answers of the subscription commands into values. No parse reports an
 * error: when the text runs out, fields stay empty and lists come out short.
 * SubscriptionSetup::parse cuts the "subs" answer at "^" and hands each package record to
 * SubscriptionPackage::parse, which cuts it at "|".
 */
#include "SubscriptionAnswers.h"

namespace {
// A count the server announces; a count that is not a number announces nothing.
int countOf(const QString &field)
{
    bool ok = false;
    const int n = field.trimmed().toInt(&ok);
    // " 3 " gives 3, while "-2", "0" and "x" all give 0, so the loops that use the count read no
    // entries.
    return ok && n > 0 ? n : 0;
}
} // namespace

SubscriptionPackage SubscriptionPackage::parse(const QString &record)
{
    SubscriptionPackage p;
    QString *const fields[]
        = { &p.name, &p.channels, &p.credits, &p.disc1, &p.disc2, &p.disc3, &p.disc4, &p.disc5 };
    qsizetype from = 0;
    for (QString *field : fields) {
        // Example: "a|b|rest" fills name and channels, skips the other six, and leaves "rest" as
        // the reference.
        const qsizetype bar = record.indexOf(u'|', from);
        if (bar < 0)
            continue;
        *field = record.mid(from, bar - from);
        from = bar + 1;
    }
    p.reference = record.mid(from);
    return p;
}

SubscriptionSetup SubscriptionSetup::parse(const QString &answer)
{
    SubscriptionSetup setup;
    if (answer.isEmpty() || answer == u"incorrect username...")
        return setup;
    setup.accountFound = true;
    // Each field ends with "^"; a last field without one still counts.
    QStringList fields = answer.split(u'^');
    // Example: "12^2^a^b^1^P^" splits into seven parts with an empty last one. Once that part is
    // dropped, the result is balance "12", subscriptions a and b, and one package P.
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast();
    qsizetype at = 0;
    // Past the end next() gives an empty string, so a missing count reads as 0.
    auto next = [&]() -> QString { return at < fields.size() ? fields.at(at++) : QString(); };
    setup.balance = next();
    // A count larger than what follows takes what there is.
    const int subscriptions = countOf(next());
    for (int i = 0; i < subscriptions && at < fields.size(); ++i)
        setup.subscriptions.append(next());
    const int packages = countOf(next());
    for (int i = 0; i < packages && at < fields.size(); ++i)
        setup.packages.append(SubscriptionPackage::parse(next()));
    return setup;
}

QVector<PaymentOption> PaymentOptions::parse(const QString &answer)
{
    QVector<PaymentOption> options;
    // Entries end with "|"; text after the last one is not an entry.
    const QStringList entries = answer.split(u'|');
    // Example: "A^5|B^10^X|" gives A with credits 5 and no code, and B with credits 10 and code X.
    // The empty text after the last bar is skipped.
    for (qsizetype i = 0; i + 1 < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const qsizetype first = entry.indexOf(u'^');
        PaymentOption option;
        if (first < 0) {
            option.name = entry;
        } else {
            option.name = entry.left(first);
            const qsizetype second = entry.indexOf(u'^', first + 1);
            option.credits = second < 0 ? entry.mid(first + 1) : entry.mid(first + 1, second - first - 1);
            if (second >= 0)
                option.code = entry.mid(second + 1);
        }
        options.append(option);
    }
    return options;
}

std::optional<int> PackageAllowance::parse(const QString &answer)
{
    bool ok = false;
    const int n = answer.trimmed().toInt(&ok);
    // An allowance of zero is kept; only non-numbers and negatives give nothing.
    if (!ok || n < 0)
        return std::nullopt;
    return n;
}

QStringList CentreChannels::parse(const QString &answer)
{
    QStringList names;
    for (QString line : answer.split(u'\n')) {
        // Lines ending in CRLF lose the "\r", and blank lines are dropped.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            names.append(line);
    }
    return names;
}
