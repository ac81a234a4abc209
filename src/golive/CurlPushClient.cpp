/*
 * Sends a live ASF stream to a publishing point as an HTTP push through libcurl. open posts a push
 * setup on the caller's thread and, if it succeeds, starts a worker thread. The worker's run loop
 * posts a push start whose body curl pulls through read. write, on the producer's side, passes
 * muxer output through an AsfPushFramer and queues its data frames. A mutex and a condition
 * variable guard that queue and the flags both threads share. When a push ends early, run sets up
 * again and retries. The first unrecoverable problem goes once to the failure callback.
 */
#include "CurlPushClient.h"

#include "LiveEncoder.h"

#include <curl/curl.h>

#include <chrono>

namespace {

// Response bodies are taken and thrown away. Returning the full size keeps curl from treating this
// as a write error.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// A push start announces the largest body HTTP/1.1 servers take: the
// stream has no known end.
constexpr curl_off_t kPushStartLength = 2147483647;
const char kSetupBody[] = "AutoDestroy: 1";

// Owns a curl header list and frees it when the request that uses it has finished and the object
// leaves scope.
struct Headers
{
    curl_slist *list = nullptr;
    ~Headers() { curl_slist_free_all(list); }
    void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

} // namespace

CurlPushClient::CurlPushClient() = default;

CurlPushClient::~CurlPushClient()
{
    // close joins the worker and frees the handle, so neither outlives the client.
    close();
}

void CurlPushClient::fail(const char *error, const QString &detail)
{
    Failure failed;
    {
        std::lock_guard lock(m_mutex);
        // Only the first failure is reported; any later call returns at once.
        if (m_broken)
            return;
        m_broken = true;
        // The callback is copied under the lock but called after it is released, so it never runs
        // while m_mutex is held.
        failed = m_failed;
    }
    // Wakes read's waits and run's reconnect pause so both see m_broken.
    m_wake.notify_all();
    if (failed)
        failed(QString::fromLatin1(error), detail);
}

bool CurlPushClient::open(const QString &publishingPoint, const Options &options, Failure failed, QString *error,
                          QString *detail)
{
    m_url = publishingPoint.toUtf8();
    m_options = options;
    m_failed = std::move(failed);
    // The single handle serves the setup here and every push and re-setup on the worker thread.
    m_curl = curl_easy_init();
    if (!m_curl) {
        *error = QString::fromLatin1(LiveText::kPushUnreachable);
        *detail = QStringLiteral("libcurl");
        return false;
    }
    switch (setup(detail)) {
    case Setup::Done:
        break;
    case Setup::Refused:
        *error = QString::fromLatin1(LiveText::kPushRefused);
        return false;
    case Setup::Unreachable:
        *error = QString::fromLatin1(LiveText::kPushUnreachable);
        return false;
    }
    // The worker starts only after a successful setup. On every early return no thread exists, and
    // close finds nothing to join.
    m_thread = std::thread([this] { run(); });
    return true;
}

CurlPushClient::Setup CurlPushClient::setup(QString *detail)
{
    CURL *curl = static_cast<CURL *>(m_curl);
    // A reset keeps the handle's open connection, which the push start reuses.
    curl_easy_reset(curl);
    Headers headers;
    headers.add("Content-Type: application/x-wms-pushsetup");
    headers.add("Cookie: push-id=0");
    // An empty Expect header stops curl from sending "Expect: 100-continue" and waiting for the
    // answer.
    headers.add("Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KTVWD");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, kSetupBody);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(sizeof kSetupBody - 1));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
    // The setup as a whole may take the connect timeout plus the stall timeout; for example, 5000
    // and 10000 ms allow 15000 ms.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_options.connectTimeoutMs + m_options.stallTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        *detail = QString::fromUtf8(curl_easy_strerror(rc));
        return Setup::Unreachable;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Any status outside 2xx counts as a refusal, so a 403 gives the detail "HTTP 403".
    if (status / 100 != 2) {
        *detail = QStringLiteral("HTTP %1").arg(status);
        return Setup::Refused;
    }
    // The point names the push session in a cookie the push start returns.
    m_cookie = "push-id=0";
    curl_header *header = nullptr;
    // The value of the first Set-Cookie header, up to its first ';', is kept only if it is a
    // push-id. Otherwise push-id=0 stays.
    if (curl_easy_header(curl, "Set-Cookie", 0, CURLH_HEADER, -1, &header) == CURLHE_OK && header) {
        const QByteArray value = QByteArray(header->value).split(';').first().trimmed();
        if (value.startsWith("push-id="))
            m_cookie = value;
    }
    return Setup::Done;
}

