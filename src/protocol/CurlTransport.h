#pragma once

#include "HttpTransport.h"

// HTTP GET on libcurl with the client's terminal marker as user agent.
// Two set-ups exist: the usual one opens a fresh connection for each request;
// the one a window owns keeps cookies between its requests and sends the
// Accept header "text/html, */*". Neither follows redirects, uses a proxy or
// sends credentials of its own. Every request is bounded in time.
class CurlTransport final : public HttpTransport
{
public:
    struct Options
    {
        QByteArray userAgent = "KTVWD";
        bool windowClient = false; // Accept header and cookies kept between requests
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
    };

    CurlTransport();
    explicit CurlTransport(Options options);
    ~CurlTransport() override;
    CurlTransport(const CurlTransport &) = delete;
    CurlTransport &operator=(const CurlTransport &) = delete;

    HttpResult get(const QByteArray &url) override;

private:
    Options m_options;
    void *m_share = nullptr; // cookie store of a window client
};
