/*
 * Runs FTP uploads and downloads through one libcurl handle kept for the object's life. Each
 * transfer asks refusal() whether it may start and for its address, opens the local file, and
 * fills a Transfer record that the read, write and progress callbacks share. prepare() then resets
 * and sets up the handle, curl_easy_perform runs, and finish() turns libcurl's code into a Result
 * with an English message. finish() also decides whether the next transfer opens a new connection,
 * and a download goes through QSaveFile so the target changes only on commit.
 */
#include "CurlFtpTransfer.h"

#include "FtpAddress.h"

#include <QFile>
#include <QSaveFile>
#include <utility>

#include <curl/curl.h>

// Its pointers borrow the caller's local file, the progress function and the object's cancel flag,
// so a Transfer is valid only while curl_easy_perform runs inside upload() or download().
// localError tells finish() that the local file, not the network, stopped the transfer. errorText
// starts all zero so finish() can see whether libcurl wrote a message into it.
struct CurlFtpTransfer::Transfer {
    const std::atomic<bool> *cancel = nullptr;
    const Progress *progress = nullptr;
    bool uploading = false;
    QFile *source = nullptr;
    QSaveFile *target = nullptr;
    bool localError = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

// Made once, through the function-local static in the constructor, before the first handle is
// created.
struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl's read callback for uploads: a return of 0 at the end of the file ends the upload, and a
// failed read marks localError and aborts the transfer.
size_t readSource(char *buffer, size_t size, size_t count, void *data)
{
    auto *transfer = static_cast<CurlFtpTransfer::Transfer *>(data);
    const qint64 read = transfer->source->read(buffer, qint64(size * count));
    if (read < 0) {
        transfer->localError = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(read);
}

// libcurl's write callback for downloads: returning 0, less than offered, makes libcurl stop the
// transfer, and localError lets finish() blame the disk rather than the server.
size_t writeTarget(char *buffer, size_t size, size_t count, void *data)
{
    auto *transfer = static_cast<CurlFtpTransfer::Transfer *>(data);
    const qint64 bytes = qint64(size * count);
    if (transfer->target->write(buffer, bytes) != bytes) {
        transfer->localError = true;
        return 0;
    }
    return size * count;
}

// Reports progress and stops the transfer once cancel() was called.
int reportProgress(void *data, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    // Uploads report the sent counters and downloads the received ones; libcurl gives 0 as the
    // total while it is unknown, which matches the Progress contract.
    auto *transfer = static_cast<CurlFtpTransfer::Transfer *>(data);
    // progress defaults to an empty std::function, so it is tested before the call.
    if (transfer->progress && *transfer->progress) {
        if (transfer->uploading)
            (*transfer->progress)(qint64(upNow), qint64(upTotal));
        else
            (*transfer->progress)(qint64(downNow), qint64(downTotal));
    }
    // A non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which finish() reports
    // as cancelled; the flag is read on each callback, so cancel() from another thread takes
    // effect during the transfer.
    return *transfer->cancel ? 1 : 0;
}

} // namespace

CurlFtpTransfer::CurlFtpTransfer(Options options) : m_options(std::move(options))
{
    static GlobalInit once;
    // Stays null if libcurl cannot make a handle; refusal() then refuses every transfer instead of
    // using it.
    m_curl = curl_easy_init();
}

CurlFtpTransfer::~CurlFtpTransfer()
{
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
}

void CurlFtpTransfer::prepare(Transfer &transfer, const QByteArray &url)
{
    // Called after refusal() has checked that m_curl is not null.
    CURL *curl = static_cast<CURL *>(m_curl);
    // A reset keeps the open connection: the next transfer logs in no more.
    curl_easy_reset(curl);
    // user and password die when this function returns; libcurl keeps its own copies of string
    // options.
    const QByteArray user = m_options.user.toUtf8();
    const QByteArray password = m_options.password.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Only ftp is allowed, so the handle never speaks another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData()); // copied by libcurl
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 0L);
    // An empty proxy turns proxies off, including any named in the environment.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // No signals are used for time-outs, which matters because transfers run on worker threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, m_options.stallSeconds);
    // No total bound: a clip may take long. A transfer that stands still ends.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_options.stallSeconds);
    // The buffer belongs to the Transfer on the caller's stack, so it outlives curl_easy_perform
    // but not the call.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, transfer.errorText);
    // The reset turned progress reports off again; without this line reportProgress would never
    // run and cancel() could not stop a transfer.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The flag is read and cleared together, so only the one transfer after a failure opens a new
    // connection.
    if (std::exchange(m_freshConnection, false))
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
}

std::optional<FtpTransfer::Result> CurlFtpTransfer::refusal(const QStringList &remotePath, QByteArray *url) const
{
    Result result;
    // Checked first, so a cancelled object never touches the server.
    if (m_cancel) {
        result.cancelled = true;
        result.error = QStringLiteral("the transfer was cancelled");
        return result;
    }
    *url = FtpAddress::url(m_options.host, m_options.port, remotePath);
    // An empty path would address the home folder itself. Example: {"ads", ".."} fails isSafeName,
    // url() returns empty, and the error names "ads/..".
    if (url->isEmpty() || remotePath.isEmpty()) {
        result.error = QStringLiteral("the name \"%1\" cannot be used on the FTP server").arg(remotePath.join(u'/'));
        return result;
    }
    if (!m_curl) {
        result.error = QStringLiteral("could not create an FTP client");
        return result;
    }
    return std::nullopt;
}

