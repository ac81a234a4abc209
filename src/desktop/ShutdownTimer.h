#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QMenu;
class QWidget;
class ShutdownPrompt;

// The automatic shutdown of the pop-up menu's "Shutdown PC": a chosen delay
// restarts a timer that, each time it fires, runs the shutdown warning; the
// menu item is checked while it runs. It survives logouts; "Cancel" stops it.
class ShutdownTimer : public QObject {
    Q_OBJECT
public:
    struct Delay {
        const char *item; // the sub-item's English text
        const char *text; // as the confirmation names it
        int ms;
    };
    static const Delay kDelays[5];

    // `menu` holds "Cancel" and the delays as actions whose data is their English text.
    ShutdownTimer(QMenu &menu, ShutdownPrompt &prompt, QWidget *parent);

    void choose(int index); // into kDelays
    void cancel();

    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    QTimer &timer() { return m_timer; }

    // Shows an English text (translated there); an information box unless replaced.
    std::function<void(const QString &englishText)> inform;

private:
    QMenu &m_menu;
    ShutdownPrompt &m_prompt;
    QTimer m_timer;
};
