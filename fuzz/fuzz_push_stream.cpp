// The demo network's publishing point reads what an encoder pushes: the
// push framing, the ASF header inside $H/$C and the data packets inside $D,
// which it re-pads, scans for key frames and trims for a joining viewer.
#include "stream/AsfClip.h"
#include "stream/PushFeed.h"
#include "stream/PushFraming.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    devstream::PushFraming framing;
    devstream::PushFeed feed;
    // Fed in two pieces, as network reads split a body anywhere.
    const size_t half = size / 2;
    framing.feed(data, half);
    framing.feed(data + half, size - half);
    while (auto chunk = framing.next()) {
        if (chunk->type == 'H' || chunk->type == 'C') {
            feed.begin(chunk->payload, nullptr);
        } else if (chunk->type == 'D' && feed.packet(chunk->payload.data(), chunk->payload.size())) {
            if (auto join = feed.join()) {
                auto clip = devstream::AsfClip::fromHeader(join->header, nullptr);
                std::vector<uint8_t> packet = chunk->payload;
                packet.resize(clip ? clip->packetSize() : packet.size(), 0);
                if (clip)
                    clip->startAtKeyFrame(packet.data(), packet.size());
            }
        }
    }
    return 0;
}
