#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace dorvanik::platform {

// Left clicks on a widget that has no click of its own (a picture, a label): the left button
// released over the widget after being pressed on it; Space or Enter when it has the keyboard focus.
class ClickWatcher : public QObject
{
public:
    ClickWatcher(QWidget* widget, std::function<void()> onClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onClick;
    bool m_pressed = false;
};

} // namespace dorvanik::platform
