#include "platform/web/PromptFrames.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace dorvanik::platform {

namespace {

// Qt's host of a web view (a Qt Quick widget) draws a new frame of the engine only when a precise
// timer of 5 ms, started as the frame arrives, fires: a quarter of a lookup, and again for each of
// the frames of a page's first showing. Each time the event loop is about to wait, a watched
// surface with that timer running is given its timer's event at once; the widget then stops the
// timer and draws, as it would have 5 ms later. Should Qt draw another way, no such timer runs and
// nothing changes.
constexpr int hostsGatheringWait = 5;

class FrameHastener : public QObject
{
public:
    static FrameHastener& instance()
    {
        static auto* hastener = new FrameHastener(QCoreApplication::instance());
        return *hastener;
    }

    void watch(QWidget* surface)
    {
        if (std::find(m_surfaces.begin(), m_surfaces.end(), surface) == m_surfaces.end()) {
            m_surfaces.emplace_back(surface);
        }
    }

private:
    explicit FrameHastener(QObject* parent) : QObject(parent)
    {
        if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                    &FrameHastener::drawWaitingFrames);
        }
    }

    void drawWaitingFrames()
    {
        // This runs at every turn of the event loop: nothing is allocated for it but the timer list.
        std::erase_if(m_surfaces, [](const QPointer<QWidget>& s) { return s.isNull(); });
        auto* dispatcher = QAbstractEventDispatcher::instance();
        // By index: drawing may make a view watch a new surface, which goes at the end.
        for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
            QWidget* surface = m_surfaces[i];
            if (!surface || !surface->isVisible()) {
                continue;
            }
            for (const auto& timer : dispatcher->registeredTimers(surface)) {
                if (timer.interval == hostsGatheringWait && timer.timerType == Qt::PreciseTimer) {
                    QTimerEvent due(timer.timerId);
                    QCoreApplication::sendEvent(surface, &due);
                    break;
                }
            }
        }
    }

    std::vector<QPointer<QWidget>> m_surfaces;
};

} // namespace

void drawFramesPromptly(QWidget* surface)
{
    if (surface) {
        FrameHastener::instance().watch(surface);
    }
}

} // namespace dorvanik::platform
