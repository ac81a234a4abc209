#pragma once

#include <optional>
#include <string>

namespace devsrv {

// A whole file's bytes, or nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::string &path);

} // namespace devsrv
