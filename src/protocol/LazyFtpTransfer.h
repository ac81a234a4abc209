#pragma once

#include "FtpTransfer.h"

#include <atomic>
#include <memory>
#include <mutex>

// The libcurl FTP client, loaded from the network module at the first transfer.
class LazyFtpTransfer final : public FtpTransfer {
public:
    explicit LazyFtpTransfer(Options options);
    ~LazyFtpTransfer() override;

    Result upload(
        const QString &localFile, const QStringList &remotePath, const Progress &progress = {}) override;
    Result download(
        const QStringList &remotePath, const QString &localFile, const Progress &progress = {}) override;
    void cancel() override;

private:
    FtpTransfer *engine(Result *failed);

    Options m_options;
    std::mutex m_lock; // cancel() may come from another thread while the module loads
    std::unique_ptr<FtpTransfer> m_transfer;
    std::atomic<bool> m_cancel { false };
    QString m_error;
};
