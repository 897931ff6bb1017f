#include "word_list/WordListExporter.h"

#include "core/SearchAddress.h"
#include "platform/Dialogs.h"
#include "platform/PageFetcher.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWidget>

#include <map>

namespace dorvanik {

namespace {

const QString kCsvFilter = QStringLiteral("CSV (*.csv)");
const QString kFlashCardFilter = QStringLiteral("Anki notes (*.txt)");
// How long the reading of one page may take: a hostile page gives what was read by then.
constexpr int kPageReadingMs = 2000;

QString count(qsizetype n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace

WordListExporter::WordListExporter(const ServiceSettings& settings, QWidget* window)
    : QObject(window), m_settings(settings), m_window(window), m_fetcher(new platform::PageFetcher(this))
{
    connect(m_fetcher, &platform::PageFetcher::fetched, this, &WordListExporter::onFetched);
    // On a turn of its own: the progress box runs the event loop while it moves, and the file is
    // written and the end told only once nothing of the fetch is on the stack.
    connect(
        m_fetcher, &platform::PageFetcher::finished, this,
        [this] {
            m_fetchDone = true;
            writeFlashCardsWhenRead();
        },
        Qt::QueuedConnection);
}

WordListExporter::~WordListExporter()
{
    delete m_progress;
}

void WordListExporter::exportRows(const WordListRows& rows)
{
    if (m_busy) {
        return;
    }
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    const auto answer = platform::askSaveFileName({QStringLiteral("Export Word List"),
                                                   folder + QStringLiteral("/My word list.csv"),
                                                   {kCsvFilter, kFlashCardFilter}});
    if (!answer) {
        return;
    }
    const ExportTarget target = exportTarget(
        answer->path, answer->filter == kFlashCardFilter ? ExportFormat::FlashCards : ExportFormat::Csv);
    if (QFileInfo::exists(target.path) &&
        !platform::askYesCancel(QStringLiteral("\"%1\" already exists.\nDo you want to replace it?")
                                    .arg(QFileInfo(target.path).fileName()))) {
        return;
    }
    m_busy = true;
    m_path = target.path;
    m_rows = rows;
    if (target.format == ExportFormat::Csv) {
        platform::reportIfFailed(saveExportFile(m_path, wordListCsv(m_rows)));
        finish();
        return;
    }
    fetchTranslations();
}

void WordListExporter::fetchTranslations()
{
    // An entry listed twice is asked for once.
    std::map<std::pair<QString, QString>, int> entryIndex;
    m_entries.clear();
    m_entryOfRow.clear();
    for (const WordListRow& row : m_rows) {
        const auto [it, added] =
            entryIndex.emplace(std::make_pair(row.word, row.dictionary), static_cast<int>(m_entries.size()));
        if (added) {
            m_entries.push_back(row);
        }
        m_entryOfRow.push_back(it->second);
    }
    m_translations.assign(m_entries.size(), QString());
    m_reached.assign(m_entries.size(), false);
    m_answers = 0;
    m_reading = 0;
    m_fetchDone = false;
    ++m_run;

    QStringList addresses;
    for (const WordListRow& entry : m_entries) {
        addresses.append(
            searchAddress(m_settings.serviceBase, entry.word, entry.dictionary, m_settings.clientCode));
    }
    m_progress =
        new QProgressDialog(QStringLiteral("Fetching the translations of the words…"),
                            QStringLiteral("Cancel"), 0, static_cast<int>(addresses.size()), m_window);
    m_progress->setObjectName(QStringLiteral("exportProgress"));
    m_progress->setWindowTitle(QStringLiteral("Export Word List"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A short list is done before the box would be worth showing.
    m_progress->setMinimumDuration(400);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, &WordListExporter::cancel);
    m_fetcher->start(addresses);
}

void WordListExporter::onFetched(int index, bool reached, const QByteArray& body)
{
    const auto i = static_cast<size_t>(index);
    m_reached[i] = reached;
    ++m_answers;
    if (m_progress) {
        m_progress->setValue(m_answers);
    }
    if (!reached) {
        return;
    }
    // The page is read on a worker thread, within a time bound, so that no page holds the window
    // up; its translation comes back here.
    ++m_reading;
    auto promise = std::make_shared<QPromise<QString>>();
    auto* watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, i, run = m_run] {
        watcher->deleteLater();
        if (run != m_run || !m_busy) {
            return; // an export cancelled meanwhile
        }
        m_translations[i] = watcher->future().resultCount() > 0 ? watcher->result() : QString();
        --m_reading;
        writeFlashCardsWhenRead();
    });
    watcher->setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, body] {
        promise->addResult(translationFromSearchPage(body, QDeadlineTimer(kPageReadingMs)));
        promise->finish();
    });
}

void WordListExporter::writeFlashCardsWhenRead()
{
    if (m_fetchDone && m_reading == 0) {
        writeFlashCards();
    }
}

void WordListExporter::writeFlashCards()
{
    if (!m_busy) {
        return;
    }
    std::vector<FlashCard> cards;
    qsizetype unreached = 0;
    qsizetype unknown = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        const auto entry = static_cast<size_t>(m_entryOfRow[row]);
        cards.push_back(FlashCard{m_rows[row].word, m_translations[entry]});
        if (!m_reached[entry]) {
            ++unreached;
        } else if (m_translations[entry].isEmpty()) {
            ++unknown;
        }
    }
    // The box goes before any message, so that the message is not hidden behind it.
    if (m_progress) {
        m_progress->hide();
    }
    const auto saved = saveExportFile(m_path, flashCardNotes(cards));
    if (!platform::reportIfFailed(saved)) {
        const qsizetype n = static_cast<qsizetype>(cards.size());
        QString message = count(n, QStringLiteral("flash card"), QStringLiteral("flash cards")) +
                          (n == 1 ? QStringLiteral(" was") : QStringLiteral(" were")) +
                          QStringLiteral(" saved to \"%1\".").arg(QDir::toNativeSeparators(m_path));
        if (unreached > 0) {
            message += QStringLiteral("\n\n") +
                       count(unreached, QStringLiteral("word has"), QStringLiteral("words have")) +
                       QStringLiteral(" no translation: the dictionary service could not be reached.");
        }
        if (unknown > 0) {
            message +=
                QStringLiteral("\n\n") +
                count(unknown, QStringLiteral("word has no translation: the dictionary has none for it."),
                      QStringLiteral("words have no translation: the dictionary has none for them."));
        }
        platform::showMessage(message);
    }
    finish();
}

void WordListExporter::cancel()
{
    if (!m_busy) {
        return;
    }
    m_fetcher->cancel();
    finish();
}

void WordListExporter::finish()
{
    ++m_run;
    if (m_progress) {
        m_progress->deleteLater();
        m_progress = nullptr;
    }
    m_busy = false;
    m_rows.clear();
    m_entries.clear();
    m_entryOfRow.clear();
    Q_EMIT done();
}

} // namespace dorvanik
