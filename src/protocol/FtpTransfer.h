#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// File transfers with the FTP server on the central server's host (ad
// pictures, clips, course files). One object talks to one account; its
// transfers run one after another on the caller's thread (a worker thread,
// never the window's) and share one connection where the server allows it.
// The engine is libcurl in the client (CurlFtpTransfer) and a fake in the
// windows' tests.
class FtpTransfer {
public:
    struct Options {
        QString host;
        quint16 port = 21;
        QString user;
        QString password;
        long connectTimeoutMs = 10000;
        // A transfer that moves no byte for this long has lost its server.
        long stallSeconds = 30;
    };

    struct Result {
        bool ok = false;
        bool cancelled = false;
        QString error; // why it failed, in English, for the user and the log
    };

    // Bytes moved so far and the size of the whole file (0 when unknown).
    using Progress = std::function<void(qint64 done, qint64 total)>;

    virtual ~FtpTransfer() = default;

    // Sends `localFile` to `remotePath` (folders, then the file name, below
    // the account's home folder); missing folders are made on the way.
    virtual Result upload(
        const QString &localFile, const QStringList &remotePath, const Progress &progress = {})
        = 0;
    // Fetches `remotePath` into `localFile`, which is replaced only by a
    // whole file.
    virtual Result download(
        const QStringList &remotePath, const QString &localFile, const Progress &progress = {})
        = 0;
    // Stops the running transfer and refuses every later one of this object.
    // Safe to call from any thread.
    virtual void cancel() = 0;
};
