/*
 * Tests the thumbnail downloader: how it builds each channel's picture address, that it fetches
 * one file per name into its folder, that it deletes the file of a failed download, that it skips
 * names that would leave the folder, that it caps simultaneous transfers at its worker count, and
 * that a new list replaces names not yet started. The network tests use curl against a loopback
 * HTTP server, passing the server's port minus two as the base. The concurrency tests instead give
 * the downloader a factory of GatedTransport objects that all block on one shared Gate until the
 * test opens it, so the test can count simultaneous transfers and see which names were requested.
 */
#include "protocol/CurlTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "tv/ThumbnailDownloads.h"

#include <QSet>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <gtest/gtest.h>

namespace {
// Transport factory for the network tests: each call makes a new curl transport whose transfers
// end after 5000 ms in total, so a stalled loopback request fails the test instead of hanging it.
std::unique_ptr<HttpTransport> curl()
{
    CurlTransport::Options options;
    options.totalTimeoutMs = 5000;
    return std::make_unique<CurlTransport>(options);
}

// The downloader at its seam: every transfer waits at a gate the test opens,
// and the gate counts how many transfers wait at once.
struct Gate
{
    // Guards every field below; both GatedTransport::get and the test thread take it before
    // reading or changing them.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // running counts transfers now blocked in get; most keeps its peak, which the tests compare
    // with ThumbnailDownloads::kWorkers.
    int running = 0;
    int most = 0;
    // Requested file names, percent-decoded, in the order the transfers reached the gate.
    QStringList asked;

    // Waits for a state of the workers; bounded, so a fault fails instead of hanging.
    bool waitUntil(const std::function<bool()> &holds)
    {
        std::unique_lock lock(mutex);
        // The predicate is checked under the mutex, so it may read the fields directly; returns
        // false if it is still untrue after five seconds.
        return changed.wait_for(lock, std::chrono::seconds(5), holds);
    }
    void release()
    {
        {
            // open is set under the lock before notify_all, so a transfer that has just checked it
            // cannot miss the wake-up.
            std::lock_guard lock(mutex);
            open = true;
        }
        changed.notify_all();
    }
};

class GatedTransport : public HttpTransport
{
public:
    explicit GatedTransport(Gate &gate) : m_gate(gate) {}
    // Records the name, raises running and its peak, wakes any waitUntil, then blocks until
    // release; every transfer answers 200 with the same body, so each name's file should end up
    // holding "BM picture".
    HttpResult get(const QByteArray &url) override
    {
        std::unique_lock lock(m_gate.mutex);
        // Keeps only the last path segment, e.g. .../Channel%201.bmp is recorded as "Channel
        // 1.bmp".
        m_gate.asked.append(QUrl::fromPercentEncoding(url.mid(url.lastIndexOf('/') + 1)));
        m_gate.most = std::max(m_gate.most, ++m_gate.running);
        m_gate.changed.notify_all();
        m_gate.changed.wait(lock, [this] { return m_gate.open; });
        --m_gate.running;
        return {true, 200, "BM picture", {}};
    }

private:
    Gate &m_gate;
};

// Builds prefix plus 1..count, e.g. ("Old ", 3) gives "Old 1", "Old 2", "Old 3".
QStringList channelNames(const QString &prefix, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(prefix + QString::number(i));
    return names;
}

QString requestedPath(const QByteArray &head)
{
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    return words.size() > 1 ? QUrl::fromPercentEncoding(words.at(1)) : QString();
}
} // namespace

// The picture port comes from the base: a bare host gets 82, or 9010 when the last argument is
// true, and a base with port 18080 gets 18082, two more; the name is percent-encoded.
TEST(ThumbnailDownloads, Addresses)
{
    EXPECT_EQ(ThumbnailDownloads::address(QStringLiteral("http://tv.example"), QStringLiteral("Kestrel News"), false),
              QStringLiteral("http://tv.example:82/Kestrel%20News.bmp"));
    EXPECT_EQ(ThumbnailDownloads::address(QStringLiteral("http://tv.example"), QStringLiteral("Kids"), true),
              QStringLiteral("http://tv.example:9010/Kids.bmp"));
    EXPECT_EQ(ThumbnailDownloads::address(QStringLiteral("http://127.0.0.1:18080"), QStringLiteral("Kids"), false),
              QStringLiteral("http://127.0.0.1:18082/Kids.bmp"));
}

TEST(ThumbnailDownloads, TwentyChannelsGetTwentyDownloadsEachForItsOwnName)
{
    LoopbackHttpServer server;
    server.answer(200, "BM picture");
    TempDir dir;
    QStringList names;
    for (int i = 1; i <= 20; ++i)
        names.append(QStringLiteral("Channel %1").arg(i));
    // The server's port stands for the thumbnail port 82: base port = port - 2.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port() - 2);
    {
        // The inner block destroys the downloader before the server's requests and the folder are
        // checked.
        ThumbnailDownloads downloads(dir.path(), curl);
        downloads.start(names, base, false);
        downloads.wait();
    }
    QSet<QString> asked;
    for (const QByteArray &head : server.requests())
        asked.insert(requestedPath(head));
    // Exactly twenty requests together with all twenty paths present means each name was fetched
    // once.
    EXPECT_EQ(server.requests().size(), 20);
    for (const QString &name : names) {
        EXPECT_TRUE(asked.contains(u'/' + name + QStringLiteral(".bmp"))) << name.toStdString();
        EXPECT_EQ(dir.read(name + QStringLiteral(".bmp")), QByteArray("BM picture")) << name.toStdString();
    }
}

