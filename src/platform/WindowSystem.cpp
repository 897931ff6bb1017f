#include "platform/WindowSystem.h"

#include "platform/x11/X11WindowSystem.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QString>

namespace dorvanik::platform {

namespace {

// Where the program's windows are on no X server: each window stays as Qt made it, and the
// notification area's host is never told to have changed.
class NullWindowSystem : public WindowSystem
{
public:
    using WindowSystem::WindowSystem;

    bool prepareFloatingWindow(QWidget&) override { return false; }
    void keepOffTaskbar(QWidget&) override {}
    void forgetIconifiedState(QWidget&) override {}
    TrayHostWatch* watchTrayHost(QObject* parent) override { return new TrayHostWatch(parent); }
};

} // namespace

WindowSystem* WindowSystem::create(const QString& platformName, QObject* parent)
{
    // A Wayland desktop's X server (Xwayland) is an X server like any other here; what differs on
    // it is the popup's readying, which the X11 implementation tells apart itself.
    if (platformName == QLatin1String("xcb")) {
        return new x11::X11WindowSystem(parent);
    }
    return new NullWindowSystem(parent);
}

WindowSystem& WindowSystem::current()
{
    static QPointer<WindowSystem> current;
    if (!current) {
        current = create(QGuiApplication::platformName(), QCoreApplication::instance());
    }
    return *current;
}

} // namespace dorvanik::platform