void CurlPushClient::run()
{
    CURL *curl = static_cast<CURL *>(m_curl);
    // Counts every setup attempt since the thread started and is never reset, so reconnectAttempts
    // caps the total over the whole broadcast.
    int attempts = 0;
    for (;;) {
        curl_easy_reset(curl);
        Headers headers;
        headers.add("Content-Type: application/x-wms-pushstart");
        headers.add("Cookie: " + m_cookie);
        headers.add("Expect:");
        curl_easy_setopt(curl, CURLOPT_URL, m_url.constData());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "KTVWD");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, kPushStartLength);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readCallback);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.connectTimeoutMs));
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // The stall timeout is rounded up to whole seconds, so 2500 ms gives 3 s. A transfer
        // slower than 1 byte per second for that long is aborted.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((m_options.stallTimeoutMs + 999) / 1000));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
        // Each push start begins with the header; a frame cut by a drop is sent again whole.
        if (m_headerSent && m_currentAt < m_current.size() && !m_current.startsWith("$H")) {
            std::lock_guard lock(m_mutex);
            // The requeued frame's size is added back to m_queued, so the byte count keeps
            // matching the queue.
            m_queued += size_t(m_current.size());
            m_queue.push_front(m_current);
        }
        m_current.clear();
        m_currentAt = 0;
        // With m_headerSent false, read opens the new push with the header frame.
        m_headerSent = false;
        const CURLcode rc = curl_easy_perform(curl);
        {
            std::lock_guard lock(m_mutex);
            // The loop ends normally once the end frame has gone out during close, or at once
            // after a failure.
            if (m_broken || (m_closing && m_endSent))
                break;
        }
        // The point answered or the connection dropped before the stream ended.
        QString detail = rc == CURLE_OK ? QStringLiteral("the publishing point ended the push")
                                        : QString::fromUtf8(curl_easy_strerror(rc));
        Setup again = Setup::Unreachable;
        while (again == Setup::Unreachable) {
            // When the attempts run out, the push is reported lost with the last reason seen.
            if (++attempts > m_options.reconnectAttempts) {
                fail(LiveText::kPushLost, detail);
                break;
            }
            {
                std::unique_lock lock(m_mutex);
                // The pause ends early only on a failure; a close still waits for it.
                m_wake.wait_for(lock, std::chrono::milliseconds(m_options.reconnectPauseMs),
                                [this] { return m_broken; });
                if (m_broken)
                    break;
            }
            // setup reuses the handle and, on failure, replaces the detail with its own reason.
            again = setup(&detail);
        }
        if (again == Setup::Refused)
            fail(LiveText::kPushRefused, detail);
        // A refusal or exhausted attempts end the thread. Done starts a new push with the cookie
        // just obtained.
        if (again != Setup::Done)
            break;
        ++m_reconnections;
    }
    // The worker frees the handle itself, and close then finds m_curl null after the join.
    curl_easy_cleanup(curl);
    m_curl = nullptr;
}

size_t CurlPushClient::readCallback(char *buffer, size_t size, size_t count, void *self)
{
    // curl passes the CURLOPT_READDATA pointer as self.
    return static_cast<CurlPushClient *>(self)->read(buffer, size * count);
}

size_t CurlPushClient::read(char *buffer, size_t size)
{
    // A new frame is fetched only once curl has taken all of the current one. A frame larger than
    // curl's buffer spans several calls.
    if (m_currentAt >= m_current.size()) {
        std::unique_lock lock(m_mutex);
        if (!m_headerSent) {
            // Every push starts with the header, so read waits until the framer has seen it. A
            // close before that aborts the push.
            m_wake.wait(lock, [this] { return m_framer.headerKnown() || m_closing || m_broken; });
            if (m_broken || !m_framer.headerKnown())
                return CURL_READFUNC_ABORT;
            m_current = m_framer.headerFrame();
            m_headerSent = true;
        } else if (m_endSent || m_broken) {
            return CURL_READFUNC_ABORT;
        } else {
            // The queue is checked before closing, so queued frames drain before the end frame
            // goes out.
            m_wake.wait(lock, [this] { return !m_queue.empty() || m_closing || m_broken; });
            if (m_broken)
                return CURL_READFUNC_ABORT;
            if (!m_queue.empty()) {
                m_current = std::move(m_queue.front());
                m_queue.pop_front();
                m_queued -= size_t(m_current.size());
            } else {
                m_current = AsfPushFramer::endFrame();
                m_endSent = true;
            }
        }
        m_currentAt = 0;
    }
    // For example, a 16384-byte buffer and a 20000-byte frame give 16384 bytes now and 3616 on the
    // next call.
    const size_t n = std::min(size, size_t(m_current.size() - m_currentAt));
    memcpy(buffer, m_current.constData() + m_currentAt, n);
    m_currentAt += qsizetype(n);
    // m_sent counts every byte handed to curl, including frames sent again after a drop.
    m_sent += n;
    return n;
}

void CurlPushClient::write(const char *data, size_t size)
{
    QString problem;
    {
        std::lock_guard lock(m_mutex);
        // Once the push has failed or close has begun, further muxer output is dropped.
        if (m_broken || m_closing)
            return;
        if (!m_framer.append(data, size)) {
            problem = m_framer.error();
        } else {
            QByteArray frame;
            while (m_framer.takeFrame(&frame)) {
                // The header goes out at the start of each push from the framer itself.
                if (frame.startsWith("$H"))
                    continue;
                m_queued += size_t(frame.size());
                m_queue.push_back(std::move(frame));
            }
            // More than maxQueuedBytes waiting means the publishing point is not keeping up, and
            // the push is treated as lost.
            if (m_queued > m_options.maxQueuedBytes)
                problem = QStringLiteral("%1 bytes wait for the publishing point").arg(m_queued);
        }
    }
    if (!problem.isEmpty())
        fail(LiveText::kPushLost, problem);
    else
        m_wake.notify_all();
}

void CurlPushClient::close()
{
    {
        std::lock_guard lock(m_mutex);
        // Closing makes read send the end frame once the queue is empty, and makes write drop
        // further output.
        m_closing = true;
    }
    m_wake.notify_all();
    // The join blocks until run leaves its loop.
    if (m_thread.joinable())
        m_thread.join();
    // The handle is still held here only when no worker thread took it over.
    if (m_curl) {
        curl_easy_cleanup(static_cast<CURL *>(m_curl));
        m_curl = nullptr;
    }
}

// An exported C-linkage factory; the caller owns the returned client.
extern "C" Q_DECL_EXPORT PushClient *ktvCreatePushClient()
{
    return new CurlPushClient;
}
