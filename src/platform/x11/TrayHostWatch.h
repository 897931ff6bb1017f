#pragma once

#include "platform/WindowSystem.h"

#include <QAbstractNativeEventFilter>

namespace dorvanik::platform::x11 {

// A notification area announces itself to every client of the display with a client message on
// the root window, and its going away is the destruction of its window. Both reach the program as
// X events before Qt acts on them, so mayHaveChanged is sent once Qt has, on the next turn of the
// event loop.
class X11TrayHostWatch : public TrayHostWatch, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit X11TrayHostWatch(QObject* parent);
    ~X11TrayHostWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    bool m_pending = false;
};

} // namespace dorvanik::platform::x11
