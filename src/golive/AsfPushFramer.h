#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <deque>

// Cuts the ASF stream a muxer writes (Header Object, the Data Object's first
// 50 bytes, then data packets of the File Properties' packet size) into the
// frames a publishing point takes on an HTTP push: "$H" with the whole header,
// then one "$D" per packet with its padding stripped (the receiver pads it
// again). Each frame is '$', the type letter and the little-endian length of
// what follows.
class AsfPushFramer
{
public:
    static constexpr int kMaxHeaderSize = 65535; // a frame's length field is 16 bits
    static constexpr int kDataObjectHead = 50;

    // Adds muxer output. False (and stays false) once the stream cannot be read
    // as ASF; error() says why.
    bool append(const char *data, size_t size);
    // The next complete frame, in stream order.
    bool takeFrame(QByteArray *frame);
    // "$H" with the header, once it is known (sent again after a reconnection).
    QByteArray headerFrame() const;
    bool headerKnown() const { return !m_header.isEmpty(); }
    uint32_t packetSize() const { return m_packetSize; }
    QString error() const { return m_error; }

    static QByteArray frame(char type, const QByteArray &payload);
    // "$E" with reason 0: the broadcast ended.
    static QByteArray endFrame();
    // The padding length a data packet declares, or -1 when its parsing
    // information cannot be read.
    static int paddingLength(const QByteArray &packet);

private:
    bool fail(const QString &why);
    void cut();

    QByteArray m_pending;
    QByteArray m_header;
    uint32_t m_packetSize = 0;
    std::deque<QByteArray> m_frames;
    QString m_error;
};
