#pragma once

#include "FtpTransfer.h"

#include <atomic>
#include <optional>

// FTP on libcurl: passive mode without EPSV (the service's servers and the
// routers in front of them know PASV only), the account's name and password
// given apart from the address, every path segment percent-encoded.
class CurlFtpTransfer final : public FtpTransfer {
public:
    explicit CurlFtpTransfer(Options options);
    ~CurlFtpTransfer() override;
    CurlFtpTransfer(const CurlFtpTransfer &) = delete;
    CurlFtpTransfer &operator=(const CurlFtpTransfer &) = delete;

    Result upload(
        const QString &localFile, const QStringList &remotePath, const Progress &progress = {}) override;
    Result download(
        const QStringList &remotePath, const QString &localFile, const Progress &progress = {}) override;
    void cancel() override { m_cancel = true; }

    // One transfer's state, as libcurl's callbacks see it.
    struct Transfer;

private:
    // Why a transfer cannot start (cancelled, a name the server cannot take,
    // no client), or nothing with the address to use in *url.
    std::optional<Result> refusal(const QStringList &remotePath, QByteArray *url) const;
    void prepare(Transfer &transfer, const QByteArray &url);
    Result finish(Transfer &transfer, int code, const QString &remoteName);

    Options m_options;
    void *m_curl = nullptr; // kept between transfers so they share the control connection
    // After a failed transfer the next one logs in anew: a control connection
    // left after a refusal made the next transfer wait about a second.
    bool m_freshConnection = false;
    std::atomic<bool> m_cancel { false };
};
