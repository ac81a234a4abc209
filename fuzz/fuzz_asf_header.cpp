#include "recording/AsfHeader.h"

#include <QString>

#include <vector>

// Any bytes a source may send as its ASF header (or a killed recording may
// have left on disk), followed by one data packet.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    size_t length = size >= 30 ? AsfHeader::headerLength(data) : 0;
    if (length == 0 || length > size)
        length = size; // the whole input as a header
    // A vector of exactly the header's size, so a read past it is caught.
    const std::vector<uint8_t> bytes(data, data + length);
    const std::vector<uint8_t> packet(data + length, data + size);
    AsfHeader::packetTimes(packet.data(), packet.size());

    QString error;
    AsfHeader::Fault fault = AsfHeader::Fault::NotAsf;
    const std::optional<AsfHeader> header = AsfHeader::parse(bytes, &error, &fault);
    if (!header) {
        if (error.isEmpty())
            __builtin_trap(); // every refusal says why
        return 0;
    }
    if (header->packetSize() < 32 || header->packetSize() > AsfHeader::kMaxPacketSize)
        __builtin_trap();
    for (const QString &name : AsfHeader::copiedAttributes())
        header->attribute(name);
    // The headers a recording writes are read back by the repair at start.
    const std::vector<uint8_t> placeholder = header->placeholder();
    const std::optional<AsfHeader> reread = AsfHeader::parse(placeholder);
    if (!reread || !reread->broadcast() || reread->packetSize() != header->packetSize())
        __builtin_trap();
    const std::optional<AsfHeader> finished = AsfHeader::parse(header->finished(size, 1000, uint32_t(size) * 7));
    if (!finished || finished->broadcast() || finished->declaredPackets() != size)
        __builtin_trap();
    return 0;
}
