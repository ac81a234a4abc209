/*
 * Serves the ads' web side by splitting a request path into owner, title and file name and
 * checking them against the ad still running in AdStore. It answers with a picture from the
 * owner's FTP folder, or with a generated HTML page whose link is passed through landingAddress.
 * The redirect page records each visit as an AdClick, naming the ad's owner when adOfAddress
 * recognises the target as an ad page. Only after recording it does the page choose between a 302
 * and a 400.
 */
#include "AdPages.h"

#include "AdStore.h"
#include "CommandText.h"
#include "UploadNames.h"
#include "WebPages.h"

#include <filesystem>
#include <vector>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// "owner/title/name" with "\" taken as "/"; nothing for another shape.
std::optional<std::vector<std::string>> adPathParts(std::string path)
{
    // Example: "/bob\Sale/Sale.html" becomes "bob/Sale/Sale.html" and splits into "bob", "Sale"
    // and "Sale.html"; if any part fails isPlainFileName, the whole path is rejected.
    for (char &c : path)
        if (c == '\\')
            c = '/';
    if (startsWith(path, "/"))
        path.erase(0, 1);
    std::vector<std::string> parts = split(path, '/');
    if (parts.size() != 3)
        return std::nullopt;
    for (const std::string &p : parts)
        if (!isPlainFileName(p))
            return std::nullopt;
    return parts;
}

std::string lowerAscii(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The landing address an ad's link opens: e-mail addresses as "mailto:",
// web addresses as they are (with "http://" when they carry no scheme);
// nothing that a browser would run as script.
std::string landingAddress(const std::string &link)
{
    const std::string lower = lowerAscii(link);
    if (link.find('@') != std::string::npos && link.find("://") == std::string::npos)
        return startsWith(lower, "mailto:") ? link : "mailto:" + link;
    if (startsWith(lower, "http://") || startsWith(lower, "https://"))
        return link;
    if (link.find(':') == std::string::npos)
        return "http://" + link;
    return {};
}

std::string pictureType(const std::string &name)
{
    const std::string lower = lowerAscii(name);
    if (lower.ends_with(".png"))
        return "image/png";
    if (lower.ends_with(".gif"))
        return "image/gif";
    // Any name not ending in .png or .gif is sent as JPEG.
    return "image/jpeg";
}

} // namespace

AdPages::AdPages(AdStore &ads, std::string ftpRoot) : m_ads(ads), m_ftpRoot(std::move(ftpRoot))
{
}

std::optional<std::pair<std::string, std::string>> AdPages::adOfAddress(const std::string &address)
{
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    const std::size_t pathStart = address.find_first_of("/\\", scheme + 3);
    if (pathStart == std::string::npos)
        return std::nullopt;
    std::string path = address.substr(pathStart);
    path = percentDecode(path.substr(0, path.find_first_of("?#")));
    const auto parts = adPathParts(path);
    if (!parts || (*parts)[2] != (*parts)[1] + ".html")
        return std::nullopt;
    return std::make_pair((*parts)[0], (*parts)[1]);
}

std::optional<AdPages::Page> AdPages::adPath(const std::string &path, Clock now)
{
    const auto parts = adPathParts(path);
    if (!parts)
        return std::nullopt;
    const std::string &owner = (*parts)[0];
    const std::string &title = (*parts)[1];
    const std::string &name = (*parts)[2];
    const auto ad = m_ads.activeAd(owner, title, now);
    Page page;
    if (!ad) {
        page.status = 404;
        page.body = "<html><body><p>This ad is not running.</p></body></html>";
        return page;
    }
    // Only the two file names registered with the running ad are served from disk; any other name
    // in the owner's folder gets a 404 unless it is the page itself.
    if (name == ad->webFile || name == ad->mobileFile) {
        page.contentType = pictureType(name);
        page.file = (fs::path(m_ftpRoot) / "ads" / owner / name).string();
        return page;
    }
    if (name != title + ".html") {
        page.status = 404;
        page.body = "<html><body><p>No such page.</p></body></html>";
        return page;
    }
    // The view is counted once per page request, before the page is built; picture requests are
    // not counted.
    m_ads.countView(ad->id);
    const std::string landing = landingAddress(ad->link);
    const std::string open = landing.empty() ? std::string("<span>")
                                             : "<a href=\"" + htmlEscape(landing) + "\" target=\"_blank\">";
    const std::string close = landing.empty() ? "</span>" : "</a>";
    // The img src is relative, so the browser resolves it inside /OWNER/TITLE/, and the request
    // comes back through adPath as the ad's web picture.
    page.body = "<html><head><meta charset=\"utf-8\"><title>" + htmlEscape(ad->title)
        + "</title></head><body "
          "style=\"background:#000;color:#fff;font-family:sans-serif;text-align:center\">"
        + open + "<h2 style=\"color:#fff\">" + htmlEscape(ad->message) + "</h2>" + close + open
        + "<img src=\"" + urlEncode(ad->webFile) + "\" border=\"0\" alt=\"" + htmlEscape(ad->title) + "\">"
        + close + "</body></html>";
    return page;
}

AdPages::Page AdPages::redirect(const std::string &rawQuery, const std::string &from, Clock now)
{
    Page page;
    const std::size_t at = rawQuery.find("url=");
    const std::string address = at == std::string::npos ? std::string() : rawQuery.substr(at + 4);
    AdClick click;
    click.at = now;
    click.kind = "redirect";
    click.address = address;
    click.from = from;
    if (const auto ad = adOfAddress(address))
        click.account = ad->first;
    // The click is stored before the address is checked, so addresses that are rejected below are
    // kept as well.
    m_ads.addClick(click);

    const std::string lower = lowerAscii(address);
    bool plain = !address.empty();
    // An empty address, or one holding a space, a control byte or DEL, is marked not plain and
    // refused with 400.
    for (unsigned char c : address)
        plain = plain && c > 0x20 && c != 0x7F;
    if (!plain
        || !(startsWith(lower, "http://") || startsWith(lower, "https://") || startsWith(lower, "mailto:"))) {
        page.status = 400;
        page.body = "<html><body><p>Not a web address: " + htmlEscape(address) + "</p></body></html>";
        return page;
    }
    page.status = 302;
    page.location = address;
    page.body = "<html><body><p>Opening <a href=\"" + htmlEscape(address) + "\">" + htmlEscape(address)
        + "</a>...</p></body></html>";
    return page;
}

} // namespace devsrv
