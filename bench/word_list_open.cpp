// Times the opening of the word list as a user meets it: from the click on "My words list" to the
// grid painted on screen, for 1,000 and 100,000 entries, with the time the file's read takes
// alone beside it. The paint is caught by an event filter on the grid; nothing polls.
#include "core/Settings.h"
#include "core/WordListFile.h"
#include "main_window/MainWindow.h"
#include "platform/Application.h"
#include "platform/web/BrowserEngine.h"
#include "startup/WindowLinks.h"
#include "word_list/WordListTable.h"
#include "word_list/WordListWindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Ends `loop` on the turn of the event loop after the watched widget's first paint, when the
// painting is done.
class PaintWatcher : public QObject
{
public:
    PaintWatcher(QWidget* widget, QEventLoop& loop) : m_loop(loop) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, &m_loop, &QEventLoop::quit);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
    bool m_seen = false;
};

void writeEntries(int count)
{
    QDir().mkpath(dorvanik::wordListFolder());
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        bytes += dorvanik::wordListRecord(QStringLiteral("word") + QString::number(i) +
                                          QStringLiteral("-EnglishToPashto"));
    }
    QFile file(dorvanik::wordListPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        qFatal("Cannot write the word list");
    }
}

double milliseconds(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    dorvanik::platform::prepareBrowserEngine();
    dorvanik::platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));

    MainWindow mainWindow(dorvanik::serviceSettings(QProcessEnvironment::systemEnvironment()));
    WordListWindow wordListWindow;
    dorvanik::linkWordList(mainWindow, wordListWindow);
    mainWindow.show();
    if (!QTest::qWaitForWindowExposed(&mainWindow)) {
        qFatal("The main window did not show");
    }

    constexpr int kRounds = 3;
    for (const int count : {1000, 100000}) {
        writeEntries(count);
        double bestRead = 1e9;
        double bestOpen = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer read;
            read.start();
            const auto rows = dorvanik::readWordList(dorvanik::wordListPath());
            bestRead = std::min(bestRead, milliseconds(read));
            if (!rows.ok() || !rows.value() || rows.value()->size() != static_cast<size_t>(count)) {
                qFatal("The word list did not read back");
            }

            wordListWindow.hide();
            QEventLoop painted;
            PaintWatcher watcher(wordListWindow.controls().wordTable->viewport(), painted);
            QTimer::singleShot(20000, &painted, [&painted] {
                std::fprintf(stderr, "The word list was not painted within 20 s\n");
                painted.exit(1);
            });
            QElapsedTimer open;
            open.start();
            QTest::mouseClick(mainWindow.controls().wordListLink, Qt::LeftButton);
            if (painted.exec() != 0) {
                return 1;
            }
            bestOpen = std::min(bestOpen, milliseconds(open));
            if (wordListWindow.controls().wordTable->rows().size() != static_cast<size_t>(count)) {
                qFatal("The grid does not hold the list");
            }
        }
        std::printf("word list open, %d entries: %.1f ms from click to grid painted, file read %.1f ms "
                    "(best of %d)\n",
                    count, bestOpen, bestRead, kRounds);
    }
    return 0;
}
