#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Outside programs the devserver runs beside itself (the SIP side, the FTP
// server): found on PATH, started with their output in a log file, stopped
// by process id.
namespace devsrv {

// The full path of an installed program, "" when missing. The sbin folders
// are searched too: servers live there.
std::string findProgram(const std::string &name);

// Starts `argv` (argv[0] a full path) with its output in `logPath` and the
// extra `environment` entries ("NAME=value"). The child leaves the
// devserver's blocked signals behind and gets SIGTERM when the thread that
// started it ends, so it never outlives a devserver that was killed.
pid_t spawnProgram(const std::vector<std::string> &argv, const std::string &logPath,
    const std::vector<std::string> &environment = {});

// True (and the child reaped) once `pid` has ended.
bool childExited(pid_t pid);

// SIGTERM, then SIGKILL after two seconds; `pid` becomes -1.
void stopChild(pid_t &pid);

// Removes a program's run folder (configurations, logs) and clears `dir`,
// unless the environment variable `keepVariable` is set, which keeps the
// folder for a look afterwards.
void removeRunFolder(std::string &dir, const char *keepVariable);

// The last `limit` bytes of a log file.
std::string logTail(const std::string &path, std::size_t limit = 2000);

} // namespace devsrv
