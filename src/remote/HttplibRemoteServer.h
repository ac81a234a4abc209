#pragma once

#include "RemoteServer.h"

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

// The remote control's listener on cpp-httplib: one accepting thread and a
// pool of request threads large enough for a hundred callers at once.
class HttplibRemoteServer final : public RemoteServer {
public:
    HttplibRemoteServer();
    ~HttplibRemoteServer() override;

    bool start(quint16 port, Handler handler, QString *error) override;
    bool isRunning() const override;
    quint16 port() const override { return m_port; }
    void stop() override;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;
};
