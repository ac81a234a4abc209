/*
 * Shows a non-modal warning and starts a single-shot countdown of kGraceMs. Closing the box while
 * the countdown runs cancels it. If the countdown ends unanswered, the box is hidden and PowerOff
 * is asked to switch the computer off. A refusal is logged and emitted through powerOffRefused
 * with its reason.
 */
#include "ShutdownPrompt.h"

#include "PowerOff.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"

#include <QApplication>
#include <QMessageBox>

ShutdownPrompt::ShutdownPrompt(PowerOff &powerOff, QWidget *parent) : m_powerOff(powerOff), m_parent(parent)
{
    m_countdown.setSingleShot(true);
    m_countdown.setInterval(kGraceMs);
    connect(&m_countdown, &QTimer::timeout, this, &ShutdownPrompt::countdownEnded);
}

ShutdownPrompt::~ShutdownPrompt()
{
    delete m_box;
}

QMessageBox *ShutdownPrompt::warning() const
{
    return m_box;
}

void ShutdownPrompt::run()
{
    DiagnosticLog::write(
        QStringLiteral("shutdown"), QStringLiteral("warning, power-off in %1 ms").arg(kGraceMs));
    // Each run restarts the countdown from the full grace period, even when a warning is already
    // on screen.
    m_countdown.start();
    // The box is built once and then reused. Because m_box is a QPointer, it reads null again if
    // the parent deletes the box, and a new one is made.
    if (!m_box) {
        m_box = new QMessageBox(
            QMessageBox::Information, QApplication::applicationName(), QString(), QMessageBox::Ok, m_parent);
        m_box->setObjectName(QStringLiteral("shutdownWarning"));
        m_box->setWindowModality(Qt::NonModal);
        // Any way of closing the box is the user's answer: this power-off is cancelled.
        connect(m_box, &QMessageBox::finished, this, [this] {
            if (m_countdown.isActive()) {
                m_countdown.stop();
                DiagnosticLog::write(QStringLiteral("shutdown"), QStringLiteral("cancelled by the user"));
            }
        });
    }
    m_box->setText(
        GetLang(QStringLiteral("Kestrel TV is about to shutdown your computer. Press ok to cancel...")));
    m_box->show();
    m_box->raise();
}

void ShutdownPrompt::countdownEnded()
{
    if (m_box)
        m_box->hide(); // hiding is no answer: the countdown has already ended
    QString error;
    if (m_powerOff.powerOff(&error)) {
        DiagnosticLog::write(QStringLiteral("shutdown"), QStringLiteral("power-off requested"));
        return;
    }
    DiagnosticLog::write(QStringLiteral("shutdown"), QStringLiteral("power-off refused: ") + error);
    Q_EMIT powerOffRefused(error);
}
