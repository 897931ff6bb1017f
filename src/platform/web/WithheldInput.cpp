/*
 * Sits in front of the watched widgets and decides which of their input events end here. A filter
 * result of true stops an event before its widget, and what matches no rule goes on to the base
 * filter. The rules are fixed at construction, so one filter applies the same ones to each widget
 * it watches.
 */
#include "platform/web/WithheldInput.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace dorvanik::platform {

namespace {

// Letters match in either case: 'c' becomes 'C', two past 'A', and so Key_A + 2, which is Key_C.
int shortcutKey(QChar c)
{
    if (c == QLatin1Char('-')) {
        return Qt::Key_Insert;
    }
    if (c == QLatin1Char('+')) {
        return Qt::Key_Execute;
    }
    const QChar upper = c.toUpper();
    if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) {
        return Qt::Key_A + (upper.unicode() - u'A');
    }
    return 0;
}

} // namespace

WithheldInput::WithheldInput(QString swallowedCtrlKeys, bool acceptDrops, bool historyButtons,
                             QObject* parent)
    : QObject(parent), m_swallowedCtrlKeys(std::move(swallowedCtrlKeys)), m_acceptDrops(acceptDrops),
      m_historyButtons(historyButtons)
{}

bool WithheldInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl must be held without Shift or Alt: with C swallowed, Ctrl+Shift+C still passes.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
            Qt::ControlModifier) {
            for (const QChar c : m_swallowedCtrlKeys) {
                if (shortcutKey(c) == key->key()) {
                    // Accepting a ShortcutOverride keeps Qt from running a shortcut on the key;
                    // its KeyPress then comes through here and is swallowed as well.
                    event->accept();
                    return true;
                }
            }
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (m_historyButtons && (button == Qt::BackButton || button == Qt::ForwardButton)) {
            // The step is the program's; the engine's own history never moves under it.
            if (event->type() == QEvent::MouseButtonPress) {
                // Release and double click are swallowed without a signal, so a press and its
                // release ask for one step.
                Q_EMIT historyStepRequested(button == Qt::ForwardButton);
            }
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!m_acceptDrops) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dorvanik::platform
