// The language pickers against a local service that serves the language list page the test
// scripts: the menus fill from the page, broken pages leave them as they should, and a chosen
// name changes the searches of its panel.
#include "TestWorld.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

using dorvanik::platform::BrowserView;
using dorvanik::platform::MessageKind;

// Scripts the language list page, lets the window read it, and compares menu captions, labels and
// the requests the service recorded. The route reads m_languagePage when a request arrives, so a
// test decides what the next load gets by assigning it first. The window fetches the list by
// itself once shown; later loads come from reloadLanguageList() or from a click on a language
// button whose menu is empty.
class TestLanguagePickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menusFillInOrder();
    void brokenListPage_data();
    void brokenListPage();
    void chosenNameChangesSearches();
    void emptyMenuFetchesAgain();

private:
    void showForm();
    // Loads the language list page again and waits until the window has read it.
    void reloadLanguageList();
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    // Declared before m_form so that the window, destroyed in reverse order, goes before the
    // service and settings it was built on.
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_form;
    QByteArray m_languagePage;
};

// The second list covers the odd entries: "-" becomes a separator, the blank line becomes an item
// with an empty text, and the newline after "Deutsch" adds no sixth entry.
static const QByteArray kListPage = "<html><body><h1>Languages</h1>"
                                    "<pre id=\"XToPashto\">Arabic\nEnglish\nGerman</pre>"
                                    "<pre id=\"PashtoToX\">English\nDari\n-\n\nDeutsch\n</pre></body></html>";

// The captions of a menu, separators as "-".
static QStringList captions(const QMenu* menu)
{
    // Texts are taken as they stand, so "&" markers show up once the window has set them.
    QStringList list;
    for (const QAction* item : menu->actions()) {
        list += item->isSeparator() ? QStringLiteral("-") : item->text();
    }
    return list;
}

static const QStringList kToPashtoNames = {QStringLiteral("Arabic"), QStringLiteral("English"),
                                           QStringLiteral("German")};
// Five entries, counting the separator and the empty item. Later tests rely on this: they wait for
// size 5 and click index 4.
static const QStringList kFromPashtoNames = {QStringLiteral("English"), QStringLiteral("Dari"),
                                             QStringLiteral("-"), QString(), QStringLiteral("Deutsch")};

// QtTest runs this before each test function and each data row, on the same object, so the page
// left by the last test must be put back here.
void TestLanguagePickers::init()
{
    m_world = std::make_unique<TestWorld>();
    m_languagePage = kListPage;
    m_world->service.setRoute([this](const QByteArray& target) {
        if (target.startsWith("/dorvanik/getLanguages.php")) {
            return FixtureServer::page(m_languagePage);
        }
        // Searches get a page of no interest; the tests look at the request targets instead.
        return FixtureServer::page("<html><body>Result</body></html>");
    });
}

void TestLanguagePickers::cleanup()
{
    m_form.reset();
    m_world.reset();
}

