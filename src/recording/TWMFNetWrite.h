#pragma once

#include "AsfHeader.h"
#include "AsfRecordingFile.h"
#include "StreamWriter.h"

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

struct AVIOContext;

// The stream writer on libavformat's transports (mmsh, http, file): it reads
// the source's ASF header and fixed-size data packets and writes them to the
// file unchanged, so every stream, attribute and script command of the source
// reaches the file byte for byte. Reading is not paced: packets are written
// as fast as the source sends them.
class TWMFNetWrite final : public StreamWriter {
public:
    // `journalPath` lists files being written (see AsfRecordingFile); `timeoutMs`
    // bounds every network read.
    explicit TWMFNetWrite(QString journalPath, int timeoutMs = 15000);
    ~TWMFNetWrite() override;

    int32_t Init() override;
    int32_t Configure(const QString &address, const QString &outputFile) override;
    int32_t WritetoNet() override;
    void Cancel() override { m_stop = true; }
    int32_t CloseAll() override;
    uint64_t samples() const override { return m_samples.load(); }
    uint64_t bytesWritten() const override { return m_bytes.load(); }

    // The address libavformat opens: "mms://" becomes "mmsh://".
    static QString transportAddress(const QString &address);
    // The file a recording goes on in when its source comes back with other
    // streams: "News.asf" -> "News (2).asf" for the first, and so on.
    static QString continuationName(const QString &path, int number);

private:
    void pump();
    void endOfSource(const QString &line);
    // Finishes the file being written; answers the failure as an HRESULT, or 0.
    int32_t finishFile();
    // Opens the source and reads its header. 0, or the failure's code; the
    // failure's log line only when `logFailures`.
    int32_t openSource(std::optional<AsfHeader> *header, bool logFailures);
    // After a live source broke: opens it again until it answers or Stop.
    // False when the recording cannot go on.
    bool reconnect();
    // Goes on with the source that came back with `header`.
    bool carryOn(const AsfHeader &header, int attempt);
    // The first packet after a reconnection with the same streams decides
    // whether the file goes on. False when the recording cannot go on.
    bool goOn(const uint8_t *packet, size_t length);
    // Finishes the file and goes on in the next continuation file.
    bool nextFile(const AsfHeader &header, const QString &why);
    bool readFully(uint8_t *out, size_t length, int *code);
    void log(const QString &line);
    // The result of an open or header read that failed with libavformat's `code`.
    int32_t openFailure(int code);
    static int interrupted(void *self);
    // Starts the time-out of one open or read.
    void arm();

    static constexpr int kReconnectPauseMs = 1000;
    // Send times may step back a little between packets of a live stream.
    static constexpr uint32_t kTimeSlackMs = 1000;

    QString m_journal;
    int m_timeoutMs;
    QString m_outputFile;
    QByteArray m_url;
    int m_continuations = 0;
    QString m_reconnected; // the start of the next reconnection's log line
    bool m_checkFirstPacket = false;
    bool m_initialised = false;
    int32_t m_hrAsync = 0;
    AVIOContext *m_reader = nullptr;
    std::unique_ptr<AsfRecordingFile> m_file;
    int m_fileError = 0;
    bool m_network = false;
    std::optional<AsfHeader> m_header;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    // The transports do not all take the time-out options (mmsh hands none to
    // its HTTP connection): the interrupt callback ends a wait past this
    // steady-clock time (ms) too.
    std::atomic<int64_t> m_deadline { 0 };
    std::atomic<bool> m_timedOut { false };
    std::atomic<bool> m_eof { false };
    std::atomic<uint64_t> m_samples { 0 };
    std::atomic<uint64_t> m_bytes { 0 };
};
