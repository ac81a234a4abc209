#pragma once

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class HttpTransport;

// Channel pictures that are missing from the "thumbs" folder are fetched in
// the background by a few workers that take names from one queue. A list
// from the server can name hundreds of channels: the workers bound how many
// transfers run at once, and a newer list replaces what is still waiting
// from an older one (those channels are no longer shown). A new picture
// shows from the next channel list build on.
class ThumbnailDownloads
{
public:
    using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;

    static constexpr int kWorkers = 3;

    // The picture port of the central host: 82, or 9010 in the zelcom edition.
    static QString address(const QString &serverBaseAddress, const QString &name, bool zelcomEdition);
    // A name the server sends must stay a file name inside the thumbs folder.
    static bool isSafeName(const QString &name);

    ThumbnailDownloads(QString thumbsFolder, TransportFactory makeTransport);
    // Drops what waits and waits for the transfers running (each is bounded in time).
    ~ThumbnailDownloads();

    // Queues the names in place of those still waiting from an earlier call.
    void start(const QStringList &names, const QString &serverBaseAddress, bool zelcomEdition);
    // Tests: waits until every transfer queued so far has ended.
    void wait();

    // One transfer: the picture is written whole or not at all; on any
    // failure no file is left behind.
    static bool fetch(HttpTransport &transport, const QString &address, const QString &target);

private:
    struct Job
    {
        QString address;
        QString target;
    };

    void ensureWorkers();
    void work();

    QString m_folder;
    TransportFactory m_makeTransport;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    QStringList m_running; // targets being fetched now
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
