/*
 * Copies the whole file through its stream buffer in binary mode, without newline translation;
 * nothing when the file cannot be opened.
 */
#include "FileBytes.h"

#include <fstream>
#include <sstream>

namespace devsrv {

std::optional<std::string> readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace devsrv
