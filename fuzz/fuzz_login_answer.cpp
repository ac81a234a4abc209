#include "protocol/LoginAnswer.h"
#include "tv/ChannelList.h"

#include <QString>

// Any text a server may send as the login answer, then a credits answer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = text.indexOf(u'\n');
    const LoginAnswer answer = LoginAnswer::parse(split < 0 ? QStringView(text) : QStringView(text).left(split));
    for (const char *network : {"velmar", "sindor_edu", "zelcom"}) {
        ChannelList list;
        ChannelList::Options options;
        options.network = QString::fromLatin1(network);
        options.showAdultChannels = size % 2;
        options.hasThumbnail = [](const QString &name) { return name.size() % 3 == 0; };
        list.build(answer, options);
        if (split >= 0)
            list.UpdateChannels(text.mid(split + 1));
        if (list.entries().size() > answer.channels.size() + 1)
            __builtin_trap(); // more entries than channels plus the catalogue entry
    }
    return 0;
}
