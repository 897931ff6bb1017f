#include "platform/Window.h"

#include "platform/Application.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace dorvanik::platform {

bool Window::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) {
        const bool first = !m_activatedBefore;
        m_activatedBefore = true;
        const auto* application = Application::instance();
        const auto* from = application ? dynamic_cast<const Window*>(application->activatedFrom()) : nullptr;
        if (first || (from && from != this)) {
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

void Window::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

} // namespace dorvanik::platform
