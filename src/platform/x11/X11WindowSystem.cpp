/*
 * Passes each window request to the free function of the same name, and makes the tray host's
 * watcher.
 */
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/FloatingWindow.h"
#include "platform/x11/TrayHostWatch.h"
#include "platform/x11/WindowState.h"

namespace dorvanik::platform::x11 {

bool X11WindowSystem::prepareFloatingWindow(QWidget& window)
{
    // Without x11:: the name would find this member, which would call itself without end.
    return x11::prepareFloatingWindow(window);
}

void X11WindowSystem::keepOffTaskbar(QWidget& window)
{
    x11::keepOffTaskbar(window);
}

void X11WindowSystem::forgetIconifiedState(QWidget& window)
{
    x11::forgetIconifiedState(window);
}

TrayHostWatch* X11WindowSystem::watchTrayHost(QObject* parent)
{
    return new X11TrayHostWatch(parent);
}

} // namespace dorvanik::platform::x11
