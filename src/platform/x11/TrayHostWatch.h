#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

class QObject;

namespace dorvanik::platform::x11 {

// Tells when a notification area may have come or gone. A notification area announces itself to
// every client of the display with a client message on the root window, and its going away is the
// destruction of its window. Both reach the program as X events before Qt acts on them, so
// `changed` runs once Qt has, on the next turn of the event loop.
class TrayHostWatch : public QAbstractNativeEventFilter
{
public:
    TrayHostWatch(QObject* owner, std::function<void()> changed);
    ~TrayHostWatch() override;
    TrayHostWatch(const TrayHostWatch&) = delete;
    TrayHostWatch& operator=(const TrayHostWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QObject* m_owner;
    std::function<void()> m_changed;
    bool m_pending = false;
};

} // namespace dorvanik::platform::x11
