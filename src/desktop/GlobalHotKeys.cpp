/*
 * Grabs keys on the X11 root window so that chosen key presses reach this program wherever the
 * focus is, and runs the stored action when Qt's native event filter sees a matching press. Each
 * grab covers the four NumLock and CapsLock combinations. grab() learns of a refusal through a
 * temporary Xlib error handler, and release() and the destructor ungrab the same combinations.
 * Without an X11 display nothing is grabbed.
 */
#include "GlobalHotKeys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace {

bool g_grabFailed = false;

int onGrabError(Display *, XErrorEvent *error)
{
    // BadAccess is what X reports when another client already holds the grab; other errors do not
    // set the flag.
    if (error->error_code == BadAccess)
        g_grabFailed = true;
    return 0;
}

// The lock modifiers that must not stop a hot key: NumLock (Mod2) and CapsLock.
constexpr unsigned int kLockVariants[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

GlobalHotKeys::GlobalHotKeys(QObject *parent) : QObject(parent)
{
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_display = x11->display();
    if (m_display)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

GlobalHotKeys::~GlobalHotKeys()
{
    if (!m_display)
        return;
    auto *display = static_cast<Display *>(m_display);
    for (const Grab &g : m_grabs) {
        for (unsigned int lock : kLockVariants)
            XUngrabKey(display, int(g.keycode), g.modifiers | lock, DefaultRootWindow(display));
    }
    XFlush(display);
}

bool GlobalHotKeys::grab(unsigned long keysym, bool controlHeld, std::function<void()> action)
{
    if (!m_display)
        return false;
    auto *display = static_cast<Display *>(m_display);
    const unsigned int keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return false;
    const unsigned int modifiers = controlHeld ? ControlMask : 0;
    // Syncing first delivers any earlier pending errors to the previous handler, so they cannot
    // set the flag.
    XSync(display, False);
    g_grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(onGrabError);
    for (unsigned int lock : kLockVariants)
        XGrabKey(display, int(keycode), modifiers | lock, DefaultRootWindow(display), True, GrabModeAsync,
                 GrabModeAsync);
    // The grabs are asynchronous requests, so this sync makes their errors reach onGrabError
    // before the old handler comes back.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_grabFailed) {
        // Some of the four variants may have succeeded, so all of them are ungrabbed to leave no
        // partial grab.
        for (unsigned int lock : kLockVariants)
            XUngrabKey(display, int(keycode), modifiers | lock, DefaultRootWindow(display));
        XFlush(display);
        return false;
    }
    m_grabs.push_back({keycode, modifiers, std::move(action)});
    return true;
}

void GlobalHotKeys::release(unsigned long keysym, bool controlHeld)
{
    if (!m_display)
        return;
    auto *display = static_cast<Display *>(m_display);
    const unsigned int keycode = XKeysymToKeycode(display, keysym);
    const unsigned int modifiers = controlHeld ? ControlMask : 0;
    for (unsigned int lock : kLockVariants)
        XUngrabKey(display, int(keycode), modifiers | lock, DefaultRootWindow(display));
    XFlush(display);
    std::erase_if(m_grabs, [&](const Grab &g) { return g.keycode == keycode && g.modifiers == modifiers; });
}

bool GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<xcb_generic_event_t *>(message);
    // The top bit of response_type marks a sent event; masking it off lets those key presses match
    // too.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    const auto *press = static_cast<xcb_key_press_event_t *>(message);
    // Example: Control with NumLock on gives ControlMask | Mod2Mask. Removing the lock bits leaves
    // ControlMask, which matches a grab made with controlHeld.
    const unsigned int state = press->state & ~(LockMask | Mod2Mask);
    for (const Grab &g : m_grabs) {
        if (g.keycode == press->detail && g.modifiers == (state & (ControlMask | ShiftMask | Mod1Mask | Mod4Mask))) {
            // A copy: the action may release or grab keys, which changes m_grabs under g.
            const std::function<void()> action = g.action;
            action();
            return true;
        }
    }
    return false;
}
