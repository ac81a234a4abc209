#include "protocol/CurlTransport.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "tv/ThumbnailDownloads.h"

#include <QSet>
#include <QUrl>
#include <gtest/gtest.h>

namespace {
std::unique_ptr<HttpTransport> curl()
{
    CurlTransport::Options options;
    options.totalTimeoutMs = 5000;
    return std::make_unique<CurlTransport>(options);
}

QString requestedPath(const QByteArray &head)
{
    const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
    return words.size() > 1 ? QUrl::fromPercentEncoding(words.at(1)) : QString();
}
} // namespace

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
        ThumbnailDownloads downloads(dir.path(), curl);
        downloads.start(names, base, false);
        downloads.wait();
    }
    QSet<QString> asked;
    for (const QByteArray &head : server.requests())
        asked.insert(requestedPath(head));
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
    downloads.start({QStringLiteral("../kestreltv"), QStringLiteral("a/b"), QStringLiteral(".hidden"), QString()},
                    base, false);
    downloads.wait();
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("kestreltv.bmp"))));
}
