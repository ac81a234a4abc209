/*
 * Tests CurlFtpTransfer against a real FTP server run as a Python script on loopback, and the
 * FtpAddress helpers that derive the FTP host, port and URL. Each test makes temporary server and
 * local folders, starts FtpServer, builds a transfer from its account options, and checks the
 * results, the error texts and the files on both sides. Progress callbacks are used to kill the
 * server or cancel mid-transfer, and throttling slows the server so the cut comes while bytes are
 * still moving.
 */
#include "protocol/CurlFtpTransfer.h"
#include "protocol/FtpAddress.h"
#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Account the script is started with and the transfer logs in with.
constexpr const char *kUser = "ktvupload";
constexpr const char *kPassword = "4821";

// pyftpdlib on a free loopback port, serving `root` to one account.
class FtpServer {
public:
    // Starts the script with the root folder and the account; a nonzero throttle is passed on to
    // slow transfers. The constructor blocks until the port is known or ten seconds pass, and
    // leaves the port at zero if the server could not start, which each test asserts.
    explicit FtpServer(const QString &root, int throttle = 0)
    {
        QStringList args { QStringLiteral(KTV_TEST_SOURCE_DIR "/support/ftp_server.py"),
            QStringLiteral("--root"), root, QStringLiteral("--user"), QString::fromLatin1(kUser),
            QStringLiteral("--password"), QString::fromLatin1(kPassword) };
        if (throttle)
            args << QStringLiteral("--throttle") << QString::number(throttle);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), args);
        m_process.waitForStarted(5000);
        // stderr carries pyftpdlib's log: wait on stdout alone for the port line.
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // Polls stdout in 100 ms steps and matches against all text read so far, since the port
        // line may arrive in pieces; the loop also ends if the process exits.
        while (m_port == 0 && m_process.state() == QProcess::Running && clock.elapsed() < 10000) {
            m_process.waitForReadyRead(100);
            out += m_process.readAllStandardOutput();
            const QRegularExpressionMatch found
                = QRegularExpression(QStringLiteral("port (\\d+)")).match(QString::fromLatin1(out));
            if (found.hasMatch())
                m_port = quint16(found.captured(1).toUInt());
        }
        if (m_port == 0)
            qWarning("the FTP server did not start: %s", m_process.readAllStandardError().constData());
    }
    ~FtpServer() { kill(); }
    // Kills the server and waits for it to end, so the port is closed when this returns. Tests
    // also call it from a progress callback to cut a transfer.
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    quint16 port() const { return m_port; }

    // Options for loopback on the server's port with short connect and stall timeouts; a different
    // password can be given to test a refused login.
    FtpTransfer::Options account(const char *password = kPassword) const
    {
        FtpTransfer::Options options;
        options.host = QStringLiteral("127.0.0.1");
        options.port = m_port;
        options.user = QString::fromLatin1(kUser);
        options.password = QString::fromLatin1(password);
        options.connectTimeoutMs = 5000;
        options.stallSeconds = 10;
        return options;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

// Deterministic bytes for transfer checks. i*131 alone repeats every 256 bytes, and the i/977 term
// shifts the values every 977 bytes, so a block written at the wrong offset would not compare
// equal.
QByteArray pattern(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 977) & 0xff);
    return bytes;
}

} // namespace

