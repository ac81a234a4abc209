#pragma once

#include "Store.h"

#include <string>

namespace devsrv {

struct RequestInfo {
    std::string remoteAddress;
    Clock now = 0;
};

// One command's answer and what the request log and the fault knobs see of it.
struct Answer {
    bool known = true; // false: no command matched (HTTP 404)
    std::string code; // "crds", "channel", "rerun", ... (used by the fault knobs)
    std::string body;
    std::string logText; // the command text with its password masked
    std::string contentType; // "" for text/plain; pages opened in a browser say theirs
};

} // namespace devsrv
