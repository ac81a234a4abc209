/*
 * Builds the Go Live HTML pages as plain strings. The player page escapes the broadcaster's name
 * and the watch address before using them. It then shows one of three states: no broadcaster
 * named, live with an embedded Windows Media player and a link, or not broadcasting. The
 * information page is fixed text, in Romanian or English.
 */
#include "GoLivePages.h"

#include "WebPages.h"

namespace devsrv {

std::string goLivePlayerPage(const std::string &user, bool live, const std::string &watchAddress)
{
    // Each value is escaped once and reused in the title, the broadcaster paragraph, the embed's
    // src and the link's href.
    const std::string who = htmlEscape(user);
    const std::string address = htmlEscape(watchAddress);
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Kestrel TV Go Live - "
        + who + "</title></head>\n<body>\n<h1>Kestrel TV Go Live</h1>\n<p id=\"broadcaster\">" + who
        + "</p>\n";
    // The empty name is checked first, so `live` is ignored when no broadcaster was named.
    if (user.empty())
        html += "<p id=\"state\">No broadcaster was named.</p>\n";
    else if (live)
        html += "<p id=\"state\">Live now.</p>\n<embed id=\"player\" type=\"video/x-ms-asf\" src=\"" + address
            + "\" width=\"640\" height=\"480\">\n<p><a id=\"watch\" href=\"" + address
            + "\">Open in your media player</a></p>\n";
    else
        html += "<p id=\"state\">Not broadcasting at the moment.</p>\n";
    return html + "</body></html>\n";
}

std::string goLiveInfoPage(bool romanian)
{
    if (romanian)
        return "<!DOCTYPE html>\n<html lang=\"ro\"><head><meta charset=\"utf-8\"><title>Kestrel TV Go "
               "Live</title>"
               "</head>\n<body><h1>Go Live</h1><p>Transmite in direct de la camera ta. Abonatii pot "
               "transmite "
               "oricat; oricine poate incerca Go Live! Free timp de cinci minute.</p></body></html>\n";
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Kestrel TV Go "
           "Live</title>"
           "</head>\n<body><h1>Go Live</h1><p>Broadcast live from your camera. Subscribers broadcast as long "
           "as "
           "they like; everyone can try Go Live! Free for five minutes.</p></body></html>\n";
}

} // namespace devsrv
