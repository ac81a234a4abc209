#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One client per user session: a lock file in the user's runtime folder, and
// a local socket of the same name that a second start knocks on before it
// gives way (nothing acts on the knock).
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    SingleInstance(QString runtimeFolder, QString name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the one client.
    bool acquire();
    // Tells the running client that another start was refused.
    void knock() const;

Q_SIGNALS:
    void knocked();

private:
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};
