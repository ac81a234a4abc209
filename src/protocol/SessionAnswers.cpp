/*
 * Parses the plain-text answers of three session commands into structures. Two helpers cut
 * comma-separated name lists and "|"-ended fields, and the field helper advances a read position
 * shared across calls. Parsing never fails: missing separators give empty fields or lists, and
 * counts that do not parse fall back to zero.
 */
#include "SessionAnswers.h"

namespace {

// Names separated by ","; a last entry that is empty is dropped.
QStringList splitNames(QStringView text)
{
    QStringList names;
    for (const QStringView name : text.split(u','))
        names.append(name.toString());
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

// Reads the text up to the next "|" from `at`; a missing "|" leaves the field empty.
QString takeField(QStringView text, qsizetype &at)
{
    const qsizetype bar = text.indexOf(u'|', at);
    if (bar < 0) {
        at = text.size();
        return {};
    }
    const QString field = text.mid(at, bar - at).toString();
    at = bar + 1;
    return field;
}

} // namespace

ProviderAnswer ProviderAnswer::parse(QStringView answer)
{
    ProviderAnswer result;
    // Without "_" the whole answer is the caller address and there are no providers.
    const qsizetype underscore = answer.indexOf(u'_');
    result.callerAddress = (underscore < 0 ? answer : answer.left(underscore)).toString();
    if (underscore < 0)
        return result;
    bool ok = false;
    // The two characters after "_" give N; e.g. "x_03" gives 3, while a non-number or a negative
    // value becomes 0.
    result.announced = answer.mid(underscore + 1, 2).toInt(&ok);
    if (!ok || result.announced < 0)
        result.announced = 0;
    // Entries begin right after the two digits.
    qsizetype at = underscore + 3;
    // At most kMaxProviders entries are read, and reading stops once the text ends. An entry cut
    // short gets empty fields, because takeField moves the position to the end when no "|" is
    // left.
    const int count = qMin(result.announced, kMaxProviders);
    for (int i = 0; i < count && at < answer.size(); ++i) {
        at += 2; // two characters of each entry carry nothing the client uses
        Provider provider;
        provider.name = takeField(answer, at);
        provider.prefixes = takeField(answer, at);
        provider.hint = takeField(answer, at);
        result.providers.append(provider);
    }
    return result;
}

CreditsAnswer CreditsAnswer::parse(const QString &answer)
{
    CreditsAnswer result;
    const qsizetype comma = answer.indexOf(u',');
    if (comma < 0) {
        result.balance = answer;
        return result;
    }
    result.balance = answer.left(comma);
    result.hasChannelList = true;
    result.channelList = answer.mid(comma + 1);
    return result;
}

DefinitionLists DefinitionLists::parse(QStringView answer)
{
    DefinitionLists lists;
    const qsizetype first = answer.indexOf(u'|');
    const qsizetype second = first < 0 ? -1 : answer.indexOf(u'|', first + 1);
    lists.low = splitNames(first < 0 ? answer : answer.left(first));
    if (first >= 0)
        lists.standard = splitNames(second < 0 ? answer.mid(first + 1) : answer.mid(first + 1, second - first - 1));
    if (second >= 0)
        lists.high = splitNames(answer.mid(second + 1));
    return lists;
}
