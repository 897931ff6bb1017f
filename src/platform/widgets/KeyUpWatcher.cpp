#include "platform/widgets/KeyUpWatcher.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace dorvanik::platform {

KeyUpWatcher::KeyUpWatcher(QLineEdit* edit) : QObject(edit)
{
    edit->installEventFilter(this);
}

bool KeyUpWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            Q_EMIT keyReleased(enter ? kEnter : key->key());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dorvanik::platform
