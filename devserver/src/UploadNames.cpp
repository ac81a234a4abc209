#include "UploadNames.h"

namespace devsrv {

// Rejects names by length and leading dot first, then checks every byte for separators and control
// characters.
bool isPlainFileName(const std::string &name)
{
    if (name.empty() || name.size() > 200 || name[0] == '.')
        return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

} // namespace devsrv
