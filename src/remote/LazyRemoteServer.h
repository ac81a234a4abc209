#pragma once

#include "RemoteServer.h"

#include <memory>

// The remote control's listener, loaded from its module (cpp-httplib and the
// TLS libraries it brings) the first time the server starts, after sign-in.
class LazyRemoteServer final : public RemoteServer {
public:
    LazyRemoteServer();
    ~LazyRemoteServer() override;

    bool start(quint16 port, Handler handler, QString *error) override;
    bool isRunning() const override;
    quint16 port() const override;
    void stop() override;

private:
    std::unique_ptr<RemoteServer> m_server;
    QString m_loadError;
};
