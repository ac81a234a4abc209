#pragma once

#include "DevServer.h"

#include <string>
#include <vector>

namespace devsrv {

struct ParsedOptions {
    DevServerOptions server;
    bool help = false;
    std::string error; // non-empty: the command line was refused
};

ParsedOptions parseOptions(const std::vector<std::string> &args);
std::string usage();
// $XDG_STATE_HOME/kestrel-devserver, or ~/.local/state/kestrel-devserver.
std::string defaultStateDir();

} // namespace devsrv
