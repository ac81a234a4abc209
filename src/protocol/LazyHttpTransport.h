#pragma once

#include "CurlTransport.h"

#include <memory>

// The libcurl transport, loaded from the network module at the first request.
class LazyHttpTransport final : public HttpTransport
{
public:
    explicit LazyHttpTransport(CurlTransport::Options options = {});
    ~LazyHttpTransport() override;

    HttpResult get(const QByteArray &url) override;

private:
    CurlTransport::Options m_options;
    std::unique_ptr<HttpTransport> m_transport;
    QString m_error;
};
