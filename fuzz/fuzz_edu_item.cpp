#include "edu/EduItem.h"

#include <QByteArray>

// Any bytes an entry's folder on the server may hold as its test file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto item = EduItem::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!item)
        return 0;
    if (item->entries.size() > EduItem::kMaxCount)
        __builtin_trap();
    // What was read is written and read back the same.
    const QByteArray bytes = item->toBytes();
    const auto again = EduItem::fromBytes(bytes);
    if (!again || again->toBytes() != bytes)
        __builtin_trap();
    for (const EduEntry &entry : item->entries) {
        if (EduItem::decodeText(EduItem::encodeText(entry.text)) != entry.text)
            __builtin_trap();
        if (entry.rightAnswer < -1 || entry.rightAnswer > 3)
            __builtin_trap();
    }
    return 0;
}