TEST(FtpTransfer, UploadsIntoNewAndExistingFoldersAndDownloadsBack)
{
    TempDir root;
    TempDir local;
    FtpServer server(root.path());
    ASSERT_NE(server.port(), 0) << "pyftpdlib did not start";
    const QByteArray picture = pattern(200 * 1000);
    local.write(QStringLiteral("car front.jpg"), picture);
    local.write(QStringLiteral("Car 100%.ini"), "[General]\r\nmessage=selling\r\n");
    // An earlier ad of the same user made the folder already.
    QDir().mkpath(root.file(QStringLiteral("alice")));

    CurlFtpTransfer ftp(server.account());
    // Records the last progress call, which must report all bytes done out of the full size.
    qint64 lastDone = 0, lastTotal = 0;
    // The remote path is a folder followed by a file name.
    const FtpTransfer::Result sent = ftp.upload(local.file(QStringLiteral("car front.jpg")),
        { QStringLiteral("alice"), QStringLiteral("car front.jpg") },
        [&](qint64 done, qint64 total) { lastDone = done, lastTotal = total; });
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_EQ(lastDone, picture.size());
    EXPECT_EQ(lastTotal, picture.size());
    EXPECT_EQ(root.read(QStringLiteral("alice/car front.jpg")), picture);

    // A folder that does not exist yet is made; "%" and spaces arrive as typed.
    const FtpTransfer::Result ini = ftp.upload(local.file(QStringLiteral("Car 100%.ini")),
        { QStringLiteral("bob"), QStringLiteral("Car 100%.ini") });
    ASSERT_TRUE(ini.ok) << ini.error.toStdString();
    EXPECT_EQ(root.read(QStringLiteral("bob/Car 100%.ini")), QByteArray("[General]\r\nmessage=selling\r\n"));

    const FtpTransfer::Result fetched = ftp.download(
        { QStringLiteral("alice"), QStringLiteral("car front.jpg") }, local.file(QStringLiteral("copy.jpg")));
    ASSERT_TRUE(fetched.ok) << fetched.error.toStdString();
    EXPECT_EQ(local.read(QStringLiteral("copy.jpg")), picture);

    // A missing remote file fails with an error naming it, and the earlier copy.jpg must be
    // neither replaced nor emptied.
    const FtpTransfer::Result missing = ftp.download(
        { QStringLiteral("alice"), QStringLiteral("none.jpg") }, local.file(QStringLiteral("copy.jpg")));
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("none.jpg"))) << missing.error.toStdString();
    EXPECT_EQ(local.read(QStringLiteral("copy.jpg")), picture) << "a failed download replaced the file";
}

TEST(FtpTransfer, RefusesNamesThatLeaveTheFolderBeforeConnecting)
{
    TempDir root;
    TempDir local;
    FtpServer server(root.path());
    ASSERT_NE(server.port(), 0);
    local.write(QStringLiteral("a.jpg"), "x");
    CurlFtpTransfer ftp(server.account());
    // Each path breaks one rule: a .. folder, a separator or .. in the name, a backslash, a
    // leading dot, a line break that would add an FTP command, an empty folder, and an empty path.
    for (const QStringList &path : { QStringList { QStringLiteral(".."), QStringLiteral("a.jpg") },
             QStringList { QStringLiteral("alice"), QStringLiteral("../a.jpg") },
             QStringList { QStringLiteral("alice"), QStringLiteral("a\\b.jpg") },
             QStringList { QStringLiteral("alice"), QStringLiteral(".hidden") },
             QStringList { QStringLiteral("alice"), QStringLiteral("a\r\nDELE x") },
             QStringList { QStringLiteral(""), QStringLiteral("a.jpg") }, QStringList {} }) {
        SCOPED_TRACE(path.join(u'|').toStdString());
        const FtpTransfer::Result r = ftp.upload(local.file(QStringLiteral("a.jpg")), path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("cannot be used"))) << r.error.toStdString();
    }
    // The names are refused before anything reaches the server, so its root stays empty.
    EXPECT_TRUE(QDir(root.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(FtpTransfer, AWrongPasswordAndAMissingServerAreToldApart)
{
    TempDir root;
    TempDir local;
    local.write(QStringLiteral("a.jpg"), "x");
    quint16 port = 0;
    {
        FtpServer server(root.path());
        ASSERT_NE(server.port(), 0);
        port = server.port();
        // A wrong password must give a login error, not a connection error.
        CurlFtpTransfer ftp(server.account("0000"));
        const FtpTransfer::Result r = ftp.upload(
            local.file(QStringLiteral("a.jpg")), { QStringLiteral("alice"), QStringLiteral("a.jpg") });
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QStringLiteral("refused the login"))) << r.error.toStdString();
    }
    FtpTransfer::Options gone;
    gone.host = QStringLiteral("127.0.0.1");
    gone.port = port; // the server above has ended
    gone.user = QString::fromLatin1(kUser);
    gone.password = QString::fromLatin1(kPassword);
    CurlFtpTransfer ftp(gone);
    const FtpTransfer::Result r = ftp.upload(
        local.file(QStringLiteral("a.jpg")), { QStringLiteral("alice"), QStringLiteral("a.jpg") });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("could not connect"))) << r.error.toStdString();
}

