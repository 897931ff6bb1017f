#include "platform/widgets/ClickWatcher.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace dorvanik::platform {

ClickWatcher::ClickWatcher(QWidget* widget) : QObject(widget)
{
    widget->installEventFilter(this);
}

bool ClickWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const bool press = event->type() == QEvent::MouseButtonPress;
            const bool click = !press && m_pressed &&
                               static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
            m_pressed = press;
            if (click) {
                Q_EMIT clicked();
            }
        }
    }
    // A widget that takes the keyboard focus is clicked with Space or Enter too.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            Q_EMIT clicked();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dorvanik::platform
