// Baseline for the startup benchmark: the least a Qt Widgets program can do to
// put a window on screen. bench/startup.sh starts it the same way as the client
// and compares time-to-map and resident memory against it.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.resize(800, 600);
    window.show();

    return app.exec();
}
