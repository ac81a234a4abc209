#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The network stream writer: copies a Windows Media stream (an mms://,
// mmsh://, http:// address or a file) into an ASF file without decoding it.
// The operations run in this order: Init, Configure, WritetoNet; destroying
// the writer closes everything and finalises the file. Result codes are 0 for
// success; a failure also appears as one line through onLog.
class StreamWriter {
public:
    virtual ~StreamWriter() = default;

    // Results the recording page tells apart from the transport's own codes
    // (system errors in the "win32" facility, as the writer log shows them).
    // The stream's packets cannot be recorded (no fixed size, or too large).
    static constexpr int32_t kUnsupportedPackets = int32_t(0x8007000D);
    // The source did not answer within the writer's time-out.
    static constexpr int32_t kSourceTimedOut = int32_t(0x80072EE2);
    // Cancel() ended the open.
    static constexpr int32_t kCancelled = int32_t(0x800704C7);

    virtual int32_t Init() = 0;
    // Opens `outputFile`, opens the source at `address` (blocking until the
    // source answers or its time-out ends) and takes over its header. May run
    // on a thread other than the one that made the writer.
    virtual int32_t Configure(const QString &address, const QString &outputFile) = 0;
    // Ends an open in progress (Configure answers kCancelled) and any read;
    // safe to call from any thread while Configure runs. CloseAll still follows.
    virtual void Cancel() = 0;
    // Starts copying packets on a thread of the writer.
    virtual int32_t WritetoNet() = 0;
    // Stops reading and finalises the file; safe to call again and in any state.
    virtual int32_t CloseAll() = 0;
    // Data packets written so far.
    virtual uint64_t samples() const = 0;
    // Bytes of data packets written so far, over every file of the recording.
    virtual uint64_t bytesWritten() const = 0;

    // Called on the writer's thread: keep them short and hand over to the GUI thread.
    std::function<void(const QString &line)> onLog; // one line of the writer log
    std::function<void()> onSample; // a packet was written
    std::function<void()> onDiskFull; // writing stopped: the disk is full
};
