#include "updater/SignedRelease.h"

#include <string>

// Any bytes the update server may send as a signature file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    SignedRelease release;
    if (!SignedRelease::parse(text, release))
        return 0;
    // What was accepted reads back the same from the file the client keeps.
    SignedRelease again;
    if (!SignedRelease::parse(release.text(), again) || again.version != release.version
        || again.sha256 != release.sha256 || again.signature != release.signature)
        __builtin_trap();
    if (SignedRelease::isNewer(release.version, release.version))
        __builtin_trap(); // no version is newer than itself
    release.statement();
    return 0;
}
