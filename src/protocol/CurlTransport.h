#pragma once

#include "HttpTransport.h"

// HTTP GET on libcurl with the client's terminal marker as user agent.
// Two set-ups exist: the usual one opens a fresh connection for each request;
// the one a window owns keeps cookies between its requests and sends the
// Accept header "text/html, */*". Neither follows redirects, uses a proxy or
// sends credentials of its own. Every request is bounded in time and in size.
class CurlTransport final : public HttpTransport
{
public:
    // The server's command answers are short texts and its pictures small
    // bitmaps: an answer past its limit is a broken or hostile server, and
    // the transfer stops there rather than filling memory.
    static constexpr qint64 kCommandAnswerLimit = 4 * 1024 * 1024;
    static constexpr qint64 kPictureLimit = 16 * 1024 * 1024;

    struct Options
    {
        QByteArray userAgent = "KTVWD";
        bool windowClient = false; // Accept header and cookies kept between requests
        long connectTimeoutMs = 10000;
        long totalTimeoutMs = 30000;
        qint64 maxAnswerBytes = kCommandAnswerLimit;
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