// Set m_languagePage before calling this if the window's first fetch should see something other
// than kListPage.
void TestLanguagePickers::showForm()
{
    m_form = std::make_unique<MainWindow>(m_world->settings());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Loads the address straight into the window's own list page, with no new activation or button
// click. Once it returns, the menus can be compared without polling.
void TestLanguagePickers::reloadLanguageList()
{
    QVERIFY(guitest::loadAndWait(ui().languageListPage,
                                 m_world->service.base() + QStringLiteral("/dorvanik/getLanguages.php")));
    // The window reads the page as it completes; a later read of the same page answers after it.
    QVERIFY(!guitest::pageText(ui().languageListPage).isNull());
}

void TestLanguagePickers::menusFillInOrder()
{
    showForm();
    // The first fetch runs in the background, so this polls. The second menu is then compared at
    // once, which holds because both menus fill in the same step.
    QTRY_COMPARE_WITH_TIMEOUT(captions(ui().toPashtoLanguageMenu), kToPashtoNames, 15000);
    QCOMPARE(captions(ui().fromPashtoLanguageMenu), kFromPashtoNames);

    // A list that arrives again replaces the items; the labels keep their captions.
    ui().fromPashtoLanguageLabel->setText(QStringLiteral("&Urdu"));
    // Lower-case "english" must still pass as a language page, and "\r\n" must give the clean
    // names "Pashto" and "Farsi".
    m_languagePage = "<html><body>english<pre id=\"XToPashto\">Pashto\r\nFarsi</pre>"
                     "<pre id=\"PashtoToX\">Urdu</pre></body></html>";
    reloadLanguageList();
    QCOMPARE(captions(ui().toPashtoLanguageMenu),
             (QStringList{QStringLiteral("Pashto"), QStringLiteral("Farsi")}));
    QCOMPARE(captions(ui().fromPashtoLanguageMenu), QStringList{QStringLiteral("Urdu")});
    // Stays "English" although the new list no longer offers it.
    QCOMPARE(ui().toPashtoLanguageLabel->text(), QStringLiteral("English"));
    QCOMPARE(ui().fromPashtoLanguageLabel->text(), QStringLiteral("&Urdu"));
    QVERIFY(m_world->messages.shown.isEmpty());
}

void TestLanguagePickers::brokenListPage_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QStringList>("toPashto");
    QTest::addColumn<QStringList>("fromPashto");
    QTest::addColumn<QString>("error");

    // Without the word "English" the page is ignored: both menus keep their old names and no
    // message appears.
    QTest::newRow("no English") << QByteArray(
                                       "<html><body>Service unavailable<pre id=\"XToPashto\">Farsi</pre>"
                                       "<pre id=\"PashtoToX\">Farsi</pre></body></html>")
                                << kToPashtoNames << kFromPashtoNames << QString();
    // The first list is applied before the second is found missing, so one menu holds the new
    // names and the other ends up empty instead of keeping its old ones.
    QTest::newRow("no PashtoToX")
        << QByteArray("<html><body><pre id=\"XToPashto\">English\nFarsi</pre></body></html>")
        << QStringList{QStringLiteral("English"), QStringLiteral("Farsi")} << QStringList()
        << QStringLiteral(
               "The language list from the dictionary service has no \"PashtoToX\" list. Please try "
               "again later.");
    // A missing first list ends the reading: the second menu stays empty too, although its list is
    // on the page.
    QTest::newRow("no XToPashto")
        << QByteArray("<html><body><pre id=\"PashtoToX\">English</pre></body></html>") << QStringList()
        << QStringList()
        << QStringLiteral(
               "The language list from the dictionary service has no \"XToPashto\" list. Please try "
               "again later.");
}

void TestLanguagePickers::brokenListPage()
{
    QFETCH(QByteArray, page);
    QFETCH(QStringList, toPashto);
    QFETCH(QStringList, fromPashto);
    QFETCH(QString, error);
    showForm();
    // Starts from filled menus; otherwise a menu that was cleared could not be told from one that
    // never filled.
    QTRY_COMPARE_WITH_TIMEOUT(captions(ui().toPashtoLanguageMenu), kToPashtoNames, 15000);

    m_languagePage = page;
    reloadLanguageList();
    QCOMPARE(captions(ui().toPashtoLanguageMenu), toPashto);
    QCOMPARE(captions(ui().fromPashtoLanguageMenu), fromPashto);
    // An empty error column stands for no message at all; otherwise exactly one error is expected.
    if (error.isEmpty()) {
        QVERIFY(m_world->messages.shown.isEmpty());
    } else {
        QCOMPARE(m_world->messages.texts(), QStringList{error});
        QCOMPARE(m_world->messages.shown.first().kind, MessageKind::Error);
    }
}

