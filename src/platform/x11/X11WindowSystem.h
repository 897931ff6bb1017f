#pragma once

#include "platform/WindowSystem.h"

namespace dorvanik::platform::x11 {

// The window system of an X server: the window manager's properties of our windows, read and set
// on the toolkit's own connection, and the notification area's host watched in its events.
class X11WindowSystem : public WindowSystem
{
    Q_OBJECT

public:
    explicit X11WindowSystem(QObject* parent) : WindowSystem(parent) {}

    bool prepareFloatingWindow(QWidget& window) override;
    void keepOffTaskbar(QWidget& window) override;
    void forgetIconifiedState(QWidget& window) override;
    TrayHostWatch* watchTrayHost(QObject* parent) override;
};

} // namespace dorvanik::platform::x11
