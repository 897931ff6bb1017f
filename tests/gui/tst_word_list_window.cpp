// The word list window with the main window beside it, against a local dictionary service: what
// an opening lists, the choices that look an entry up again, "Delete ALL words", and the export
// of the list from the grid's context menu.
#include "TestWorld.h"

#include "core/WordListFile.h"
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "startup/WindowLinks.h"
#include "word_list/WordListExporter.h"
#include "word_list/WordListTable.h"
#include "word_list/WordListWindow.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>

#include <unistd.h>

using dorvanik::WordListRow;
using dorvanik::WordListRows;
using dorvanik::platform::MessageKind;

Q_DECLARE_METATYPE(WordListRows)

class TestWordListWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void opening_data();
    void opening();
    void openingWithoutRows_data();
    void openingWithoutRows();
    void choosingLooksUp_data();
    void choosingLooksUp();
    void choicesThatDoNothing_data();
    void choicesThatDoNothing();
    void deleteAllWords_data();
    void deleteAllWords();
    void failedDeleteKeepsRows();
    void wordMenu_data();
    void wordMenu();
    void exportWrites_data();
    void exportWrites();
    void exportAsksBeforeReplacing_data();
    void exportAsksBeforeReplacing();
    void failedExportSaysWhy();
    void exportFetchCanBeCancelled();

private:
    void showWindows();
    void writeWordList(const QByteArray& bytes);
    // Opens the word list as a click on "My words list" does.
    void openWordList();
    // Shows the windows over a word list file of these bytes and opens the list.
    void openListOf(const QByteArray& file);
    dorvanik::WordListTable* table() const { return m_list->controls().wordTable; }
    QPoint cellCentre(int row, int column) const;
    // Opens the grid's context menu with the Menu key; the menu, or null when none shows.
    QMenu* openWordMenu();
    // Chooses "Export…" in the grid's menu, with the file dialog answered by `path` and `filter`.
    void exportTo(const QString& path, const QString& filter);

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<WordListWindow> m_list;
};

static QByteArray records(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries) {
        bytes += dorvanik::wordListRecord(entry);
    }
    return bytes;
}

static WordListRow row(const char* word, const char* dictionary)
{
    return WordListRow{QString::fromUtf8(word), QString::fromUtf8(dictionary)};
}

static const QStringList kEntries = {QStringLiteral("book-EnglishToPashto"),
                                     QStringLiteral("pen-EnglishToPashto"),
                                     QStringLiteral("\u067E\u069A\u062A\u0648-PashtoToGerman")};

// The words the fixture service knows, as they stand in a search address, and their translations.
static const std::vector<std::pair<QByteArray, QByteArray>> kTranslations = {
    {"book", "\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8"},                       // کتاب
    {"well-known", "\xD9\x85\xD8\xB4\xD9\x87\xD9\x88\xD8\xB1 &amp; x"}, // مشهور & x
    {"%D9%BE%DA%9A%D8%AA%D9%88", "Pashto"},
};

// A list with a Pashto word, a hyphen, quotes and a comma, a word listed twice and one the
// dictionary does not know.
static const QStringList kExportEntries = {
    QStringLiteral("book-EnglishToPashto"),
    QStringLiteral("well-known-EnglishToPashto"),
    QStringLiteral("\u067E\u069A\u062A\u0648-PashtoToEnglish"),
    QStringLiteral("say \"hi\", then-EnglishToPashto"),
    QStringLiteral("book-EnglishToPashto"),
};

void TestWordListWindow::init()
{
    m_world = std::make_unique<TestWorld>();
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/getLanguages.php")) {
            return FixtureServer::page("<html><body>English<pre id=\"XToPashto\">English</pre>"
                                       "<pre id=\"PashtoToX\">English</pre></body></html>");
        }
        // Search pages as the dictionary service writes them, for the words the export tests use.
        for (const auto& [word, translation] : kTranslations) {
            if (target.startsWith(QByteArray("/dorvanik/searchDesktop.php?word=" + word + "&"))) {
                return FixtureServer::page(
                    "<html><body data-result=\"hit\"><h1>Result</h1><div class=\"entry\" "
                    "data-id=\"1\"><p class=\"headword\">" +
                    word + "</p><p class=\"translation\" lang=\"ps\" dir=\"rtl\">" + translation +
                    "</p><p class=\"gloss\">noun</p></div></body></html>");
            }
        }
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page(
                "<html><body data-result=\"miss\"><p>Result: not found</p></body></html>");
        }
        return FixtureServer::page("<html><body>Result</body></html>");
    });
}

