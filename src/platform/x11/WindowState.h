#pragma once

class QWidget;

// What the window manager keeps about a window of ours, in its properties on the X server. Each
// does nothing outside an X11 session.
namespace dorvanik::platform::x11 {

// A window that was iconified before it was hidden keeps the marks of it: the window manager's
// state record, and the start-iconified hint that Qt only resets after it has mapped the window
// again. Mapped with them, the window would come back iconified. A hidden window's state belongs
// to the program, so both go before the window is shown again.
void forgetIconifiedState(QWidget& window);

// Keeps a window that is about to show off the taskbar and the pager.
void keepOffTaskbar(QWidget& window);

} // namespace dorvanik::platform::x11
