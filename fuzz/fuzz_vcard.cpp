#include "phone/VCardReader.h"

#include <QByteArray>

// Any bytes a user may pick as a contacts file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const VCardReader::Result result
        = VCardReader::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (result.problem != VCardReader::Problem::None && !result.contacts.isEmpty())
        __builtin_trap(); // a refused file must import nothing
    for (const VCardReader::Contact &contact : result.contacts) {
        if (contact.name.isEmpty())
            __builtin_trap(); // nameless cards are counted, not returned
    }
    return 0;
}
