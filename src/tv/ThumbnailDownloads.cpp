/*
 * Fetches channel pictures in the background through a fixed pool of threads that share one queue
 * under a mutex. `start` builds a deduplicated job list on the calling thread and then swaps it in
 * for whatever is still waiting. Workers move each job's target into `m_running` while fetching,
 * so a later `start` will not queue the same file twice. One condition variable wakes the workers
 * for new jobs or stop, and wakes `wait()` when the work drains. The destructor clears the queue
 * and joins every worker.
 */
#include "ThumbnailDownloads.h"

#include "app/AtomicFile.h"
#include "app/DiagnosticLog.h"
#include "protocol/HttpTransport.h"
#include "protocol/ServerAddress.h"

#include <QFile>
#include <QSet>
#include <QUrl>
#include <system_error>

namespace {
constexpr int kThumbnailPort = 82;
constexpr int kZelcomThumbnailPort = 9010;
} // namespace

QString ThumbnailDownloads::address(const QString &serverBaseAddress, const QString &name, bool zelcomEdition)
{
    // Example: the name "News 1" becomes ".../News%201.bmp" on port 82.
    return ServerAddress::onPort(serverBaseAddress, zelcomEdition ? kZelcomThumbnailPort : kThumbnailPort)
           + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(name + QStringLiteral(".bmp")));
}

bool ThumbnailDownloads::isSafeName(const QString &name)
{
    // Rejecting separators, a leading dot and NUL keeps the target as one plain file inside the
    // thumbs folder.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && !name.startsWith(u'.')
           && !name.contains(QChar(0));
}

ThumbnailDownloads::ThumbnailDownloads(QString thumbsFolder, TransportFactory makeTransport)
    : m_folder(std::move(thumbsFolder)), m_makeTransport(std::move(makeTransport))
{
}

ThumbnailDownloads::~ThumbnailDownloads()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Jobs still queued are dropped; only transfers already running are waited for by the
        // joins below.
        m_queue.clear();
    }
    m_changed.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

bool ThumbnailDownloads::fetch(HttpTransport &transport, const QString &address, const QString &target)
{
    const HttpResult result = transport.get(address.toUtf8());
    if (result.ok && !result.body.isEmpty() && AtomicFile::write(target, result.body))
        return true;
    // A failed or empty response removes the target, including any picture that was there before.
    QFile::remove(target);
    return false;
}

void ThumbnailDownloads::start(const QStringList &names, const QString &serverBaseAddress, bool zelcomEdition)
{
    // Everything a worker reads is its own copy, taken now.
    std::deque<Job> jobs;
    // A name repeated in one list is queued once, keyed by its target file.
    QSet<QString> queued;
    for (const QString &name : names) {
        const QString target = m_folder + name + QStringLiteral(".bmp");
        if (isSafeName(name) && !queued.contains(target)) {
            queued.insert(target);
            jobs.push_back({address(serverBaseAddress, name, zelcomEdition), target});
        }
    }
    {
        std::lock_guard lock(m_mutex);
        // A target a worker is fetching right now is not queued again.
        std::erase_if(jobs, [this](const Job &job) { return m_running.contains(job.target); });
        m_queue = std::move(jobs);
    }
    ensureWorkers();
    m_changed.notify_all();
}

void ThumbnailDownloads::ensureWorkers()
{
    // Threads are made once, up to three, and reused by every later `start`.
    while (m_workers.size() < size_t(kWorkers)) {
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error &error) {
            // Pictures can wait: the workers there are carry on.
            DiagnosticLog::write(QStringLiteral("thumbnails"),
                                 QStringLiteral("no worker: ") + QString::fromLocal8Bit(error.what()));
            break;
        }
    }
    // With no worker at all, nothing would drain the queue, so it is emptied; this also keeps
    // `wait()` from blocking forever.
    if (m_workers.empty()) {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
    }
}

void ThumbnailDownloads::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Stop wins over pending jobs, though the destructor has already emptied the queue.
            if (m_stopping)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_running.append(job.target);
        }
        // When the factory returns no transport, the job is simply dropped.
        if (std::unique_ptr<HttpTransport> transport = m_makeTransport())
            fetch(*transport, job.address, job.target);
        {
            std::lock_guard lock(m_mutex);
            m_running.removeOne(job.target);
        }
        // This wakes `wait()`, which checks that both the queue and `m_running` are empty.
        m_changed.notify_all();
    }
}

void ThumbnailDownloads::wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty() && m_running.isEmpty(); });
}
