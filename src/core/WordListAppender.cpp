#include "core/WordListAppender.h"

#include "core/WordListFile.h"

namespace dorvanik {

WordListAppender::WordListAppender(QObject* parent) : QObject(parent), m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("word list"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

WordListAppender::~WordListAppender()
{
    finish();
    m_thread.quit();
    m_thread.wait();
}

void WordListAppender::append(const QString& entryText, const QString& path)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_unfinished;
    }
    // Work posted to one thread runs in the order it was posted: the appends keep theirs.
    QMetaObject::invokeMethod(
        m_worker.get(),
        [this, entryText, path] {
            const Result<void> result = appendWordListEntry(entryText, path);
            // Said on standard error as well: once the program is ending, its box never opens.
            if (!result.ok()) {
                qWarning("%s", qPrintable(result.error().message));
            }
            // Posted before the count goes down, so while this object still exists; the
            // destructor drops what it has not delivered.
            QMetaObject::invokeMethod(
                this,
                [this, entryText, result] {
                    if (result.ok()) {
                        Q_EMIT appended(entryText);
                    } else {
                        Q_EMIT failed(entryText, result.error().message);
                    }
                },
                Qt::QueuedConnection);
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                --m_unfinished;
            }
            m_ended.notify_all();
        },
        Qt::QueuedConnection);
}

void WordListAppender::finish()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_unfinished == 0; });
}

} // namespace dorvanik