void TestWordListWindow::cleanup()
{
    dorvanik::platform::setSaveFileHook({});
    m_list.reset();
    m_main.reset();
    m_world.reset();
}

void TestWordListWindow::showWindows()
{
    m_main = std::make_unique<MainWindow>(m_world->settings());
    m_list = std::make_unique<WordListWindow>(m_world->settings());
    dorvanik::linkWordList(*m_main, *m_list);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY(m_main->controls().resultsView->hasDocument());
    // The first activation's language list has reached the service, so that a later count of its
    // requests starts from it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").isEmpty(),
                             15000);
}

void TestWordListWindow::writeWordList(const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(dorvanik::wordListFolder()));
    QFile file(dorvanik::wordListPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestWordListWindow::openWordList()
{
    QTest::mouseClick(m_main->controls().wordListLink, Qt::LeftButton);
}

void TestWordListWindow::openListOf(const QByteArray& file)
{
    writeWordList(file);
    showWindows();
    openWordList();
    QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
}

QPoint TestWordListWindow::cellCentre(int row, int column) const
{
    return table()->visualRect(table()->model()->index(row, column)).center();
}

void TestWordListWindow::opening_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<WordListRows>("expected");

    QTest::newRow("entries in file order")
        << records(kEntries)
        << WordListRows{row("book", "EnglishToPashto"), row("pen", "EnglishToPashto"),
                        row("\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88", "PashtoToGerman")};
    QTest::newRow("zero bytes") << QByteArray() << WordListRows{};
    QTest::newRow("malformed lines are skipped")
        << records({QStringLiteral("book-EnglishToPashto"), QStringLiteral("no hyphen here"),
                    QStringLiteral("trailing-"), QStringLiteral("pen-EnglishToPashto")})
        << WordListRows{row("book", "EnglishToPashto"), row("pen", "EnglishToPashto")};
    QTest::newRow("an entry stored twice")
        << records({QStringLiteral("book-EnglishToPashto"), QStringLiteral("book-EnglishToPashto")})
        << WordListRows{row("book", "EnglishToPashto"), row("book", "EnglishToPashto")};
}

