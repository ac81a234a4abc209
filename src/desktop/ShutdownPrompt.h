#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class PowerOff;
class QMessageBox;
class QWidget;

// The last step of the automatic shutdown: the warning "Kestrel TV is about
// to shutdown your computer. Press ok to cancel..." and a 30 s countdown that
// runs while the box is open. OK stops the countdown; an unanswered warning
// powers the computer off. Anyone may run it: the shutdown timer, the remote
// control's "shutdown PC", the recording scheduler.
class ShutdownPrompt : public QObject {
    Q_OBJECT
public:
    static constexpr int kGraceMs = 30000;

    ShutdownPrompt(PowerOff &powerOff, QWidget *parent);
    ~ShutdownPrompt() override;

    void run();

    bool counting() const { return m_countdown.isActive(); }
    QTimer &finalCountdown() { return m_countdown; }
    QMessageBox *warning() const;

Q_SIGNALS:
    // The system would not switch off; the client runs on.
    void powerOffRefused(const QString &reason);

private:
    void countdownEnded();

    PowerOff &m_powerOff;
    QWidget *m_parent;
    QTimer m_countdown;
    QPointer<QMessageBox> m_box;
};
