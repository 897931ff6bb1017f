#include "platform/x11/TrayHostWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace dorvanik::platform::x11 {

TrayHostWatch::TrayHostWatch(QObject* owner, std::function<void()> changed)
    : m_owner(owner), m_changed(std::move(changed))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

TrayHostWatch::~TrayHostWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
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

} // namespace dorvanik::platform::x11
