#pragma once

#include "RemoteServer.h"

#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace httplib {
class ThreadPool;
}

// The remote control's listener: our own listening socket and accepting
// thread, so every descriptor is opened close-on-exec, and cpp-httplib for
// reading requests and writing answers on a pool of request threads large
// enough for a hundred callers at once.
class HttplibRemoteServer final : public RemoteServer {
public:
    HttplibRemoteServer();
    ~HttplibRemoteServer() override;

    bool start(quint16 port, Handler handler, QString *error) override;
    bool isRunning() const override;
    quint16 port() const override { return m_port; }
    void stop() override;

private:
    class Engine;

    void acceptConnections();

    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<httplib::ThreadPool> m_pool;
    std::thread m_thread; // accepting
    int m_listener = -1;
    quint16 m_port = 0;

    // The connections being served. A request thread closes its descriptor
    // only under the lock, after taking it out, so stop() never shuts a
    // number that has meanwhile been given to another file.
    std::mutex m_lock;
    std::set<int> m_connections;
    bool m_stopping = false;
};
