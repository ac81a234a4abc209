/*
 * Builds the HTML pages for the client's browser panel as plain strings. Every channel name placed
 * into markup goes through htmlEscape, and into a picture path through urlEncode. The ad and
 * sponsor pages are fixed text, and the now-on page is a table of preview pictures. The guide page
 * fills four quarter-hour slots with shows picked by a hash, so the same channel, day and hour
 * always give the same guide.
 */
#include "WebPages.h"

#include <cstdint>
#include <cstdio>

namespace devsrv {

// Escapes the five characters that are special in HTML text and in quoted attributes, so "Tom &
// Jerry" becomes "Tom &amp; Jerry".
std::string htmlEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Percent-encodes every byte outside letters, digits and "-_.~" using uppercase hex. A space
// becomes %20, and each byte of a multi-byte UTF-8 character is encoded separately.
std::string urlEncode(const std::string &text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string emptyAdPage()
{
    return "<html><head><title></title></head><body style=\"background:#000;margin:0\"></body></html>";
}

std::string sponsorPage()
{
    return "<html><head><title>Kestrel TV sponsor</title></head>"
           "<body style=\"background:#102040;color:#fff;font-family:sans-serif;text-align:center;margin:0\">"
           "<div style=\"padding-top:80px;font-size:32px\">Kestrel TV</div>"
           "<div style=\"font-size:18px;margin-top:16px\">Your advertisement here &mdash; demo network "
           "sponsor</div>"
           // A link that opens a new window: the client opens such links in the
           // desktop's browser through the redirect page and reports the click.
           "<div style=\"margin-top:16px\"><a id=\"offer\" href=\"/ktvads/offer.htm\" target=\"_blank\" "
           "style=\"color:#ffd040\">See the offer</a></div>"
           "</body></html>";
}

std::string sponsorOfferPage()
{
    return "<html><head><title>Kestrel TV sponsor offer</title></head>"
           "<body style=\"font-family:sans-serif\"><h1>The sponsor's offer</h1>"
           "<p>Reached through the demo network's redirect page.</p></body></html>";
}

std::string nowOnPage(const std::vector<std::string> &channels, int width, int perRow)
{
    // Out-of-range arguments fall back to 4 per row and 640 pixels. Each picture is the per-row
    // share of the width less 8 pixels, for example 640/4-8 = 152.
    if (perRow < 1)
        perRow = 4;
    if (width < 100 || width > 10000)
        width = 640;
    const int cell = width / perRow - 8;
    std::string html = "<html><head><title>Now on Kestrel TV</title></head>"
                       "<body style=\"background:#000;color:#0f0;font-family:sans-serif;margin:4px\">"
                       "<table cellspacing=\"4\">";
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // A new row opens at every perRow-th channel and closes the previous row, except before
        // the first channel. The last row is closed after the loop only if any channel was
        // written.
        if (i % static_cast<std::size_t>(perRow) == 0)
            html += i ? "</tr><tr>" : "<tr>";
        html += "<td style=\"text-align:center\"><img width=\"" + std::to_string(cell)
            + "\" src=\"/kestreltv/" + urlEncode(channels[i]) + ".jpg\" alt=\"\"><br>"
            + htmlEscape(channels[i]) + "</td>";
    }
    if (!channels.empty())
        html += "</tr>";
    html += "</table></body></html>";
    return html;
}

std::string guidePage(const std::string &channel, const std::string &day, const std::string &hour)
{
    static const char *kShows[] = { "Morning Report", "Cartoon Hour", "Match of the Week", "Travel Notes",
        "Evening News", "Late Movie", "Music Charts", "Nature Special" };
    // A djb2-style hash (start at 5381, multiply by 33, add each byte) over channel, day and hour.
    // Unsigned overflow wraps, which is defined behaviour.
    std::uint32_t h = 5381;
    for (unsigned char c : channel + day + hour)
        h = h * 33 + c;
    std::string rows;
    for (int slot = 0; slot < 4; ++slot) {
        char time[16];
        // Slot times are the hour followed by :00, :15, :30 and :45. Slot k shows kShows[(h+k)%8],
        // so the four shows are consecutive in the list, wrapping at its end.
        std::snprintf(time, sizeof time, "%s:%02d", hour.c_str(), slot * 15);
        rows += "<tr><td>" + htmlEscape(time) + "</td><td>" + kShows[(h + slot) % 8] + "</td></tr>";
    }
    // A four-character day "MMDD" is shown as "DD.MM", so "0315" becomes "15.03". Any other day
    // text is shown as given.
    const std::string when = day.size() == 4 ? day.substr(2, 2) + "." + day.substr(0, 2) : day;
    return "<html><head><title>TV Guide</title></head>"
           "<body style=\"background:#000;color:#ddd;font-family:sans-serif\">"
           "<h3>"
        + htmlEscape(channel) + " &mdash; " + htmlEscape(when) + "</h3><table>" + rows
        + "</table></body></html>";
}

} // namespace devsrv
