/*
 * Makes each GET on a new libcurl handle set up from the Options given at construction, gathers
 * the body in memory up to its size limit, and turns libcurl's code and the HTTP status into an
 * HttpResult. A window client keeps one libcurl share object for the transport's life, so its
 * requests share cookies. The body is returned only on success.
 */
#include "CurlTransport.h"

#include <curl/curl.h>

namespace {

struct GlobalInit
{
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureGlobalInit()
{
    static GlobalInit once;
}

struct Answer
{
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

// Checks before appending, so the body never passes the limit. Example with the 4 MiB limit of
// 4194304: 4194000 bytes held plus a 500-byte chunk makes 4194500, so the transfer stops; an
// answer of exactly the limit is taken.
size_t collect(char *data, size_t size, size_t count, void *target)
{
    auto *answer = static_cast<Answer *>(target);
    const size_t bytes = size * count;
    if (answer->body.size() + qint64(bytes) > answer->limit) {
        // Taking less than offered makes libcurl end the transfer with a write error.
        answer->tooLarge = true;
        return 0;
    }
    answer->body.append(data, qsizetype(bytes));
    return bytes;
}

// 4194304 gives "4 MiB" and 1000 gives "1000 bytes".
QString sizeText(qint64 bytes)
{
    return bytes % (1024 * 1024) == 0 ? QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024))
                                      : QStringLiteral("%1 bytes").arg(bytes);
}

} // namespace

CurlTransport::CurlTransport() : CurlTransport(Options{}) {}

CurlTransport::CurlTransport(Options options) : m_options(std::move(options))
{
    ensureGlobalInit();
    // Only cookies are shared, and only the window client gets a share object; m_share stays null
    // otherwise.
    if (m_options.windowClient) {
        CURLSH *share = curl_share_init();
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        m_share = share;
    }
}

CurlTransport::~CurlTransport()
{
    if (m_share)
        curl_share_cleanup(static_cast<CURLSH *>(m_share));
}

HttpResult CurlTransport::get(const QByteArray &url)
{
    HttpResult result;
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("could not create an HTTP client");
        return result;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist *headers = nullptr;
    Answer answer;
    answer.limit = m_options.maxAnswerBytes;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, m_options.userAgent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // The path is the command text itself: "/../" inside a password stays as typed.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // A redirect is not followed; its 3xx status ends as !ok with "HTTP status".
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above ends the transfer with an error code, so the message comes from
    // libcurl.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, m_options.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_options.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    // A declared length past the limit ends the transfer before the body.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_options.maxAnswerBytes));
    if (m_options.windowClient) {
        headers = curl_slist_append(headers, "Accept: text/html, */*");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH *>(m_share));
        curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing read from disk
    }

    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    // status stays 0 when no answer arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);
    result.ok = code == CURLE_OK && status >= 200 && status < 300;
    result.body = std::move(answer.body);
    // Both ways the limit can trip, during the body or on the declared length, give the same
    // message.
    if (answer.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        result.error = QStringLiteral("the answer is larger than the %1 allowed").arg(sizeText(answer.limit));
    else if (code != CURLE_OK)
        result.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    else if (!result.ok) // a redirect or another status that carries no answer
        result.error = QStringLiteral("HTTP status %1").arg(status);
    // Callers never see a partial or error body.
    if (!result.ok)
        result.body.clear();
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

// Made by the client through the network module (see LazyHttpTransport).
extern "C" Q_DECL_EXPORT HttpTransport *ktvCreateHttpTransport(const CurlTransport::Options *options)
{
    return new CurlTransport(*options);
}
