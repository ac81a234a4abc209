// Baseline for the memory benchmark: the least a QtWebEngine program does to
// show one page in a window. bench/memory.sh shows the sponsor page in it
// beside mpv playing the same stream, and compares their memory with the client's.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QWebEngineView view;
    view.setWindowTitle(QStringLiteral("Minimal web view"));
    view.resize(400, 300);
    view.load(QUrl(QString::fromLocal8Bit(argv[1])));
    view.show();
    return app.exec();
}
