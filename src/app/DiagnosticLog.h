#pragma once

#include <QString>

// The diagnostic log asked for with "--log FILE": one timestamped line per
// event (command sent and answered, play request, first frame, recording
// start/stop, remote request). Passwords never reach it: callers pass masked
// text. Safe to call from any thread; does nothing until opened.
namespace DiagnosticLog {

bool open(const QString &path, QString *error = nullptr);
void close();
bool isOpen();
void write(const QString &category, const QString &text);

} // namespace DiagnosticLog