void TestLanguagePickers::chosenNameChangesSearches()
{
    showForm();
    QTRY_COMPARE_WITH_TIMEOUT(captions(ui().toPashtoLanguageMenu), kToPashtoNames, 15000);

    QTest::mouseClick(ui().toPashtoLanguageButton, Qt::LeftButton);
    QTRY_VERIFY(ui().toPashtoLanguageMenu->isVisible());
    // Opening gave the items their access keys.
    QCOMPARE(captions(ui().toPashtoLanguageMenu),
             (QStringList{QStringLiteral("&Arabic"), QStringLiteral("&English"), QStringLiteral("&German")}));
    // G belongs to one item, so the key triggers it and closes the menu. If two items shared the
    // key, it would just move the highlight.
    QTest::keyClick(ui().toPashtoLanguageMenu, Qt::Key_G);
    QTRY_VERIFY(!ui().toPashtoLanguageMenu->isVisible());
    // The label takes the caption with its marker, while the request below must drop it: "&German"
    // becomes lang=GermanToPashto.
    QCOMPARE(ui().toPashtoLanguageLabel->text(), QStringLiteral("&German"));
    QCOMPARE(ui().fromPashtoLanguageLabel->text(), QStringLiteral("English"));
    // The label draws the marker as an underline, not as a character.
    QCOMPARE(ui().toPashtoLanguageLabel->sizeHint().width(),
             ui().toPashtoLanguageLabel->fontMetrics().size(0, QStringLiteral("German")).width());

    // No search starts by choosing; the next one asks for the chosen language.
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php"),
                 QList<QByteArray>{"/dorvanik/searchDesktop.php?word=book&lang=GermanToPashto&code=4286"});
    // The first search has to end before the second panel is used, so that the two loads don't
    // overlap.
    QTRY_VERIFY_WITH_TIMEOUT(!ui().searchProgress->isVisible(), 15000);

    // The second panel's menu, by the mouse this time.
    QTest::mouseClick(ui().fromPashtoLanguageButton, Qt::LeftButton);
    QMenu* menu = ui().fromPashtoLanguageMenu;
    QTRY_VERIFY(menu->isVisible());
    // "D" is taken by Dari and "E" by English, so the marker in Deutsch falls on "u". The
    // separator and the empty item get none.
    QCOMPARE(captions(menu), (QStringList{QStringLiteral("&English"), QStringLiteral("&Dari"),
                                          QStringLiteral("-"), QString(), QStringLiteral("De&utsch")}));
    // Index 4 counts the separator and the empty item: English 0, Dari 1, separator 2, empty 3,
    // Deutsch 4.
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                      menu->actionGeometry(menu->actions().at(4)).center());
    QTRY_VERIFY(!menu->isVisible());
    QCOMPARE(ui().fromPashtoLanguageLabel->text(), QStringLiteral("De&utsch"));
    ui().pashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().pashtoWordEdit, Qt::Key_Return);
    // The service keeps the German search on record, so the new one makes two and is the last.
    QTRY_COMPARE_WITH_TIMEOUT(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").size(), 2,
                              15000);
    QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").last(),
             QByteArray("/dorvanik/searchDesktop.php?word=book&lang=PashtoToDeutsch&code=4286"));
}

void TestLanguagePickers::emptyMenuFetchesAgain()
{
    // Set before the window opens, so that the first fetch brings no names and the menus stay
    // empty.
    m_languagePage = "<html><body>Service unavailable</body></html>";
    showForm();
    QTRY_COMPARE_WITH_TIMEOUT(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1,
                              15000);
    // The request is recorded before its page is read; waiting for the text as well makes sure the
    // new page below can't be taken for the first load.
    QTRY_VERIFY(!guitest::pageText(ui().languageListPage).isEmpty());

    // The list arrives while the message is up: the menu then pops up filled.
    m_languagePage = kListPage;
    m_world->messages.answer = true;
    // Stands in for the message box and holds it open: qWaitFor keeps events running, so the fetch
    // can finish inside the hook. It returns true once the menu has its five entries, and it
    // records the message itself so that texts() still works.
    dorvanik::platform::setMessageHook([this](const dorvanik::platform::ShownMessage& message) {
        m_world->messages.shown.append(message);
        return QTest::qWaitFor([this] { return ui().fromPashtoLanguageMenu->actions().size() == 5; }, 15000);
    });
    QTest::mouseClick(ui().fromPashtoLanguageButton, Qt::LeftButton);
    QCOMPARE(m_world->messages.texts(),
             QStringList{QStringLiteral(
                 "Loading languages. If it takes too long, please check your internet connection.")});
    // One fetch came from showing the window, the other from the click.
    QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 2);
    QTRY_VERIFY(ui().fromPashtoLanguageMenu->isVisible());
    // The popup is closed before cleanup() destroys the window.
    ui().fromPashtoLanguageMenu->hide();
}

DORVANIK_GUI_TEST_MAIN(TestLanguagePickers)
#include "tst_language_pickers.moc"