void TestWordListWindow::opening()
{
    QFETCH(QByteArray, file);
    QFETCH(WordListRows, expected);
    // Twice in a row: the second opening lists every entry once.
    openListOf(file);
    openWordList();
    QCOMPARE(table()->rows(), expected);
    QCOMPARE(table()->model()->rowCount(), int(expected.size()));
    QVERIFY(m_world->messages.shown.isEmpty());
    QCOMPARE(m_list->windowTitle(), QStringLiteral("My Word List"));
    QCOMPARE(m_list->centralWidget()->size(), QSize(410, 432));
    QCOMPARE(table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Word"));
    QCOMPARE(table()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Dictionary"));
    QCOMPARE(table()->verticalHeader()->defaultSectionSize(), 28);
    // The "Dictionary" column fills the rest of the grid.
    QCOMPARE(table()->columnWidth(0) + table()->columnWidth(1), table()->viewport()->width());
    // The first showing is centred over the main window.
    QTRY_VERIFY(qAbs(m_list->frameGeometry().center().x() - m_main->frameGeometry().center().x()) <= 2);
    QTRY_VERIFY(qAbs(m_list->frameGeometry().center().y() - m_main->frameGeometry().center().y()) <= 2);
    // Opening chose nothing.
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
}

void TestWordListWindow::openingWithoutRows_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::newRow("no file") << false;
    QTest::newRow("a folder in its place") << true;
}

void TestWordListWindow::openingWithoutRows()
{
    QFETCH(bool, folderInItsPlace);
    if (folderInItsPlace) {
        QVERIFY(QDir().mkpath(dorvanik::wordListPath()));
    }
    showWindows();
    openWordList();
    QCOMPARE(m_world->messages.shown.size(), 1);
    const auto& shown = m_world->messages.shown.first();
    if (folderInItsPlace) {
        QCOMPARE(shown.kind, MessageKind::Error);
        QVERIFY2(shown.text.startsWith(QStringLiteral("Cannot open file \"") + dorvanik::wordListPath() +
                                       QStringLiteral("\". ")),
                 qPrintable(shown.text));
    } else {
        QCOMPARE(shown.kind, MessageKind::Information);
        QCOMPARE(shown.text, QStringLiteral("No words have been saved to your list yet.\n\r"
                                            "Add words to your list and try again."));
    }
    QVERIFY(!m_list->isVisible());
}

void TestWordListWindow::choosingLooksUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("expectedTarget");

    const QByteArray book = "/dorvanik/searchDesktop.php?word=book&lang=EnglishToPashto&code=4286";
    const QByteArray pen = "/dorvanik/searchDesktop.php?word=pen&lang=EnglishToPashto&code=4286";
    QTest::newRow("click on the current row's word") << QStringLiteral("click 0 0") << book;
    QTest::newRow("click on another row's dictionary") << QStringLiteral("click 1 1") << pen;
    QTest::newRow("Down") << QStringLiteral("Down") << pen;
    QTest::newRow("wheel down") << QStringLiteral("wheel") << pen;
    QTest::newRow("Page Down goes to the last entry")
        << QStringLiteral("PageDown")
        << QByteArray(
               "/dorvanik/searchDesktop.php?word=%D9%BE%DA%9A%D8%AA%D9%88&lang=PashtoToGerman&code=4286");
}

void TestWordListWindow::choosingLooksUp()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, expectedTarget);
    openListOf(records(kEntries));
    const qsizetype languageRequests =
        m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size();

    const QStringList words = how.split(u' ');
    if (words.first() == QStringLiteral("click")) {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cellCentre(words.at(1).toInt(), words.at(2).toInt()));
    } else if (how == QStringLiteral("wheel")) {
        const QPoint at = cellCentre(0, 1);
        QWheelEvent wheel(at, table()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(table()->viewport(), &wheel);
    } else {
        QTest::keyClick(table(), how == QStringLiteral("Down") ? Qt::Key_Down : Qt::Key_PageDown);
    }
    QVERIFY(!m_list->isVisible());
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php"),
                 QList<QByteArray>{expectedTarget});
    QTRY_VERIFY(guitest::pageText(m_main->controls().resultsView).contains(QStringLiteral("Result")));
    // No progress bar for a lookup from the list.
    QVERIFY(!m_main->controls().searchProgress->isVisible());
    // The main window becomes active again from the word list window: its activation steps run.
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(),
                 languageRequests + 1);
    QCOMPARE(QApplication::focusWidget(), m_main->controls().toPashtoWordEdit);
}

void TestWordListWindow::choicesThatDoNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click on the title row") << QStringLiteral("title");
    QTest::newRow("Up on the first entry") << QStringLiteral("Up");
    QTest::newRow("Right in the Dictionary column") << QStringLiteral("Right");
    QTest::newRow("click below the last entry") << QStringLiteral("below");
}

void TestWordListWindow::choicesThatDoNothing()
{
    QFETCH(QString, how);
    openListOf(records(kEntries));

    if (how == QStringLiteral("title")) {
        QHeaderView* titles = table()->horizontalHeader();
        for (int section = 0; section < 2; ++section) {
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(titles->sectionViewportPosition(section) + 20, titles->height() / 2));
        }
    } else if (how == QStringLiteral("below")) {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(20, table()->viewport()->height() - 5));
    } else {
        QTest::keyClick(table(), how == QStringLiteral("Up") ? Qt::Key_Up : Qt::Key_Right);
    }
    // A choice hides the window at once.
    QVERIFY(m_list->isVisible());
    QCOMPARE(table()->currentIndex().row(), 0);
    QCOMPARE(table()->currentIndex().column(), 1);
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
}

