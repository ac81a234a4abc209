/*
 * Defers loading the libcurl FTP client from the network module until the first transfer, then
 * hands every call to it; a cancel made before the load is passed on once the client exists.
 */
#include "LazyFtpTransfer.h"

#include "app/ModuleLoader.h"

LazyFtpTransfer::LazyFtpTransfer(Options options) : m_options(std::move(options))
{
}

LazyFtpTransfer::~LazyFtpTransfer() = default;

FtpTransfer *LazyFtpTransfer::engine(Result *failed)
{
    // The lock is held during the load, so a cancel() from another thread waits and then reaches
    // the new client.
    std::lock_guard<std::mutex> guard(m_lock);
    // A failed load leaves m_error set, so later transfers fail at once without trying again.
    if (!m_transfer && m_error.isEmpty()) {
        m_transfer = createFromModule<FtpTransfer, const FtpTransfer::Options *>(
            moduleFolder() + QStringLiteral("ktvnet.so"), "ktvCreateFtpTransfer", &m_error, &m_options);
        if (m_transfer && m_cancel)
            m_transfer->cancel();
    }
    if (!m_transfer)
        failed->error = QStringLiteral("the network module could not be loaded: ") + m_error;
    return m_transfer.get();
}

FtpTransfer::Result LazyFtpTransfer::upload(
    const QString &localFile, const QStringList &remotePath, const Progress &progress)
{
    Result failed;
    FtpTransfer *transfer = engine(&failed);
    return transfer ? transfer->upload(localFile, remotePath, progress) : failed;
}

FtpTransfer::Result LazyFtpTransfer::download(
    const QStringList &remotePath, const QString &localFile, const Progress &progress)
{
    Result failed;
    FtpTransfer *transfer = engine(&failed);
    return transfer ? transfer->download(remotePath, localFile, progress) : failed;
}

void LazyFtpTransfer::cancel()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cancel = true;
    if (m_transfer)
        m_transfer->cancel();
}
