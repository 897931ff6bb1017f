#include "platform/Window.h"

#include "platform/Application.h"
#include "platform/X11.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace dorvanik::platform {

namespace {

// A window that was iconified before it was hidden keeps the marks of it: the window manager's
// state record, and the start-iconified hint that Qt only resets after it has mapped the window
// again. Mapped with them, the window would come back iconified. A hidden window's state belongs
// to the program, so both go before the window is shown again.
void forgetIconifiedState(QWidget& window)
{
    xcb_connection_t* connection = x11::toolkitConnection();
    if (!connection || !window.windowHandle()) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    if (const xcb_atom_t state = x11::internAtom(connection, "_NET_WM_STATE"); state != XCB_ATOM_NONE) {
        xcb_delete_property(connection, id, state);
    }
    // WM_HINTS: nine numbers, the first the flags; flag 2 says the third is the initial state.
    const auto cookie = xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 9 * 4) {
        std::uint32_t hints[9];
        std::memcpy(hints, xcb_get_property_value(reply.get()), sizeof hints);
        hints[0] |= 2;
        hints[2] = 1; // NormalState
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            9, hints);
    }
    xcb_flush(connection);
}

} // namespace

bool Window::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool first = !m_activatedBefore;
        m_activatedBefore = true;
        const auto* application = Application::instance();
        const auto* from = application ? dynamic_cast<const Window*>(application->activatedFrom()) : nullptr;
        const bool asked = std::exchange(m_nextActivationCounts, false);
        if (first || asked || (from && from != this)) {
            onActivated();
        }
    }
    return QMainWindow::event(event);
}

void Window::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) {
        onShown();
    }
}

void Window::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    onCloseRequested(canClose);
    if (canClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void Window::showInFront()
{
    if (!isVisible() || isMinimized()) {
        m_nextActivationCounts = true;
    }
    if (!isVisible()) {
        forgetIconifiedState(*this);
    }
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // The window system may have reported the window minimised once more after it was hidden;
    // shown in that state it would come back minimised.
    if (QWindow* handle = windowHandle()) {
        handle->setWindowStates(handle->windowStates() & ~Qt::WindowMinimized);
    }
    show();
    raise();
    activateWindow();
    // Hidden a moment ago, the window may still hold the keyboard as far as the window system has
    // told Qt; then no activation would follow, and typing would reach no control.
    if (!isActiveWindow() && QGuiApplication::focusWindow() == windowHandle()) {
        QApplication::setActiveWindow(this);
    }
}

void Window::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

} // namespace dorvanik::platform
