#pragma once

#include <QObject>

namespace dorvanik::platform {

// What a zoom key or Ctrl with the wheel asks of a view.
enum class ZoomRequest
{
    In,
    Out,
    Reset,
};

// Turns Ctrl with the wheel, Ctrl+plus (or "="), Ctrl+minus and Ctrl+0 on the widgets it watches
// into zoom requests, and keeps them from the page.
class ZoomInput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void watch(QObject* widget) { widget->installEventFilter(this); }
    void unwatch(QObject* widget) { widget->removeEventFilter(this); }

Q_SIGNALS:
    void zoomRequested(dorvanik::platform::ZoomRequest request);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QEvent* event);
    bool handleWheel(QEvent* event);

    int m_wheelTurn = 0; // eighths of a degree turned with Ctrl held, not yet a whole step
};

} // namespace dorvanik::platform