TEST(ThumbnailDownloads, FailedDownloadsLeaveNoFile)
{
    LoopbackHttpServer server;
    TempDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port() - 2);
    struct Case
    {
        const char *what;
        LoopbackHttpServer::Mode mode;
        int status;
    } cases[] = {
        {"connection closed without an answer", LoopbackHttpServer::Mode::Close, 200},
        {"not found", LoopbackHttpServer::Mode::Answer, 404},
    };
    // One downloader per case on the same server and folder; writing a stale Docu.bmp first shows
    // that a failure removes an existing file, not only that it creates none.
    for (const Case &c : cases) {
        server.setMode(c.mode);
        server.answer(c.status, "no thumbnail");
        // What an interrupted earlier download left behind goes too.
        dir.write(QStringLiteral("Docu.bmp"), "BM half");
        ThumbnailDownloads downloads(dir.path(), curl);
        downloads.start({QStringLiteral("Docu")}, base, false);
        downloads.wait();
        EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Docu.bmp")))) << c.what;
    }
}

TEST(ThumbnailDownloads, NamesThatLeaveTheFolderAreNotFetched)
{
    LoopbackHttpServer server;
    TempDir dir;
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port() - 2);
    ThumbnailDownloads downloads(dir.path() + QStringLiteral("thumbs/"), curl);
    // A parent-relative path, a name with a slash, a leading dot and an empty name: none may reach
    // the server, and the first must not create a file in dir, one level above the thumbs folder.
    downloads.start({QStringLiteral("../kestreltv"), QStringLiteral("a/b"), QStringLiteral(".hidden"), QString()},
                    base, false);
    downloads.wait();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("kestreltv.bmp"))));
}

TEST(ThumbnailDownloads, AFewWorkersFetchAtATime)
{
    TempDir dir;
    Gate gate;
    const QStringList names = channelNames(QStringLiteral("Channel "), 20);
    ThumbnailDownloads downloads(dir.path(), [&gate] { return std::make_unique<GatedTransport>(gate); });
    downloads.start(names, QStringLiteral("http://tv.example"), false);
    // Holds until kWorkers transfers are blocked at once; ASSERT ends the test if that state does
    // not come within five seconds.
    ASSERT_TRUE(gate.waitUntil([&] { return gate.running == ThumbnailDownloads::kWorkers; }));
    // Room for more transfers to begin, were there more workers.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    gate.release();
    downloads.wait();
    // The peak equals kWorkers, so the limit was reached and was never passed during the pause.
    EXPECT_EQ(gate.most, ThumbnailDownloads::kWorkers);
    EXPECT_EQ(gate.asked.size(), names.size());
    for (const QString &name : names)
        EXPECT_EQ(dir.read(name + QStringLiteral(".bmp")), QByteArray("BM picture")) << name.toStdString();
}

TEST(ThumbnailDownloads, ANewListReplacesTheNamesStillWaiting)
{
    TempDir dir;
    Gate gate;
    const QStringList first = channelNames(QStringLiteral("Old "), 10);
    ThumbnailDownloads downloads(dir.path(), [&gate] { return std::make_unique<GatedTransport>(gate); });
    downloads.start(first, QStringLiteral("http://tv.example"), false);
    ASSERT_TRUE(gate.waitUntil([&] { return gate.running == ThumbnailDownloads::kWorkers; }));
    // The gate is still closed, so the names recorded so far are exactly those the workers are
    // running.
    QStringList taken;
    {
        std::lock_guard lock(gate.mutex);
        for (const QString &asked : gate.asked)
            taken.append(asked.chopped(4)); // without ".bmp"
    }
    // The next list: new names, one being fetched now and one still waiting from the first.
    const QString waiting
        = *std::find_if(first.begin(), first.end(), [&](const QString &n) { return !taken.contains(n); });
    const QStringList second = channelNames(QStringLiteral("New "), 4) << taken.first() << waiting;
    downloads.start(second, QStringLiteral("http://tv.example"), false);
    gate.release();
    downloads.wait();

    // Each running old name once, the four new names, and the waiting old name; taken.first() is
    // also in the second list but, already running, is not fetched a second time.
    QStringList expected = taken;
    expected << channelNames(QStringLiteral("New "), 4) << waiting;
    QStringList asked;
    for (const QString &file : gate.asked)
        asked.append(file.chopped(4));
    asked.sort();
    expected.sort();
    EXPECT_EQ(asked, expected) << "only what was running and the new list are fetched, each once";
}
