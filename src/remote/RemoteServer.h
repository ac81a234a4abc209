#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The HTTP listener of the remote control. Every GET, whatever its path, is
// answered with status 200 and the handler's text (possibly empty). The
// handler runs on the server's own threads, several at a time.
class RemoteServer {
public:
    // `path`: the request's document, decoded, without its leading "/";
    // `peer`: the caller's numeric address.
    using Handler = std::function<QByteArray(const QString &path, const QString &peer)>;

    virtual ~RemoteServer() = default;

    // Listens on every local address. False, with a reason, when the port
    // cannot be had (taken, or below 1024 without the right to bind it).
    virtual bool start(quint16 port, Handler handler, QString *error) = 0;
    virtual bool isRunning() const = 0;
    // The port actually bound (useful when start() was given 0).
    virtual quint16 port() const = 0;
    virtual void stop() = 0;
};
