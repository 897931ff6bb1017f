#pragma once

#include <QObject>
#include <QString>

namespace dorvanik::platform {

// What a view withholds from its page of the input it is given: the Ctrl shortcuts it swallows (a
// letter, "-" for Insert, "+" for Execute), the drops it refuses, and the mouse's back and forward
// buttons, which ask for a step through the program's history rather than the engine's.
class WithheldInput : public QObject
{
    Q_OBJECT

public:
    WithheldInput(QString swallowedCtrlKeys, bool acceptDrops, bool historyButtons, QObject* parent);

    void watch(QObject* widget) { widget->installEventFilter(this); }
    void unwatch(QObject* widget) { widget->removeEventFilter(this); }

Q_SIGNALS:
    void historyStepRequested(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QString m_swallowedCtrlKeys;
    const bool m_acceptDrops;
    const bool m_historyButtons;
};

} // namespace dorvanik::platform
