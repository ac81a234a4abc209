#pragma once

class QWidget;

// Puts a top-level window into the top-most order or takes it out, without
// moving, resizing or activating it: the window system is told through the
// window's own handle, so the window is not hidden and made again.
namespace OnTop {
void apply(QWidget &window, bool onTop);
}
