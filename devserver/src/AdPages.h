#pragma once

#include "Store.h"

#include <optional>
#include <string>
#include <utility>

namespace devsrv {

class AdStore;

// The web side of the personal ads: each active ad's page and pictures on
// the picture port, "/OWNER\TITLE/TITLE.html" (browsers send the "\" as "/"
// or "%5C"; all three forms are answered), and the service's redirect page
// "/redirect.php?url=ADDRESS" through which the client opens a clicked
// advertisement link.
class AdPages {
public:
    AdPages(AdStore &ads, std::string ftpRoot);

    struct Page {
        int status = 200;
        std::string contentType = "text/html; charset=utf-8";
        std::string body;
        std::string location; // a redirect's target
        std::string file; // a picture to send from disk instead of `body`
    };

    // The page or picture for a request path (percent-decoded) of the
    // picture port; nothing when the path is no ad's. Serving a page counts a view.
    std::optional<Page> adPath(const std::string &path, Clock now);
    // The redirect page; `rawQuery` as sent (the address after "url=" is
    // taken unchanged, "&" and all). Every visit is kept as a click.
    Page redirect(const std::string &rawQuery, const std::string &from, Clock now);

    // Owner and title of the ad page an address ("http://host:port/...") names.
    static std::optional<std::pair<std::string, std::string>> adOfAddress(const std::string &address);

private:
    AdStore &m_ads;
    std::string m_ftpRoot;
};

} // namespace devsrv
