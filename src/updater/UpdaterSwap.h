#pragma once

#include "SignedRelease.h"

#include <functional>
#include <string>

// The updater's steps, kept apart from its main() so they can be tested:
// reading "updater.ini", waiting for the client to end, and putting the new
// client in place of the old one.
namespace UpdaterSwap {

struct Instructions
{
    std::string newFile;
    std::string oldFile;
    int timerMs = 3000;
};

// Reads the "[General]" section's newfile, oldfile and timer (CRLF or LF lines).
// False when newfile or oldfile is missing or empty.
bool readInstructions(const std::string &iniText, Instructions &out);

// The setting "updatekey" in the text of "kestreltv.ini", or "" when it has
// none.
std::string updateKey(const std::string &iniText);

// Reads the signature file the client kept beside the new client: true when
// `publicKeyBase64` signed its version and hash together and the version is
// later than `runningVersion`. `release` then says what was signed.
bool checkRelease(const std::string &signatureText, const std::string &publicKeyBase64,
    const std::string &runningVersion, SignedRelease &release, std::string &error);

// Puts `newFile` in place of `oldFile`. The new bytes are copied next to the
// old file, flushed to disk, made executable with the old file's permissions
// and then renamed over it, so at every moment `oldFile` is either the whole
// old client or the whole new one. The bytes copied must have the SHA-256
// `sha256` (lowercase hex), the signed one: the file may have changed since
// the client checked it, and only the copy is what gets run. `newFile` is
// removed only after the swap. `chunk` (tests) is called after every block
// copied. On failure the old client stays, the temporary copy is removed and
// `error` says why.
bool swap(const std::string &newFile, const std::string &oldFile, const std::string &sha256,
    std::string &error, const std::function<void()> &chunk = {});

// True while a process runs the program `path` (read from /proc/*/exe).
bool isRunning(const std::string &path);

// Waits `timerMs`, then until no process runs `path`, at most `limitMs` in all.
// False when it still runs at the limit.
bool waitForEnd(const std::string &path, int timerMs, int limitMs);

} // namespace UpdaterSwap
