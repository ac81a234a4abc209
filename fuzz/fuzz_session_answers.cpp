/*
 * Hands the same text to the provider, credits and definition-list parsers. It traps when more
 * providers than the cap are kept, and when a credits answer with a channel list is not split into
 * a balance, one separator character and the list.
 */
#include "protocol/ProviderRecommend.h"
#include "protocol/SessionAnswers.h"

#include <QString>

// Any text a server may send to "ispq", "crds" or "gspd".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const ProviderAnswer providers = ProviderAnswer::parse(text);
    if (providers.providers.size() > ProviderAnswer::kMaxProviders)
        __builtin_trap();
    ProviderRecommend::recommend(QStringLiteral("http://velmar.kestreltv.example"), providers);
    const CreditsAnswer credits = CreditsAnswer::parse(text);
    // With a balance of 2 characters and a list of 3, the text must be 6 characters long.
    if (credits.hasChannelList && credits.balance.size() + credits.channelList.size() + 1 != text.size())
        __builtin_trap();
    DefinitionLists::parse(text);
    return 0;
}
