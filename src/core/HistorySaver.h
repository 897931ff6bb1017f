#pragma once

#include "core/LookupHistory.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace dorvanik {

// Keeps the lookups in their file off the window's thread: each save writes the newest list as a
// whole, in the order asked (a later list replaces one still waiting), and the program's end
// waits for the last.
class HistorySaver : public QObject
{
    Q_OBJECT

public:
    explicit HistorySaver(QString path, QObject* parent = nullptr);
    ~HistorySaver() override;

    void save(const HistoryEntries& entries);
    // Waits until every save asked for is on the disk (or failed).
    void waitForSaves();

Q_SIGNALS:
    // A save failed; the message reads `Cannot write file "<path>". <system text>`. It was said on
    // standard error already, where it is said too for a save that fails as the program ends.
    void saveFailed(const QString& message);

private:
    void writePending();

    const QString m_path;
    QThreadPool m_worker;
    QMutex m_lock;
    std::optional<HistoryEntries> m_pending;
};

} // namespace dorvanik
