#include "OnTop.h"

#include <QWidget>
#include <QWindow>

namespace OnTop {

void apply(QWidget &window, bool onTop)
{
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    // QWidget::setWindowFlags would hide the window and make it anew (and the
    // player's video surface with it); the widget only records the flags here.
    window.overrideWindowFlags(flags);
    if (QWindow *handle = window.windowHandle())
        handle->setFlags(flags);
}

} // namespace OnTop
