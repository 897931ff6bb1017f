#include "platform/x11/FloatingWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dorvanik::platform::x11 {

namespace {

// Whether the X server is the one a Wayland compositor runs for X11 programs (Xwayland): it names
// its screens' outputs XWAYLAND0, XWAYLAND1, ...
bool onXwayland()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return QGuiApplication::platformName() == QLatin1String("xcb") && screen &&
           screen->name().startsWith(QLatin1String("XWAYLAND"));
}

} // namespace

bool prepareFloatingWindow(QWidget& window)
{
    // A Wayland compositor manages X11 windows as its own: it puts a managed window where it likes
    // (sway: in the middle of the screen), gives it the keyboard when it shows, and draws no window
    // shape (what the shape cuts away shows black). Left unmanaged, the window stays where the
    // program puts it, above the managed windows, and never takes the keyboard; and since the
    // compositor always composes, the window's outline comes from real translucency.
    if (!onXwayland()) {
        return false;
    }
    window.setWindowFlag(Qt::X11BypassWindowManagerHint, true);
    window.setAttribute(Qt::WA_TranslucentBackground, true);
    return true;
}

} // namespace dorvanik::platform::x11
