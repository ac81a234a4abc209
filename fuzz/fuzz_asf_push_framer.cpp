#include "golive/AsfPushFramer.h"

#include <QByteArray>

// Whatever bytes a muxer might hand over, cut into pieces of the sizes the
// input's first byte chooses: frames come out whole and in order, or the
// framer refuses with a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = size_t(data[0]) + 1;
    AsfPushFramer framer;
    bool ok = true;
    for (size_t at = 1; at < size && ok; at += piece)
        ok = framer.append(reinterpret_cast<const char *>(data + at), std::min(piece, size - at));
    if (!ok && framer.error().isEmpty())
        __builtin_trap();
    QByteArray frame;
    bool first = true;
    while (framer.takeFrame(&frame)) {
        if (frame.size() < 4 || frame[0] != '$')
            __builtin_trap();
        const int length = uint8_t(frame[2]) | uint8_t(frame[3]) << 8;
        if (length != frame.size() - 4 || (first && frame[1] != 'H') || (!first && frame[1] != 'D'))
            __builtin_trap();
        if (!first && length > int(framer.packetSize()))
            __builtin_trap();
        first = false;
    }
    return 0;
}
