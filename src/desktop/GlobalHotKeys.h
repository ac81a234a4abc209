#pragma once

#include <QAbstractNativeEventFilter>
#include <QKeySequence>
#include <QObject>
#include <functional>
#include <vector>

// System-wide hot keys on X11: XGrabKey on the root window, with the
// NumLock and CapsLock variants, and the key presses picked out of Qt's xcb
// events. A grab another program already holds fails; the caller then keeps
// its window's own keys.
class GlobalHotKeys : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit GlobalHotKeys(QObject *parent = nullptr);
    ~GlobalHotKeys() override;

    // `key` is an X keysym (e.g. XK_comma), `controlHeld` adds Control.
    // Returns false when the grab is not possible (no X11, or taken).
    bool grab(unsigned long keysym, bool controlHeld, std::function<void()> action);
    void release(unsigned long keysym, bool controlHeld);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        unsigned int keycode;
        unsigned int modifiers;
        std::function<void()> action;
    };
    std::vector<Grab> m_grabs;
    void *m_display = nullptr;
};