TEST(FtpTransfer, AConnectionCutMidTransferIsAFailureAndLeavesNoPartialDownload)
{
    const QByteArray clip = pattern(1024 * 1024);
    for (const bool uploading : { true, false }) {
        SCOPED_TRACE(uploading ? "upload" : "download");
        TempDir root;
        TempDir local;
        root.write(QStringLiteral("alice/clip.wmv"), clip);
        local.write(QStringLiteral("clip.wmv"), clip);
        local.write(QStringLiteral("old.wmv"), "the file before");
        // Throttled to 64 KiB so a 1 MiB clip runs long enough for the callback to kill the server
        // after 100 KiB.
        FtpServer server(root.path(), 64 * 1024);
        ASSERT_NE(server.port(), 0);
        CurlFtpTransfer ftp(server.account());
        // Kills the server once more than 100 KiB have passed; the transfer must then report a
        // cut, not a cancel.
        const auto cutAfterSomeBytes = [&](qint64 done, qint64) {
            if (done > 100 * 1024)
                server.kill();
        };
        const FtpTransfer::Result r = uploading
            ? ftp.upload(local.file(QStringLiteral("clip.wmv")),
                { QStringLiteral("bob"), QStringLiteral("clip.wmv") }, cutAfterSomeBytes)
            : ftp.download({ QStringLiteral("alice"), QStringLiteral("clip.wmv") },
                local.file(QStringLiteral("old.wmv")), cutAfterSomeBytes);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_TRUE(r.error.contains(QStringLiteral("was cut"))) << r.error.toStdString();
        // A failed download must leave the earlier local file with its old bytes.
        if (!uploading) {
            EXPECT_EQ(local.read(QStringLiteral("old.wmv")), QByteArray("the file before"));
        }
    }
}

TEST(FtpTransfer, CancelStopsTheRunningTransferAndTheNextOnes)
{
    TempDir root;
    TempDir local;
    local.write(QStringLiteral("clip.wmv"), pattern(1024 * 1024));
    FtpServer server(root.path(), 64 * 1024);
    ASSERT_NE(server.port(), 0);
    CurlFtpTransfer ftp(server.account());
    // cancel is called from inside the progress callback, at the first progress report with bytes
    // done.
    const FtpTransfer::Result r = ftp.upload(local.file(QStringLiteral("clip.wmv")),
        { QStringLiteral("bob"), QStringLiteral("clip.wmv") }, [&](qint64 done, qint64) {
            if (done > 0)
                ftp.cancel();
        });
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled) << r.error.toStdString();
    // The cancel stays in force: a later upload on the same object is cancelled too, and no file
    // appears on the server.
    const FtpTransfer::Result next = ftp.upload(
        local.file(QStringLiteral("clip.wmv")), { QStringLiteral("bob"), QStringLiteral("again.wmv") });
    EXPECT_TRUE(next.cancelled);
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("bob/again.wmv"))));
}

TEST(FtpAddress, PortFollowsTheNetworkAndTheServerAddress)
{
    // Without a port in the base address the FTP port is 21, or 22 when _edu appears in the host
    // or path. With port 8080 or 9080 it becomes 8021 or 9021, one higher for _edu. An IPv6 host
    // loses its brackets.
    struct Case {
        const char *base;
        const char *host;
        quint16 port;
    } cases[] = {
        { "http://ads.example.net", "ads.example.net", 21 },
        { "http://tv_edu.example.net", "tv_edu.example.net", 22 },
        { "http://127.0.0.1:8080", "127.0.0.1", 8021 },
        { "http://127.0.0.1:8080/_edu", "127.0.0.1", 8022 },
        { "http://[::1]:9080", "::1", 9021 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        QString host;
        quint16 port = 0;
        FtpAddress::forServer(QString::fromLatin1(c.base), &host, &port);
        EXPECT_EQ(host, QString::fromLatin1(c.host));
        EXPECT_EQ(port, c.port);
    }
    // url escapes space, #, ? and % in each segment and puts an IPv6 host back in brackets.
    EXPECT_EQ(
        FtpAddress::url(QStringLiteral("::1"), 21, { QStringLiteral("al ice"), QStringLiteral("a#b?%.jpg") }),
        QByteArray("ftp://[::1]:21/al%20ice/a%23b%3F%25.jpg"));
}
