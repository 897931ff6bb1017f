#pragma once

#include <QObject>

class QWidget;

namespace dorvanik::platform {

// Left clicks on a widget that has no click of its own (a picture, a label): the left button
// released over the widget after being pressed on it; Space or Enter when it has the keyboard focus.
class ClickWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ClickWatcher(QWidget* widget);

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_pressed = false;
};

} // namespace dorvanik::platform
