#include "platform/Window.h"

#include "platform/Application.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <utility>

namespace dorvanik::platform {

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
    if (!m_toldShown && isVisible()) {
        m_toldShown = true;
        Q_EMIT shownChanged(true);
    }
}

void Window::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (m_toldShown && !isVisible()) {
        m_toldShown = false;
        Q_EMIT shownChanged(false);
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
        WindowSystem::current().forgetIconifiedState(*this);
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
