#pragma once

#include <QString>

#include <atomic>

// Stores one file on the server by FTP (passive mode). The engine is libcurl;
// tests hand in a fake.
class ClipUploader {
public:
    struct Target {
        QString host;
        quint16 port = 22;
        QString user; // "anonymous"
        QString password; // the account's user name, as the service asks
        QString folder; // "uploads"
        QString remoteName; // user "_" clip ".asf"
    };

    virtual ~ClipUploader() = default;
    // Blocks until the file is stored or the upload fails; run it off the
    // window's thread. Setting `cancel` ends it soon after.
    virtual bool upload(
        const QString &localPath, const Target &target, const std::atomic_bool &cancel, QString *error)
        = 0;
};
