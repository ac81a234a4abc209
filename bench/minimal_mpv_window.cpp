// Baseline for the idle memory benchmark: the minimal Qt Widgets window of
// the start-up benchmark (minimal_window.cpp) plus one libmpv handle made with
// the options of the client's sound logo player (tv/MpvWelcomeSound.cpp), the
// one handle a signed-in client holds before it plays anything. Given a
// file, the handle plays it once, as the client plays its sound logo at
// sign-in. bench/memory.sh subtracts minimal-window from this to get libmpv's
// own cost.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include <clocale>
#include <mpv/client.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C"); // libmpv refuses to start otherwise

    mpv_handle *mpv = mpv_create();
    if (!mpv)
        return 1;
    mpv_set_option_string(mpv, "vid", "no");
    mpv_set_option_string(mpv, "vo", "null");
    mpv_set_option_string(mpv, "terminal", "no");
    mpv_set_option_string(mpv, "idle", "yes");
    mpv_set_option_string(mpv, "config", "no");
    mpv_set_option_string(mpv, "osc", "no");
    mpv_set_option_string(mpv, "ytdl", "no");
    mpv_set_option_string(mpv, "load-stats-overlay", "no");
    mpv_set_option_string(mpv, "load-osd-console", "no");
    if (mpv_initialize(mpv) < 0)
        return 1;
    if (argc > 1) {
        const char *command[] = { "loadfile", argv[1], nullptr };
        mpv_command_async(mpv, 0, command);
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    window.setCentralWidget(new QLabel(QStringLiteral("Hello"), &window));
    window.resize(800, 600);
    window.show();

    const int result = app.exec();
    mpv_terminate_destroy(mpv);
    return result;
}
