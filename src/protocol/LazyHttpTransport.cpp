/*
 * Defers loading the libcurl HTTP transport from the network module until the first request, then
 * hands each request to it.
 */
#include "LazyHttpTransport.h"

#include "app/ModuleLoader.h"

LazyHttpTransport::LazyHttpTransport(CurlTransport::Options options) : m_options(std::move(options)) {}

LazyHttpTransport::~LazyHttpTransport() = default;

HttpResult LazyHttpTransport::get(const QByteArray &url)
{
    // A failed load keeps its error, and every later request fails with it without loading again.
    if (!m_transport && m_error.isEmpty()) {
        m_transport = createFromModule<HttpTransport, const CurlTransport::Options *>(
            moduleFolder() + QStringLiteral("ktvnet.so"), "ktvCreateHttpTransport", &m_error, &m_options);
    }
    if (!m_transport) {
        HttpResult failed;
        failed.error = QStringLiteral("the network module could not be loaded: ") + m_error;
        return failed;
    }
    return m_transport->get(url);
}
