#pragma once

#include "core/Settings.h"
#include "core/WordListExport.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QProgressDialog;
class QWidget;

namespace dorvanik {

namespace platform {
class PageFetcher;
}

// Exports the word list to a file the user chooses: as CSV, or as flash card notes whose backs are
// the translations the dictionary service gives, fetched while the window goes on working.
class WordListExporter : public QObject
{
    Q_OBJECT

public:
    WordListExporter(const ServiceSettings& settings, QWidget* window);
    ~WordListExporter() override;

    // Asks for the file, then writes it; the end (or a failure) is told in a message box.
    void exportRows(const WordListRows& rows);
    bool isBusy() const { return m_busy; }
    // Stops the fetch of translations, and writes nothing.
    void cancel();

Q_SIGNALS:
    // An export has ended: written, failed or cancelled.
    void done();

private:
    void fetchTranslations();
    void onFetched(int index, bool reached, const QByteArray& body);
    void writeFlashCardsWhenRead();
    void writeFlashCards();
    void finish();

    ServiceSettings m_settings;
    QWidget* m_window;
    platform::PageFetcher* m_fetcher;
    QPointer<QProgressDialog> m_progress;
    bool m_busy = false;
    QString m_path;
    WordListRows m_rows;
    // One fetch per different entry: the index of each row's entry among them.
    std::vector<int> m_entryOfRow;
    std::vector<WordListRow> m_entries;
    std::vector<QString> m_translations;
    std::vector<bool> m_reached;
    int m_answers = 0;
    // Pages fetched whose reading has not come back yet; whether every page has been fetched; the
    // export a reading belongs to.
    int m_reading = 0;
    bool m_fetchDone = false;
    int m_run = 0;
};

} // namespace dorvanik
