/*
 * Connects the shutdown menu to a repeating timer. Each delay action restarts the timer with its
 * interval and checks the menu item, Cancel stops the timer, and every timeout runs the shutdown
 * warning.
 */
#include "ShutdownTimer.h"

#include "ShutdownPrompt.h"
#include "app/DiagnosticLog.h"
#include "widgets/InfoBox.h"

#include <QAction>
#include <QMenu>

// Intervals are in milliseconds: 900000 is 15 × 60 × 1000.
const ShutdownTimer::Delay ShutdownTimer::kDelays[5] = {
    { "in 15 minutes", "15 minutes", 900000 },
    { "in 30 minutes", "30 minutes", 1800000 },
    { "in one hour", "one hour", 3600000 },
    { "in two hours", "two hours", 7200000 },
    { "in three hours", "three hours", 10800000 },
};

ShutdownTimer::ShutdownTimer(QMenu &menu, ShutdownPrompt &prompt, QWidget *parent)
    : QObject(parent), m_menu(menu), m_prompt(prompt)
{
    // By default an information box is shown over the parent window; callers may replace inform.
    inform = [parent](const QString &text) { InfoBox(parent, text); };
    // It keeps running after the warning: unless cancelled it asks again after the same delay.
    connect(&m_timer, &QTimer::timeout, &m_prompt, &ShutdownPrompt::run);
    for (QAction *action : m_menu.actions()) {
        const QString item = action->data().toString();
        // Actions are matched by the English text in their data. An action whose data matches
        // neither Cancel nor a delay does nothing.
        connect(action, &QAction::triggered, this, [this, item] {
            if (item == u"Cancel") {
                cancel();
                return;
            }
            for (int i = 0; i < int(std::size(kDelays)); ++i) {
                if (item == QLatin1String(kDelays[i].item))
                    choose(i);
            }
        });
    }
}

void ShutdownTimer::choose(int index)
{
    // index must lie in 0..4, the range of kDelays.
    const Delay &delay = kDelays[index];
    // The box translates the whole sentence, delay included, as one catalogue line.
    inform(QStringLiteral("You have activated the auto shutdown timer! The computer will shutdown in ")
        + QLatin1String(delay.text) + u'!');
    // start restarts a running timer, so a newly chosen delay replaces the old one.
    m_timer.start(delay.ms);
    m_menu.menuAction()->setChecked(true);
    DiagnosticLog::write(QStringLiteral("shutdown"), QStringLiteral("timer %1 ms").arg(delay.ms));
}

void ShutdownTimer::cancel()
{
    m_timer.stop();
    m_menu.menuAction()->setChecked(false);
    inform(QStringLiteral("The auto shutdown timer has been deactivated..."));
    DiagnosticLog::write(QStringLiteral("shutdown"), QStringLiteral("timer cancelled"));
}
