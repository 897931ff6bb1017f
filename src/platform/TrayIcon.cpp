#include "platform/TrayIcon.h"

#include "platform/WindowSystem.h"

#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace dorvanik::platform {

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QWidget* watchedWindow)
    : m_icon(icon), m_window(watchedWindow)
{
    m_icon.setContextMenu(menu);
    m_icon.setToolTip(QString());
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click that follows the last one closely counts as a double click; it still asks for
        // the window, and showing a shown window again changes nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            Q_EMIT clicked();
        }
    });
    if (m_window) {
        m_window->installEventFilter(this);
    }
    m_hostWasPresent = hostPresent();
    connect(WindowSystem::current().watchTrayHost(this), &TrayHostWatch::mayHaveChanged, this,
            &TrayIcon::noticeHostChange);
    m_icon.show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::hostPresent()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::showBalloon(const QString& title, const QString& text, int seconds)
{
    m_icon.showMessage(title, text, QSystemTrayIcon::Information, seconds * 1000);
}

void TrayIcon::remove()
{
    m_icon.hide();
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange || !m_window || !m_window->isMinimized() ||
        !m_window->isVisible() || !hostPresent()) {
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_window && !event->spontaneous()) {
        // The program minimised the window itself: it is hidden once the window manager has
        // taken it off the screen, as after the minimise button, so that the keyboard has left it.
        m_awaitingWindowManager = true;
        m_window->windowHandle()->installEventFilter(this);
    } else if (watched == m_window || (watched == m_window->windowHandle() && m_awaitingWindowManager)) {
        m_awaitingWindowManager = false;
        sendToTray();
    }
    return QObject::eventFilter(watched, event);
}

void TrayIcon::sendToTray()
{
    Q_EMIT minimizingToTray();
    m_window->hide();
    m_icon.show();
}

void TrayIcon::noticeHostChange()
{
    const bool present = hostPresent();
    if (present == m_hostWasPresent) {
        return;
    }
    m_hostWasPresent = present;
    if (present) {
        // Added anew, also when there was no notification area at the start.
        if (m_icon.isVisible()) {
            m_icon.hide();
            m_icon.show();
        }
    } else {
        Q_EMIT hostLost();
    }
}

} // namespace dorvanik::platform
