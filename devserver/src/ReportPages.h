#pragma once

#include "Store.h"

#include <string>

namespace devsrv {

// The report pages of the report port (the service's 60), shown in the
// client's browser panel. Only the video-on-demand report "v" is answered:
// "v" user "|" password "^" year "^" month "^" titles each followed by "_",
// then ".txt". Administrators only.
class ReportPages {
public:
    explicit ReportPages(Store &store);

    struct Page {
        int status = 200;
        std::string html;
    };

    // `path`: the request path without its leading "/", percent-decoded.
    Page page(const std::string &path);

private:
    Page vodReport(const std::string &rest);

    Store &m_store;
};

} // namespace devsrv
