/*
 * Loads the real server from a shared module on the first start() and forwards every call to it;
 * until a load succeeds, isRunning() is false and port() is 0.
 */
#include "LazyRemoteServer.h"

#include "app/ModuleLoader.h"

LazyRemoteServer::LazyRemoteServer() = default;

LazyRemoteServer::~LazyRemoteServer() = default;

bool LazyRemoteServer::start(quint16 port, Handler handler, QString *error)
{
    // A failed load is kept in m_loadError and never tried again, so every later start() reports
    // the same message.
    if (!m_server && m_loadError.isEmpty()) {
        m_server = createFromModule<RemoteServer>(
            moduleFolder() + QStringLiteral("ktvremote.so"), "ktvCreateRemoteServer", &m_loadError);
    }
    if (!m_server) {
        if (error)
            *error = QStringLiteral("the remote control module could not be loaded: ") + m_loadError;
        return false;
    }
    return m_server->start(port, std::move(handler), error);
}

bool LazyRemoteServer::isRunning() const
{
    return m_server && m_server->isRunning();
}

quint16 LazyRemoteServer::port() const
{
    return m_server ? m_server->port() : 0;
}

void LazyRemoteServer::stop()
{
    if (m_server)
        m_server->stop();
}