void TestWordListWindow::deleteAllWords_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Cancel keeps file and rows") << false;
    QTest::newRow("Yes empties both") << true;
}

void TestWordListWindow::deleteAllWords()
{
    QFETCH(bool, yes);
    openListOf(records(kEntries));

    m_world->messages.answer = yes;
    QTest::mouseClick(m_list->controls().deleteAllButton, Qt::LeftButton);
    QCOMPARE(m_world->messages.texts(), QStringList{QStringLiteral("Delete all words in the list?")});
    QCOMPARE(m_world->messages.shown.first().kind, MessageKind::Question);
    QCOMPARE(QFile::exists(dorvanik::wordListPath()), !yes);
    QCOMPARE(table()->rows().size(), yes ? size_t(0) : size_t(3));
    QVERIFY(m_list->isVisible());

    // Opening after a delete: nothing has been saved.
    if (yes) {
        openWordList();
        QCOMPARE(m_world->messages.shown.size(), 2);
        QVERIFY(m_world->messages.shown.last().text.startsWith(QStringLiteral("No words have been saved")));
    }
}

void TestWordListWindow::failedDeleteKeepsRows()
{
    openListOf(records(kEntries));

    // Something the program cannot delete stands where the file was.
    QVERIFY(QFile::remove(dorvanik::wordListPath()));
    QVERIFY(QDir().mkpath(dorvanik::wordListPath() + QStringLiteral("/inside")));
    QTest::mouseClick(m_list->controls().deleteAllButton, Qt::LeftButton);
    QCOMPARE(m_world->messages.shown.size(), 2);
    QCOMPARE(m_world->messages.shown.last().kind, MessageKind::Error);
    QVERIFY2(m_world->messages.shown.last().text.startsWith(QStringLiteral("Cannot delete file \"") +
                                                            dorvanik::wordListPath()),
             qPrintable(m_world->messages.shown.last().text));
    QCOMPARE(table()->rows().size(), size_t(3));
}

QMenu* TestWordListWindow::openWordMenu()
{
    table()->setFocus();
    QTest::keyClick(table(), Qt::Key_Menu);
    QMenu* menu = m_list->controls().wordMenu;
    return QTest::qWaitFor([menu] { return menu->isVisible(); }) && QTest::qWaitForWindowExposed(menu)
               ? menu
               : nullptr;
}

void TestWordListWindow::exportTo(const QString& path, const QString& filter)
{
    dorvanik::platform::setSaveFileHook([path, filter](const dorvanik::platform::SaveFileRequest& request) {
        if (request.filters !=
            QStringList{QStringLiteral("CSV (*.csv)"), QStringLiteral("Anki notes (*.txt)")}) {
            qWarning("Unexpected filters: %s", qPrintable(request.filters.join(QStringLiteral(";;"))));
            return std::optional<dorvanik::platform::SaveFileAnswer>();
        }
        return std::optional(dorvanik::platform::SaveFileAnswer{path, filter});
    });
    QMenu* menu = openWordMenu();
    QVERIFY(menu);
    QVERIFY(m_list->controls().exportAction->isEnabled());
    // The access key of "Export…".
    QTest::keyClick(menu, Qt::Key_E);
    QTRY_VERIFY(!menu->isVisible());
}

void TestWordListWindow::wordMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("empty");
    QTest::newRow("right button") << QStringLiteral("mouse") << false;
    QTest::newRow("Menu key") << QStringLiteral("menu key") << false;
    QTest::newRow("Shift+F10") << QStringLiteral("shift f10") << false;
    QTest::newRow("empty list: nothing to export") << QStringLiteral("menu key") << true;
    // The same through the X server, as the desktop delivers them.
    QTest::newRow("right button, real") << QStringLiteral("xdotool click 3") << false;
    QTest::newRow("Menu key, real") << QStringLiteral("xdotool key Menu") << false;
    QTest::newRow("Shift+F10, real") << QStringLiteral("xdotool key shift+F10") << false;
}

