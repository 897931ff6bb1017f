#include "core/HistorySaver.h"

#include <QMetaObject>
#include <QMutexLocker>

#include <utility>

namespace dorvanik {

HistorySaver::HistorySaver(QString path, QObject* parent) : QObject(parent), m_path(std::move(path))
{
    // One writer: the saves reach the file in the order asked.
    m_worker.setMaxThreadCount(1);
}

HistorySaver::~HistorySaver()
{
    waitForSaves();
}

void HistorySaver::save(const HistoryEntries& entries)
{
    bool waiting = false;
    {
        const QMutexLocker locker(&m_lock);
        waiting = m_pending.has_value();
        m_pending = entries;
    }
    // A list already waiting is replaced: the writer takes the newest when it gets there.
    if (!waiting) {
        m_worker.start([this] { writePending(); });
    }
}

void HistorySaver::waitForSaves()
{
    m_worker.waitForDone();
}

void HistorySaver::writePending()
{
    std::optional<HistoryEntries> entries;
    {
        const QMutexLocker locker(&m_lock);
        entries = std::exchange(m_pending, std::nullopt);
    }
    if (!entries) {
        return;
    }
    const Result<void> written = writeHistory(m_path, *entries);
    if (!written) {
        // Said on standard error here: the last save fails as the program ends, when no signal comes.
        qWarning("%s", qPrintable(written.error().message));
        QMetaObject::invokeMethod(
            this, [this, message = written.error().message] { Q_EMIT saveFailed(message); },
            Qt::QueuedConnection);
    }
}

} // namespace dorvanik
