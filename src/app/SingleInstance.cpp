/*
 * Keeps one client per user session by holding a lock file and, once it is held, listening on a
 * local socket beside it. acquire() runs first. A process that fails to get the lock calls
 * knock(), which connects briefly so that the holder's server emits knocked().
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

SingleInstance::SingleInstance(QString runtimeFolder, QString name, QObject *parent)
    : QObject(parent),
      m_socketPath(QDir(runtimeFolder).filePath(name + QStringLiteral(".socket"))),
      m_lock(QDir(runtimeFolder).filePath(name + QStringLiteral(".lock")))
{
    // A lock is stale only when its owner has died, however old it is.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    // A zero timeout returns at once when another live process holds the lock.
    if (!m_lock.tryLock(0))
        return false;
    m_server = std::make_unique<QLocalServer>();
    QLocalServer::removeServer(m_socketPath); // left by a client that crashed
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_socketPath)) {
        connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_server->nextPendingConnection())
                socket->deleteLater();
            Q_EMIT knocked();
        });
    }
    return true;
}

void SingleInstance::knock() const
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (socket.waitForConnected(500))
        socket.disconnectFromServer();
}
