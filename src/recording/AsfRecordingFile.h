#pragma once

#include "AsfHeader.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <sys/types.h>

// The ASF file a recording writes. It starts with the source's header marked
// as a broadcast of unknown length, so a file cut short by a crash plays up
// to its last whole packet; finish() writes the real size, packet count and
// durations. Every packet goes to the kernel as it arrives and the file is
// synced every few seconds. While a file is being written its path is listed
// in a journal, so the next start can repair a file whose program was killed.
class AsfRecordingFile {
public:
    // The write call, replaceable so a test can run out of disk space.
    using WriteFunction = std::function<ssize_t(int fd, const void *data, size_t length)>;

    explicit AsfRecordingFile(QString journalPath = {}, WriteFunction write = {});
    ~AsfRecordingFile();
    AsfRecordingFile(const AsfRecordingFile &) = delete;
    AsfRecordingFile &operator=(const AsfRecordingFile &) = delete;

    // Creates (or empties) the file. False with errno in *code.
    bool open(const QString &path, int *code);
    bool isOpen() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }

    // Writes the placeholder header. False with errno in *code.
    bool begin(const AsfHeader &header, int *code);
    // Empties a file that got no packet yet and writes another header in it.
    bool beginAgain(const AsfHeader &header, int *code);

    enum class Result { Written, DiskFull, Failed };
    // Appends one data packet (shorter packets are padded with zeros to the packet size).
    Result append(const uint8_t *packet, size_t length);
    int lastError() const { return m_lastError; }
    uint64_t packets() const { return m_packets; }
    // The end of the last packet's send time so far, in ms.
    uint32_t endSendMs() const { return m_endSend; }
    // The send time span written so far, in ms.
    uint32_t spanMs() const { return m_endSend > m_firstSend ? m_endSend - m_firstSend : 0; }

    // Drops a packet written in part, writes the final header, syncs and closes.
    // A file that never got its header is left empty. False with errno in *code.
    bool finish(int *code = nullptr);
    // Closes and removes the file (one that holds nothing worth keeping).
    void discard();

    // Repairs a file cut short: whole packets only, the header's counts and durations set.
    static bool repair(const QString &path, QString *error = nullptr);
    // Repairs every file the journal lists inside `folder` (the recording
    // folder) and empties the journal; answers the files repaired. Files left
    // as they are get a line "path: why" in *refused.
    static QStringList repairPending(
        const QString &journalPath, const QString &folder, QStringList *refused = nullptr);

private:
    bool writeAll(const void *data, size_t length);
    void journal(bool add);

    QString m_journal;
    WriteFunction m_write;
    QString m_path;
    int m_fd = -1;
    std::optional<AsfHeader> m_header;
    uint64_t m_packets = 0;
    uint32_t m_firstSend = 0;
    uint32_t m_endSend = 0;
    int m_lastError = 0;
    bool m_full = false;
    std::chrono::steady_clock::time_point m_lastSync;
};
