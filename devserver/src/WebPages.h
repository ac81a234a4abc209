#pragma once

#include <map>
#include <string>
#include <vector>

// The few web pages the client shows in its browser panel.
namespace devsrv {

std::string htmlEscape(const std::string &text);
std::string urlEncode(const std::string &text);

// The blank page that ends an advertisement ("/ktvads/empty.htm").
std::string emptyAdPage();
// The sponsor page "adrq" points at.
std::string sponsorPage();
// The sponsor's own page, which the sponsor page's link opens in a new window.
std::string sponsorOfferPage();
// The now-on page on the picture port: one preview picture per channel,
// `perRow` to a row, fitted to `width` pixels.
std::string nowOnPage(const std::vector<std::string> &channels, int width, int perRow);
// The programme guide for one channel, day ("MMDD") and hour ("HH").
std::string guidePage(const std::string &channel, const std::string &day, const std::string &hour);

} // namespace devsrv
