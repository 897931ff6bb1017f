#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// The largest gap between the ticks of a timer that asks for one every 5 ms: how long the event
// loop was held up at worst.
class LoopStallMeter : public QObject
{
public:
    LoopStallMeter()
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this,
                [this] { m_largest = std::max(m_largest, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 largestGapMs() const { return m_largest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_largest = 0;
};
