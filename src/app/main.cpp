#include "AppInfo.h"
#include "CommandLine.h"
#include "DiagnosticLog.h"
#include "KestrelApp.h"
#include "NetworkTables.h"
#include "SingleInstance.h"
#include "TerminationWatcher.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <clocale>
#include <cstdio>

// Starts the client. It parses the command line and checks the server names and the log file
// before any display is opened, then creates the application, makes sure only one client runs per
// session, and hands control to KestrelApp with SIGTERM and SIGINT routed to its close request.
int main(int argc, char *argv[])
{
    // Options are checked before the display is opened, so --help and
    // mistakes are answered without one.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine options = CommandLine::parse(arguments);
    if (options.helpShown) {
        std::fputs(qPrintable(CommandLine::helpText()), stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "kestreltv: %s\n%s", qPrintable(options.error),
                     qPrintable(CommandLine::helpText()));
        // Exit status 2 marks a usage or set-up error; 0 marks a normal end, including --help.
        return 2;
    }
    const QStringList networks = NetworkTables().knownNames();
    for (const auto &server : options.servers) {
        // Each server option is a pair whose first part must name a network that NetworkTables
        // knows.
        if (!networks.contains(server.first)) {
            std::fprintf(stderr, "kestreltv: --server: no network is named \"%s\" (known: %s)\n",
                         qPrintable(server.first), qPrintable(networks.join(QStringLiteral(", "))));
            return 2;
        }
    }
    if (!options.logFile.isEmpty()) {
        QString error;
        if (!DiagnosticLog::open(options.logFile, &error)) {
            std::fprintf(stderr, "kestreltv: cannot write %s: %s\n", qPrintable(options.logFile),
                         qPrintable(error));
            return 2;
        }
    }

    // No Qt::AA_ShareOpenGLContexts here: it would make Qt load the GL driver
    // at start. The shared context is made before the first player or page
    // (tv/SharedGlContext.h).
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppInfo::kTitle);
    QApplication::setApplicationVersion(AppInfo::kDisplayVersion);
    // Hiding every window does not end the event loop; ending is left to the client.
    QApplication::setQuitOnLastWindowClosed(false);
    // Media libraries parse numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                            AppInfo::kInstanceName);
    // A refused start knocks so the running client hears of it, then shows a message and exits
    // with 0.
    if (!instance.acquire()) {
        instance.knock();
        DiagnosticLog::write(QStringLiteral("startup"), QStringLiteral("already running"));
        QMessageBox box(QMessageBox::NoIcon, AppInfo::kTitle, AppInfo::kAlreadyRunning,
                        QMessageBox::Ok);
        box.exec();
        return 0;
    }

    KestrelApp client(options);
    // Made after the client so that the connection below can target requestClose before start()
    // runs.
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &client,
                     &KestrelApp::requestClose);
    client.start();
    return app.exec();
}
