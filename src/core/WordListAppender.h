#pragma once

#include <QObject>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace dorvanik {

// Appends entries to word-list files (appendWordListEntry) on a thread of its own, so that another
// program's lock on the list, or a slow disk, never holds up the thread that asked: the window
// keeps drawing and answering while an append waits. Appends run one at a time, in the order they
// were asked for; each ends in appended or failed, sent on the asking thread's event loop once the
// record is on the disk (or the append has failed and left the file as it was); a failure is said
// on standard error too, as the program may end before its signal comes. The destructor waits for
// every append asked for, so that ending the program loses none.
class WordListAppender : public QObject
{
    Q_OBJECT

public:
    explicit WordListAppender(QObject* parent = nullptr);
    ~WordListAppender() override;
    WordListAppender(const WordListAppender&) = delete;
    WordListAppender& operator=(const WordListAppender&) = delete;

    // Queues one append of `entryText` to the file at `path`.
    void append(const QString& entryText, const QString& path);

    // Waits until every append asked for so far has ended. Their signals still come on a later
    // turn of the event loop (none once this object is gone).
    void finish();

Q_SIGNALS:
    void appended(const QString& entryText);
    // The error in the user's words (see appendWordListEntry).
    void failed(const QString& entryText, const QString& message);

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_worker; // lives on m_thread, where each append runs
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_unfinished = 0; // asked for and not yet ended; guarded by m_mutex
};

} // namespace dorvanik
