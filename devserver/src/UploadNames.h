#pragma once

#include <string>

namespace devsrv {

// A name a client gives to something the server keeps as a file (an ad's
// title, a picture, a clip): one plain name inside its folder. False for ""
// and for names holding "/", "\" or a control character, or beginning with
// "." (".", "..", and the FTP server's half-sent ".NAME.part" files).
bool isPlainFileName(const std::string &name);

} // namespace devsrv
