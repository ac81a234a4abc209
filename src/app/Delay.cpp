#include "Delay.h"

#include <QEventLoop>
#include <QTimer>

void Delay(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    // A nested event loop that the timer ends: no busy waiting.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::AllEvents);
}
