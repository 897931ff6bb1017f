#include "platform/TrayIcon.h"

#include "platform/Application.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace dorvanik::platform {

namespace {

// A notification area announces itself to every client of the display with a client message on
// the root window, and its going away is the destruction of its window. Both reach the program
// as X events before Qt acts on them, so the question whether a host is present is asked once
// Qt has, on the next turn of the event loop.
class HostWatch : public QAbstractNativeEventFilter
{
public:
    HostWatch(QObject* owner, std::function<void()> changed) : m_owner(owner), m_changed(std::move(changed))
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~HostWatch() override
    {
        if (QCoreApplication* application = QCoreApplication::instance()) {
            application->removeNativeEventFilter(this);
        }
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !message) {
            return false;
        }
        const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
        if ((type == XCB_CLIENT_MESSAGE || type == XCB_DESTROY_NOTIFY) && !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, m_owner, [this] {
                m_pending = false;
                m_changed();
            });
        }
        return false;
    }

private:
    QObject* m_owner;
    std::function<void()> m_changed;
    bool m_pending = false;
};

void run(const std::function<void()>& handler)
{
    if (handler) {
        runEngineHandler(handler);
    }
}

} // namespace

TrayIcon::TrayIcon(const QIcon& icon, QMenu* menu, QWidget* watchedWindow)
    : m_icon(icon), m_window(watchedWindow)
{
    m_icon.setContextMenu(menu);
    m_icon.setToolTip(QString());
    connect(&m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A click that follows the last one closely counts as a double click; it still asks for
        // the window, and showing a shown window again changes nothing.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            run(clicked);
        }
    });
    if (m_window) {
        m_window->installEventFilter(this);
    }
    m_hostWasPresent = hostPresent();
    m_hostWatch = std::make_unique<HostWatch>(this, [this] { noticeHostChange(); });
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
    run(minimizingToTray);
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
        run(hostLost);
    }
}

} // namespace dorvanik::platform
