/*
 * Filters a widget's mouse events and turns a left press followed by a left release inside it into
 * one callback.
 */
#include "platform/ClickWatcher.h"

#include <QMouseEvent>
#include <QWidget>

namespace dorvanik::platform {

// The widget becomes the parent, so the watcher is deleted along with it.
ClickWatcher::ClickWatcher(QWidget* widget, std::function<void()> onClick)
    : QObject(widget), m_onClick(std::move(onClick))
{
    widget->installEventFilter(this);
}

bool ClickWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const bool press = event->type() == QEvent::MouseButtonPress;
            // After a press Qt keeps sending the mouse here, so on a 100-pixel-wide widget a
            // release at x = 120 arrives too and is no click.
            const bool click = !press && m_pressed &&
                               static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            // Stored before the callback, so an event loop run inside it starts with no press
            // pending.
            m_pressed = press;
            if (click) {
                m_onClick();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dorvanik::platform
