#pragma once

#include <string>

namespace devsrv {

// The Go Live web player page "/NETWORK.html?USER": who broadcasts, whether
// the broadcast is on now, and the address a Windows Media player opens.
// Everything taken from the request is escaped.
std::string goLivePlayerPage(const std::string &user, bool live, const std::string &watchAddress);
// The Go Live information page ("/go-live.php", "/ro/go-live.php").
std::string goLiveInfoPage(bool romanian);

} // namespace devsrv
