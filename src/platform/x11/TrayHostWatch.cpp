#include "platform/x11/TrayHostWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <xcb/xcb.h>

namespace dorvanik::platform::x11 {

X11TrayHostWatch::X11TrayHostWatch(QObject* parent) : TrayHostWatch(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11TrayHostWatch::~X11TrayHostWatch()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

bool X11TrayHostWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    if ((type == XCB_CLIENT_MESSAGE || type == XCB_DESTROY_NOTIFY) && !m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            Q_EMIT mayHaveChanged();
        });
    }
    return false;
}

} // namespace dorvanik::platform::x11