void TestWordListWindow::wordMenu()
{
    QFETCH(QString, how);
    QFETCH(bool, empty);
    openListOf(empty ? QByteArray() : records(kEntries));
    QWidget* viewport = table()->viewport();
    const QPoint cell = cellCentre(1, 0);
    table()->setFocus();
    QSignalSpy asked(table(), &dorvanik::WordListTable::menuRequested);
    if (how == QLatin1String("mouse")) {
        QTest::mouseClick(viewport, Qt::RightButton, {}, cell);
        QContextMenuEvent click(QContextMenuEvent::Mouse, cell, viewport->mapToGlobal(cell));
        QApplication::sendEvent(viewport, &click);
    } else if (how.startsWith(QLatin1String("xdotool"))) {
        const QPoint at = viewport->mapToGlobal(cell);
        QStringList arguments = how.split(QLatin1Char(' ')).mid(1);
        if (arguments.first() == QLatin1String("click")) {
            arguments =
                QStringList{QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())} +
                arguments;
        }
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
    } else if (how == QLatin1String("menu key")) {
        QTest::keyClick(table(), Qt::Key_Menu);
    } else {
        QTest::keyClick(table(), Qt::Key_F10, Qt::ShiftModifier);
    }
    QMenu* menu = m_list->controls().wordMenu;
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(QApplication::activePopupWidget(), menu);
    QCOMPARE(m_list->controls().exportAction->text(), QStringLiteral("&Export…"));
    QCOMPARE(m_list->controls().exportAction->isEnabled(), !empty);
    // Asking for the menu looks nothing up and leaves the window up.
    QVERIFY(m_list->isVisible());
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    QVERIFY(m_world->messages.shown.isEmpty());
    // One way to the menu opens it once.
    QCOMPARE(asked.size(), 1);
}

void TestWordListWindow::exportWrites_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("message");

    const QString csv = QStringLiteral("CSV (*.csv)");
    const QString anki = QStringLiteral("Anki notes (*.txt)");
    const QByteArray csvBytes = "Word,Dictionary\r\n"
                                "book,EnglishToPashto\r\n"
                                "well-known,EnglishToPashto\r\n"
                                "\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88,PashtoToEnglish\r\n"
                                "\"say \"\"hi\"\", then\",EnglishToPashto\r\n"
                                "book,EnglishToPashto\r\n";
    QTest::newRow("CSV") << QStringLiteral("words.csv") << csv << true << QStringLiteral("words.csv")
                         << csvBytes << QString();
    QTest::newRow("CSV, suffix from the filter")
        << QStringLiteral("words") << csv << true << QStringLiteral("words.csv") << csvBytes << QString();
    const QByteArray header = "#separator:tab\n#html:false\n";
    QTest::newRow("Anki notes") << QStringLiteral("cards.txt") << anki << true << QStringLiteral("cards.txt")
                                << header + "book\t\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8\n"
                                            "well-known\t\xD9\x85\xD8\xB4\xD9\x87\xD9\x88\xD8\xB1 & x\n"
                                            "\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88\tPashto\n"
                                            "\"say \"\"hi\"\", then\"\t\n"
                                            "book\t\xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8\n"
                                << QStringLiteral(
                                       "5 flash cards were saved to \"%1\".\n\n"
                                       "1 word has no translation: the dictionary has none for it.");
    QTest::newRow("Anki notes, service down")
        << QStringLiteral("cards.txt") << anki << false << QStringLiteral("cards.txt")
        << header + "book\t\nwell-known\t\n\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88\t\n\"say \"\"hi\"\", "
                    "then\"\t\nbook\t\n"
        << QStringLiteral("5 flash cards were saved to \"%1\".\n\n"
                          "5 words have no translation: the dictionary service could not be reached.");
}

