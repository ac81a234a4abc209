#pragma once

#include <QString>

#include <cstdint>

// The figures shown beside the recording status while a recording runs:
// the time since its first packet and the bytes it wrote, as
// "H:MM:SS, 12.3 MB" (sizes in decimal megabytes, gigabytes from 1000 MB).
namespace RecordingProgress {
QString text(int64_t elapsedSeconds, uint64_t bytes);
} // namespace RecordingProgress
