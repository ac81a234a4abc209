#include "ProviderRecommend.h"

namespace ProviderRecommend {

namespace {
constexpr int kEnoughCharacters = 5;

// Length of the longest leading part of `address` found anywhere in `prefixes`.
// A part that occurs makes every shorter part occur too, so growing stops at the first miss.
qsizetype sharedLength(const QString &address, const QString &prefixes)
{
    qsizetype length = 0;
    while (length < address.size() && prefixes.contains(QStringView(address).left(length + 1)))
        ++length;
    return length;
}
} // namespace

QString recommend(const QString &serverBaseAddress, const ProviderAnswer &answer)
{
    if (serverBaseAddress == u"http://127.0.0.1")
        return {};
    // An address is a few dozen characters at most; a longer text is no address.
    const QString address = answer.callerAddress.left(64);
    qsizetype best = 0;
    QString bestName;
    for (const ProviderAnswer::Provider &provider : answer.providers) {
        const qsizetype length = sharedLength(address, provider.prefixes);
        if (length > best) { // the first one wins a tie
            best = length;
            bestName = provider.name;
        }
    }
    return best >= kEnoughCharacters ? bestName : kRandom;
}

} // namespace ProviderRecommend
