#pragma once

#include <QByteArray>
#include <QList>

// Builds a small live ASF stream by the format's layout: a Header Object
// holding a File Properties Object, the Data Object's first 50 bytes, and
// fixed-size data packets whose padding length field has the given type.
namespace AsfStreamMaker {

inline void le(QByteArray &out, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out.append(char(value >> (8 * i) & 0xFF));
}

inline QByteArray header(quint32 packetSize)
{
    static const unsigned char headerGuid[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    static const unsigned char fileGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                               0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    static const unsigned char dataGuid[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    QByteArray file(reinterpret_cast<const char *>(fileGuid), 16);
    le(file, 104, 8);
    file.append(QByteArray(16 + 8 * 6, '\0')); // file id, sizes, times, preroll
    le(file, 1, 4);                            // flags: broadcast
    le(file, packetSize, 4);                   // min packet size
    le(file, packetSize, 4);                   // max packet size
    le(file, 0, 4);                            // max bit rate
    QByteArray out(reinterpret_cast<const char *>(headerGuid), 16);
    le(out, 30 + file.size(), 8);
    le(out, 1, 4);
    out.append(char(1)).append(char(2));
    out.append(file);
    out.append(reinterpret_cast<const char *>(dataGuid), 16);
    le(out, 50, 8);
    out.append(QByteArray(16, '\x11'));
    le(out, 0, 8);
    out.append(char(1)).append(char(1));
    return out;
}

// A packet of `packetSize` bytes: error correction, the flags, the length
// fields the flags ask for, send time and duration, `payload`, then zeros.
// `paddingType`, `lengthType` and `sequenceType` are the 2-bit length types.
inline QByteArray packet(quint32 packetSize, const QByteArray &payload, int paddingType, int lengthType = 0,
                         int sequenceType = 0)
{
    auto size = [](int type) { return type == 3 ? 4 : type; };
    QByteArray out;
    out.append(char(0x82)).append(char(0)).append(char(0));
    out.append(char(lengthType << 5 | paddingType << 3 | sequenceType << 1));
    out.append(char(0x5D));
    const int head = 5 + size(lengthType) + size(sequenceType) + size(paddingType) + 6;
    const int padding = int(packetSize) - head - int(payload.size());
    le(out, packetSize, size(lengthType));
    le(out, 7, size(sequenceType));
    le(out, quint64(paddingType ? padding : 0), size(paddingType));
    le(out, 1234, 4);
    le(out, 40, 2);
    out.append(payload);
    out.append(QByteArray(padding, '\0'));
    return out;
}

} // namespace AsfStreamMaker
