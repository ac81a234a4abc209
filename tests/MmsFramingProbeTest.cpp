/*
 * Checks MmsFramingProbe against a loopback HTTP server. Each row sets the headers and body of the
 * answer and says whether MMS framing should be detected, either from the content type in any
 * letter case or from a body starting with "$H". The test then checks that the request line
 * carries the address as written, and that a server that closes and a closed port both read as not
 * framed.
 */
#include "tv/MmsFramingProbe.h"

#include "support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

TEST(MmsFramingProbe, AServerAnsweringWithMmsFramingIsFoundOut)
{
    const struct {
        const char *what;
        QByteArray headers;
        QByteArray body;
        bool framed;
    } rows[] = {
        { "framed content type", "Content-Type: application/x-mms-framed\r\n", QByteArray("$H\x10\x00", 4),
            true },
        { "framed content type, any case, no body yet", "content-type: Application/X-MMS-Framed\r\n", {},
            true },
        { "a body starting with $H", "Content-Type: application/octet-stream\r\n",
            QByteArray("$H\x10\x00", 4), true },
        { "plain ASF", "Content-Type: video/x-ms-asf\r\n",
            QByteArray::fromHex("3026b2758e66cf11a6d900aa0062ce6c"), false },
        { "a page", "Content-Type: text/html\r\n", "<html></html>", false },
    };
    LoopbackHttpServer server;
    const QString address
        = server.baseAddress() + QStringLiteral("/live/news/News?WMBufferTime=3000?WMReconnect=-1");
    for (const auto &r : rows) {
        // Each row replaces the server's answer before the next probe.
        server.answer(200, r.body, r.headers);
        EXPECT_EQ(MmsFramingProbe::answersWithMmsFraming(address, 5000), r.framed) << r.what;
    }
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().last().startsWith(
        "GET /live/news/News?WMBufferTime=3000?WMReconnect=-1 HTTP/1.0\r\n"))
        << "the server sees the address as it is written: " << server.requests().last().constData();

    server.setMode(LoopbackHttpServer::Mode::Close);
    EXPECT_FALSE(MmsFramingProbe::answersWithMmsFraming(address, 5000)) << "no answer";
    // Starts a server only to take its port, then lets it go out of scope, so the port is closed
    // when probed.
    const quint16 closedPort = [] {
        LoopbackHttpServer gone;
        return gone.port();
    }();
    EXPECT_FALSE(MmsFramingProbe::answersWithMmsFraming(
        QStringLiteral("http://127.0.0.1:%1/live").arg(closedPort), 5000));
}
