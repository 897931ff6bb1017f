#include "platform/Application.h"

#include "platform/Desktop.h"
#include <QWidget>

namespace dorvanik::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
    // Every program that shows our windows (tests and benches too) draws them in our fonts.
    registerProgramFonts();
}

Application::~Application() = default;

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

int Application::run()
{
    return exec();
}

void Application::terminate()
{
    // quit() would first ask every window to close, and the main window refuses.
    exit(0);
}

void Application::minimize()
{
    if (m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized()) {
        m_mainWindow->setWindowState(m_mainWindow->windowState() | Qt::WindowMinimized);
    }
}

void Application::endSession()
{
    terminate();
}

bool Application::event(QEvent* event)
{
    // The program itself ends with terminate(), never with a quit request: a quit request comes
    // from the desktop, the session manager ending the session. Left to Qt, it would first ask
    // every window to close, and the main window's refusal would hold the logout up.
    if (event->type() == QEvent::Quit) {
        endSession();
        return true;
    }
    return QApplication::event(event);
}

void Application::noteActivation(QObject* receiver, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
            auto* window = static_cast<QWidget*>(receiver);
            m_activatedFrom = m_lastActive != window ? m_lastActive : nullptr;
            m_lastActive = window;
        }
        break;
    case QEvent::ApplicationStateChange:
        // Another program has the keyboard: the next activation comes from outside.
        if (receiver == this && applicationState() != Qt::ApplicationActive) {
            m_lastActive = nullptr;
        }
        break;
    default:
        break;
    }
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    noteActivation(receiver, event);
    return QApplication::notify(receiver, event);
}

} // namespace dorvanik::platform