void TestWordListWindow::exportWrites()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(bool, serviceUp);
    QFETCH(QString, written);
    QFETCH(QByteArray, expected);
    QFETCH(QString, message);

    if (!serviceUp) {
        // The word list window asks a service where nothing listens; the main window keeps its own.
        m_world->service.setRoute([](const QByteArray&) { return FixtureServer::Reply{503, "down"}; });
    }
    openListOf(records(kExportEntries));
    QTemporaryDir folder;
    exportTo(folder.filePath(name), filter);
    const QString path = folder.filePath(written);
    if (message.isEmpty()) {
        QVERIFY(!m_list->exporter()->isBusy());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!m_world->messages.shown.isEmpty(), 30000);
        QCOMPARE(m_world->messages.shown.last().kind, MessageKind::Information);
        QCOMPARE(m_world->messages.texts(), QStringList{message.arg(path)});
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{written});
    // An entry listed twice is asked for once.
    if (serviceUp && !message.isEmpty()) {
        QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php?word=book&").size(), 1);
    }
}

void TestWordListWindow::exportAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Cancel keeps the file") << false;
    QTest::newRow("Yes replaces it") << true;
}

void TestWordListWindow::exportAsksBeforeReplacing()
{
    QFETCH(bool, yes);
    openListOf(records(kEntries));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("words.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    m_world->messages.answer = yes;
    exportTo(path, QStringLiteral("CSV (*.csv)"));
    QCOMPARE(m_world->messages.texts(),
             QStringList{QStringLiteral("\"words.csv\" already exists.\nDo you want to replace it?")});
    QCOMPARE(m_world->messages.shown.first().kind, MessageKind::Question);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray now = old.readAll();
    QCOMPARE(now == "old", !yes);
    QCOMPARE(now.startsWith("Word,Dictionary\r\nbook,EnglishToPashto\r\n"), yes);
}

void TestWordListWindow::failedExportSaysWhy()
{
    openListOf(records(kEntries));
    // Root writes into any folder of an ordinary file system; the kernel's own is closed to it too.
    QTemporaryDir temporary;
    QString folder = QStringLiteral("/sys");
    if (geteuid() != 0) {
        folder = temporary.filePath(QStringLiteral("closed"));
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const QString path = folder + QStringLiteral("/words.csv");
    exportTo(path, QStringLiteral("CSV (*.csv)"));
    QCOMPARE(m_world->messages.shown.size(), 1);
    QCOMPARE(m_world->messages.shown.first().kind, MessageKind::Error);
    QVERIFY2(m_world->messages.shown.first().text.startsWith(QStringLiteral("Cannot write file \"") + path +
                                                             QStringLiteral("\". ")),
             qPrintable(m_world->messages.shown.first().text));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    QVERIFY(!m_list->exporter()->isBusy());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestWordListWindow::exportFetchCanBeCancelled()
{
    // A slow service and a long list: the progress shows, and the window goes on answering.
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            FixtureServer::Reply slow =
                FixtureServer::page("<html><body data-result=\"miss\"></body></html>");
            slow.delayMs = 3000;
            return slow;
        }
        return FixtureServer::page("<html><body>Result</body></html>");
    });
    QStringList many;
    for (int i = 0; i < 40; ++i) {
        many.append(QStringLiteral("word%1-EnglishToPashto").arg(i));
    }
    openListOf(records(many));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cards.txt"));
    exportTo(path, QStringLiteral("Anki notes (*.txt)"));
    QVERIFY(m_list->exporter()->isBusy());
    QProgressDialog* progress = m_list->findChild<QProgressDialog*>(QStringLiteral("exportProgress"));
    QVERIFY(progress);
    QTRY_VERIFY(progress->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    QCOMPARE(progress->maximum(), 40);

    auto* cancelButton = progress->findChild<QPushButton*>();
    QVERIFY(cancelButton);
    QCOMPARE(cancelButton->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    QTRY_VERIFY(!m_list->exporter()->isBusy());
    QVERIFY(!QFile::exists(path));
    QVERIFY(m_world->messages.shown.isEmpty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

DORVANIK_GUI_TEST_MAIN(TestWordListWindow)
#include "tst_word_list_window.moc"
