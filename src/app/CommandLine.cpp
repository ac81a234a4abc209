/*
 * Turns the argument list into a CommandLine value: server overrides, a log file, the
 * remote-control port and the test-capture flag. Reading starts at index 1, skipping the program
 * name. The first bad argument sets error and returns at once, along with whatever was parsed
 * before it. Options that take a value accept either "--opt=value" or "--opt value".
 */
#include "CommandLine.h"

#include <QUrl>

QString CommandLine::helpText()
{
    return QStringLiteral(
        "Usage: kestreltv [--server NAME=URL]... [--log FILE] [--remote-port N] [--test-capture]\n"
        "  --server NAME=URL  use URL (http://host[:port]) as network NAME's central server\n"
        "  --log FILE         append timestamped diagnostic lines to FILE\n"
        "  --remote-port N    serve the remote control page on port N (default 81)\n"
        "  --test-capture     offer a test picture with a clock and a test tone as Go Live devices\n");
}

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // The spaced form consumes the next argument by advancing i, so a "--log" given last
        // yields nothing and is reported as an error.
        auto takeValue = [&](const QString &option) -> std::optional<QString> {
            if (arg.startsWith(option + u'='))
                return arg.mid(option.size() + 1);
            if (arg == option && i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (arg == u"--help" || arg == u"-h") {
            result.helpShown = true;
        } else if (arg.startsWith(u"--server")) {
            const auto value = takeValue(QStringLiteral("--server"));
            const qsizetype eq = value ? value->indexOf(u'=') : -1;
            if (eq <= 0) {
                result.error = QStringLiteral("--server needs NAME=URL");
                return result;
            }
            QString url = value->mid(eq + 1);
            while (url.endsWith(u'/'))
                url.chop(1);
            const QUrl parsed(url, QUrl::StrictMode);
            if (!parsed.isValid() || parsed.scheme() != u"http" || parsed.host().isEmpty()
                || !parsed.path().isEmpty()) {
                result.error = QStringLiteral("--server %1: the address must be http://host[:port]")
                                   .arg(*value);
                return result;
            }
            // Names are lower-cased, and a repeated name is appended again.
            result.servers.append({value->left(eq).toLower(), url});
        } else if (arg.startsWith(u"--log")) {
            const auto value = takeValue(QStringLiteral("--log"));
            if (!value || value->isEmpty()) {
                result.error = QStringLiteral("--log needs a file name");
                return result;
            }
            result.logFile = *value;
        } else if (arg == u"--test-capture") {
            result.testCapture = true;
        } else if (arg.startsWith(u"--remote-port")) {
            const auto value = takeValue(QStringLiteral("--remote-port"));
            bool ok = false;
            const int port = value ? value->toInt(&ok) : 0;
            // A value that is not a whole number, e.g. "81a", leaves ok false and gives the same
            // error as an out-of-range port.
            if (!ok || port < 1 || port > 65535) {
                result.error = QStringLiteral("--remote-port needs a port number from 1 to 65535");
                return result;
            }
            result.remotePort = port;
        } else {
            result.error = QStringLiteral("unknown argument: ") + arg;
            return result;
        }
    }
    return result;
}
