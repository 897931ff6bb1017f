#pragma once

#include <QObject>

class QString;
class QWidget;

namespace dorvanik::platform {

// Tells when a notification area may have come or gone; TrayIcon then asks whether there is one.
// The base never tells: it stands for a session that cannot say.
class TrayHostWatch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // Sent on the event loop's next turn after the change, once Qt has taken it in.
    void mayHaveChanged();
};

// What the program asks of the window system for its own windows, beyond what Qt offers: the
// popup floating above the others, a window kept off the taskbar, the window manager's memory of a
// window's state, the notification area's coming and going. Windows reach the window system only
// through it.
//
// One implementation per kind of session, chosen in create(): the X server's (an X11 desktop, or
// the X server a Wayland compositor runs for X11 programs), or, where the program's windows are not
// on an X server (a native Wayland session, the offscreen platform of tests), one that asks
// nothing of the window system and leaves each window as Qt made it.
class WindowSystem : public QObject
{
    Q_OBJECT

public:
    // The window system of the Qt platform `platformName` ("xcb", "wayland", "offscreen", ...),
    // owned by `parent`.
    static WindowSystem* create(const QString& platformName, QObject* parent);

    // The window system of this session, made at the first call for the application's platform
    // and owned by the application object.
    static WindowSystem& current();

    // Readies a frameless window that the program places itself, above every other window and
    // without the keyboard (the popup), before it is first shown. Returns whether the window is
    // truly translucent: then what its own painting leaves transparent shows the desktop behind
    // it, and the window paints no background there.
    virtual bool prepareFloatingWindow(QWidget& window) = 0;

    // Keeps a window that is about to show off the taskbar and the pager: it has no entry of its
    // own.
    virtual void keepOffTaskbar(QWidget& window) = 0;

    // A window that was iconified before it was hidden may keep the marks of it with the window
    // manager and come back iconified when shown; a hidden window's state belongs to the program,
    // so they go before it is shown again.
    virtual void forgetIconifiedState(QWidget& window) = 0;

    // A watch on the notification area's host, owned by `parent`.
    virtual TrayHostWatch* watchTrayHost(QObject* parent) = 0;

protected:
    using QObject::QObject;
};

} // namespace dorvanik::platform
