/*
 * Checks that CommandLine::parse reads server overrides, a log file, the remote-control port and
 * the test-capture flag from an argument list whose first entry is the program name, and that a
 * malformed option leaves a non-empty error.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, ServerOverridesAndLogFile)
{
    // --server takes its value either as the next argument or after "="; the network name is
    // lower-cased and a trailing slash is dropped from the address.
    const CommandLine ok = CommandLine::parse({QStringLiteral("kestreltv"), QStringLiteral("--server"),
                                               QStringLiteral("Velmar=http://127.0.0.1:8080/"),
                                               QStringLiteral("--server=zelcom=http://127.0.0.2"),
                                               QStringLiteral("--log"), QStringLiteral("/tmp/k.log"),
                                               QStringLiteral("--remote-port=19181"), QStringLiteral("--test-capture")});
    ASSERT_TRUE(ok.error.isEmpty()) << ok.error.toStdString();
    ASSERT_EQ(ok.servers.size(), 2);
    EXPECT_EQ(ok.servers[0].first, QStringLiteral("velmar"));
    EXPECT_EQ(ok.servers[0].second, QStringLiteral("http://127.0.0.1:8080"));
    EXPECT_EQ(ok.servers[1].second, QStringLiteral("http://127.0.0.2"));
    EXPECT_EQ(ok.logFile, QStringLiteral("/tmp/k.log"));
    EXPECT_EQ(ok.remotePort, 19181);
    EXPECT_TRUE(ok.testCapture);
    EXPECT_EQ(CommandLine::parse({QStringLiteral("kestreltv")}).remotePort, 81);
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("kestreltv")}).testCapture);

    // Refused: options missing their value, an override without an address, a non-http scheme, an
    // address with a path, unknown options, a port of zero or not a number, and a value given to
    // the flag.
    for (const char *bad : {"--server", "--server=velmar", "--server=velmar=ftp://x", "--server=velmar=http://h/path",
                            "--log", "--frobnicate", "--remote-port", "--remote-port=0", "--remote-port=http", "--test-capture=1"}) {
        EXPECT_FALSE(CommandLine::parse({QStringLiteral("kestreltv"), QString::fromLatin1(bad)}).error.isEmpty()) << bad;
    }
}