FtpTransfer::Result CurlFtpTransfer::upload(
    const QString &localFile, const QStringList &remotePath, const Progress &progress)
{
    Result result;
    const QString remoteName = remotePath.join(u'/');
    QByteArray url;
    if (auto refused = refusal(remotePath, &url))
        return *refused;
    QFile source(localFile);
    if (!source.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("could not read %1: %2").arg(localFile, source.errorString());
        return result;
    }
    // Options for the upload are set after prepare(), whose reset would otherwise clear them.
    Transfer transfer;
    transfer.cancel = &m_cancel;
    transfer.progress = &progress;
    transfer.uploading = true;
    transfer.source = &source;
    prepare(transfer, url);
    CURL *curl = static_cast<CURL *>(m_curl);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Makes the missing folders of remotePath before storing the file.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, long(CURLFTP_CREATE_DIR));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readSource);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    // The declared size lets the server know the length and gives progress its total.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.size()));
    return finish(transfer, curl_easy_perform(curl), remoteName);
}

FtpTransfer::Result CurlFtpTransfer::download(
    const QStringList &remotePath, const QString &localFile, const Progress &progress)
{
    Result result;
    const QString remoteName = remotePath.join(u'/');
    QByteArray url;
    if (auto refused = refusal(remotePath, &url))
        return *refused;
    // QSaveFile writes into a temporary file, so an existing localFile is untouched until commit.
    QSaveFile target(localFile);
    if (!target.open(QIODevice::WriteOnly)) {
        result.error = QStringLiteral("could not write %1: %2").arg(localFile, target.errorString());
        return result;
    }
    Transfer transfer;
    transfer.cancel = &m_cancel;
    transfer.progress = &progress;
    transfer.target = &target;
    prepare(transfer, url);
    CURL *curl = static_cast<CURL *>(m_curl);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, writeTarget);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    result = finish(transfer, curl_easy_perform(curl), remoteName);
    // A finished transfer still fails if the whole file cannot be put in place; on any failure
    // cancelWriting drops the partial data.
    if (result.ok && !target.commit()) {
        result.ok = false;
        result.error = QStringLiteral("could not write %1: %2").arg(localFile, target.errorString());
    } else if (!result.ok) {
        target.cancelWriting();
    }
    return result;
}

FtpTransfer::Result CurlFtpTransfer::finish(Transfer &transfer, int code, const QString &remoteName)
{
    Result result;
    const QString server = QStringLiteral("%1:%2").arg(m_options.host).arg(m_options.port);
    // libcurl's own message is preferred, and the generic text for the code is used when the
    // buffer stayed empty.
    const QString detail
        = QString::fromUtf8(transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(CURLcode(code)));
    // Every failure, a cancel included, makes the next transfer log in anew.
    m_freshConnection = CURLcode(code) != CURLE_OK;
    switch (CURLcode(code)) {
    case CURLE_OK:
        result.ok = true;
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        result.cancelled = true;
        result.error = QStringLiteral("the transfer was cancelled");
        break;
    case CURLE_LOGIN_DENIED:
        result.error
            = QStringLiteral("the FTP server at %1 refused the login of \"%2\"").arg(server, m_options.user);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        result.error = QStringLiteral("could not connect to the FTP server at %1 (%2)").arg(server, detail);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        result.error = QStringLiteral("the FTP server at %1 stopped answering (%2)").arg(server, detail);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        result.error = QStringLiteral("the FTP server refused access to \"%1\" (%2)").arg(remoteName, detail);
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        result.error = QStringLiteral("the FTP server has no file \"%1\"").arg(remoteName);
        break;
    case CURLE_UPLOAD_FAILED:
        result.error = QStringLiteral("the FTP server refused to store \"%1\" (%2)").arg(remoteName, detail);
        break;
    case CURLE_READ_ERROR:
    case CURLE_WRITE_ERROR:
        // A read or write error with localError set came from the local file; without it, it falls
        // through and counts as a cut connection.
        if (transfer.localError) {
            result.error
                = QStringLiteral("a local file error stopped the transfer of \"%1\"").arg(remoteName);
            break;
        }
        [[fallthrough]];
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
        result.error = QStringLiteral("the connection to the FTP server at %1 was cut during the transfer of "
                                      "\"%2\" (%3)")
                           .arg(server, remoteName, detail);
        break;
    default:
        result.error = QStringLiteral("the transfer of \"%1\" with the FTP server at %2 failed (%3)")
                           .arg(remoteName, server, detail);
        break;
    }
    // Whatever code libcurl gave, a local file error is named as such unless the transfer was
    // cancelled.
    if (transfer.localError && !result.ok && !result.cancelled)
        result.error = QStringLiteral("a local file error stopped the transfer of \"%1\"").arg(remoteName);
    return result;
}

// Made by the client through the network module (see LazyFtpTransfer).
extern "C" Q_DECL_EXPORT FtpTransfer *ktvCreateFtpTransfer(const FtpTransfer::Options *options)
{
    return new CurlFtpTransfer(*options);
}
