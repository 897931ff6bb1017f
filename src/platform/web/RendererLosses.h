#pragma once

#include <QElapsedTimer>

#include <cstddef>
#include <deque>

namespace dorvanik::platform {

// When the shared renderer went down lately, for telling a renderer that a page itself brings down
// (three times within a minute) from one that went down by chance.
class RendererLosses
{
public:
    RendererLosses() { m_clock.start(); }

    // Counts a loss now; true when the page is taken to bring the renderer down, which then
    // starts the count again.
    bool countAndGiveUp()
    {
        const qint64 now = m_clock.elapsed();
        while (!m_losses.empty() && now - m_losses.front() > kWindowMs) {
            m_losses.pop_front();
        }
        m_losses.push_back(now);
        if (m_losses.size() < kLossesBeforeGivingUp) {
            return false;
        }
        m_losses.clear();
        return true;
    }

private:
    static constexpr std::size_t kLossesBeforeGivingUp = 3;
    static constexpr qint64 kWindowMs = 60'000;

    std::deque<qint64> m_losses; // ms of m_clock
    QElapsedTimer m_clock;
};

} // namespace dorvanik::platform
