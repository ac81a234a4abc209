#include "DiagnosticLog.h"

#include <QFile>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace DiagnosticLog {
namespace {

// Lines are handed to a thread of the log's own that writes them to the file.
// The remote control's request threads log every request: a file write (or a
// caller preempted in the middle of one) under a shared lock would make all
// the others wait behind it. So a caller only pushes its line onto a lock-free
// list, and takes the writer's lock only to wake it when the list was empty.
// The writer wakes at once, so a crash loses at most the last moment's lines.
constexpr std::chrono::milliseconds kGatherTime { 2 };

class Writer {
public:
    ~Writer() { stop(); }

    void start(int fd)
    {
        stop();
        std::lock_guard lock(m_mutex);
        delete takeAll(); // lines that came in after an earlier close
        m_fd = fd;
        m_stopping = false;
        m_thread = std::thread([this] { run(); });
    }

    // Writes what is queued, then closes the file.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
        writeAll(takeAll());
        ::close(m_fd);
        m_fd = -1;
    }

    void add(const QByteArray &text)
    {
        auto *line = new Line { text, nullptr };
        Line *head = m_head.load(std::memory_order_relaxed);
        do
            line->next = head;
        while (!m_head.compare_exchange_weak(head, line, std::memory_order_release, std::memory_order_relaxed));
        if (!head) {
            std::lock_guard lock(m_mutex);
            m_wake.notify_one();
        }
    }

private:
    struct Line {
        QByteArray text;
        Line *next;
        ~Line()
        {
            // Iteratively, so a long list cannot exhaust the stack.
            while (Line *rest = next) {
                next = rest->next;
                rest->next = nullptr;
                delete rest;
            }
        }
    };

    // The whole list, oldest line first.
    Line *takeAll()
    {
        Line *newestFirst = m_head.exchange(nullptr, std::memory_order_acquire);
        Line *oldestFirst = nullptr;
        while (newestFirst) {
            Line *next = newestFirst->next;
            newestFirst->next = oldestFirst;
            oldestFirst = newestFirst;
            newestFirst = next;
        }
        return oldestFirst;
    }

    void run()
    {
        for (;;) {
            bool last = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_head.load(std::memory_order_relaxed) || m_stopping; });
                last = m_stopping;
            }
            writeAll(takeAll());
            if (last)
                return;
            // Lines that come in the meantime are written together on the
            // next turn: under a stream of lines the writer neither wakes for
            // each one nor preempts the thread that logged it.
            std::this_thread::sleep_for(kGatherTime);
        }
    }

    // A short write (a full disk) loses lines only: the log is a diagnostic
    // and must never stop the client.
    void writeAll(Line *lines) const
    {
        QByteArray text;
        for (const Line *line = lines; line; line = line->next)
            text += line->text;
        delete lines;
        for (qsizetype done = 0; done < text.size();) {
            const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            done += n;
        }
    }

    std::atomic<Line *> m_head { nullptr };
    std::mutex m_mutex; // for waking the writer
    std::condition_variable m_wake;
    bool m_stopping = false;
    int m_fd = -1;
    std::thread m_thread;
};

Writer g_writer; // its destructor writes what is still queued at exit
std::mutex g_openLock; // open() and close() against each other
std::atomic<bool> g_open { false }; // read without a lock: most runs log nothing

// "2026-12-13T02:00:37.123 " in local time. QDateTime's local time takes a
// process-wide lock and looks at the zone file again on every call, and even
// localtime_r takes the C library's zone lock: each thread converts a given
// second once and keeps the text.
int formatTime(char *out, size_t size)
{
    thread_local time_t shownSecond = -1;
    thread_local char shown[64] = {};
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec != shownSecond) {
        tm local {};
        localtime_r(&now.tv_sec, &local);
        std::snprintf(shown, sizeof shown, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
            local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
        shownSecond = now.tv_sec;
    }
    return std::snprintf(out, size, "%s.%03ld ", shown, now.tv_nsec / 1000000);
}

} // namespace

bool open(const QString &path, QString *error)
{
    std::lock_guard lock(g_openLock);
    // Appended, so lines already in the file stay. The log names accounts,
    // servers and the callers of the remote control: for the owner's eyes
    // only, also when an earlier run left the file readable by others.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat info { };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    g_writer.start(fd);
    g_open = true;
    return true;
}

void close()
{
    std::lock_guard lock(g_openLock);
    g_open = false;
    g_writer.stop();
}

bool isOpen()
{
    return g_open;
}

void write(const QString &category, const QString &text)
{
    if (!g_open)
        return;
    QString flat = text;
    flat.replace(u'\r', u' ').replace(u'\n', u' ');
    char stamp[64];
    const int stampLength = formatTime(stamp, sizeof stamp);
    QByteArray line;
    line.reserve(stampLength + category.size() + flat.size() * 3 + 2);
    line.append(stamp, stampLength).append(category.toUtf8()).append(' ').append(flat.toUtf8()).append('\n');
    g_writer.add(line);
}

} // namespace DiagnosticLog
