/*
 * Turns wheel and key events of the watched widgets into zoom signals and consumes the events it
 * used. The two handlers return whether the event was theirs; a false lets it go on to the widget.
 * Wheel turns are summed between events in m_wheelTurn, while keys need no state.
 */
#include "platform/web/ZoomInput.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <optional>

namespace dorvanik::platform {

bool ZoomInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        if (handleWheel(event)) {
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (handleKey(event)) {
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool ZoomInput::handleKey(QEvent* event)
{
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift may be held: on many layouts "+" is Shift with "=".
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
        Qt::ControlModifier) {
        return false;
    }
    std::optional<ZoomRequest> request;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        request = ZoomRequest::In;
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        request = ZoomRequest::Out;
        break;
    case Qt::Key_0:
        request = ZoomRequest::Reset;
        break;
    default:
        return false;
    }
    event->accept();
    // The ShortcutOverride before a press and the release after it are consumed silently, so a key
    // counts once; the repeats of a held key are presses and each ask again.
    if (event->type() == QEvent::KeyPress) {
        Q_EMIT zoomRequested(*request);
    }
    return true;
}

bool ZoomInput::handleWheel(QEvent* event)
{
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    wheel->accept();
    const int turn = wheel->angleDelta().y();
    // A touchpad turns in small amounts: a step is taken for each notch's worth, one way.
    if ((turn > 0) != (m_wheelTurn > 0)) {
        m_wheelTurn = 0;
    }
    m_wheelTurn += turn;
    constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
    // A notch is 120. Two turns of 80 make 160: one step in, with 40 kept. A turn of -30 then
    // drops the 40 and starts from -30. One large turn of 240 gives two steps.
    while (m_wheelTurn >= kNotch || m_wheelTurn <= -kNotch) {
        const bool in = m_wheelTurn > 0;
        // The notch is taken off before the signal, so the remainder is already right while
        // receivers run.
        m_wheelTurn += in ? -kNotch : kNotch;
        Q_EMIT zoomRequested(in ? ZoomRequest::In : ZoomRequest::Out);
    }
    return true;
}

} // namespace dorvanik::platform
