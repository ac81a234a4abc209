#pragma once

class QMenu;
class QWidget;

// What the tray icon needs of the main window: the window its click hides and
// shows, the pop-up menu it offers, and the Connection options that a click on
// the connection warning opens.
class TrayWindow
{
public:
    virtual ~TrayWindow() = default;

    virtual QWidget &trayWindow() = 0;
    virtual QMenu *popupMenu() const = 0;
    virtual void showConnectionOptions() = 0;
};
