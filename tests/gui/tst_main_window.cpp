// The main window against two local servers that record requests, one for the dictionary service
// and one for the product site: layout, searches from both panels, the progress bar, the welcome
// page, the activation steps, the help command and the results view guard.
#include "FixtureServer.h"
#include "GuiTest.h"
#include "LockHolder.h"
#include "TestWorld.h"

#include "core/WelcomePage.h"
#include "core/WordListFile.h"
#include "main_window/MainWindow.h"
#include "platform/Window.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/StatusBar.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using dorvanik::platform::BrowserView;

// Stands in for the desktop's browser: QDesktopServices calls the handler by method name, so open
// must stay an invokable slot taking a QUrl. Each call appends to the list, which lets a test see
// both the address and how often it was opened.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Qt Test runs each private slot as a test, with init before and cleanup after every data row, so
// no window or request count carries over. A test calls showForm, acts on the controls with real
// or synthetic input, then compares the widgets with the requests the servers recorded and the
// messages that were shown. Loading is asynchronous, so most page and request checks retry until
// they hold, while plain checks mark what must already be true at that moment.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void welcomePageAndFocus();
    void enterSearchesOncePerPress_data();
    void enterSearchesOncePerPress();
    void searchButtonAndEmptyWord();
    void secondSearchWhileFirstLoads();
    void unreachableServiceShowsOfflinePage();
    void activationFromProgramWindowOnly();
    void returnFromOwnBoxIsNoActivation();
    void helpOpensHelpPage();
    void addToListLinkStoresAndConfirms();
    void addToListWhileTheListIsLocked();
    void audioLinkIsRefused();
    void guardErrorIsReported();

private:
    // The helpers stay outside the slots section, since Qt Test would otherwise take those without
    // arguments for tests.
    void showForm(const QString& serviceBase);
    void clickElement(BrowserView* view, const QString& id);
    // Clicks a link that the guard refuses, and waits until the refused navigation has ended.
    void clickRefusedLink(BrowserView* view, const QString& id);
    void searchForBook();
    // Asks the window manager to activate the window, as a click on its frame would.
    void activateByWindowManager(QWidget* window);
    // Valid only after showForm: it dereferences m_form, which is null at the start of each test.
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    // Declared before the form so that the form is destroyed first, the same order that cleanup
    // follows.
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_form;
};

// The links cover the guard's cases: a complete add link, one for a hyphenated word that opens a
// new window, a relative audio link, and an add link with a word but no dictionary. "Broken" is
// the last text of the page, so its presence shows that everything before it has arrived too.
static QByteArray resultPage(const QString& base)
{
    return "<html><body><h1 id=\"result\">book: \xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8</h1>"
           "<p><a id=\"add\" href=\"" +
           base.toUtf8() +
           "/dorvanik/addToList-book-EnglishToPashto\">Add to my list</a></p>"
           "<p><a id=\"addBlank\" target=\"_blank\" href=\"" +
           base.toUtf8() +
           "/dorvanik/addToList-well-known-EnglishToPashto\">In a new window</a></p>"
           "<p><a id=\"audio\" href=\"/dorvanik/audio/1.mp3\">Listen</a></p>"
           "<p><a id=\"bad\" href=\"" +
           base.toUtf8() + "/dorvanik/addToList-book\">Broken</a></p></body></html>";
}

void TestMainWindow::init()
{
    m_world = std::make_unique<TestWorld>();
    const QString base = m_world->service.base();
    // The route captures base by value because it answers requests long after init has returned.
    // Targets are matched by prefix, so the query string does not affect the reply; tests check it
    // from the recorded targets instead. Anything else, including the add and audio links, gets a
    // 404.
    m_world->service.setRoute([base](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page(resultPage(base));
        }
        if (target.startsWith("/dorvanik/getLanguages.php")) {
            return FixtureServer::page("<html><body>English<pre id=\"XToPashto\">English</pre>"
                                       "<pre id=\"PashtoToX\">English</pre></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
}

void TestMainWindow::cleanup()
{
    // The window goes before the world, because it loads from servers that the world owns.
    m_form.reset();
    m_world.reset();
}

void TestMainWindow::showForm(const QString& serviceBase)
{
    // Only the dictionary address varies between tests; the product site is the fixture in all of
    // them. Waiting for the window to become active matters because the activation steps and the
    // keyboard focus depend on it.
    m_form = std::make_unique<MainWindow>(guitest::settingsFor(serviceBase, m_world->site.base()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

// Enter in the first panel with "book", until the fixture's result page is up.
void TestMainWindow::searchForBook()
{
    // setText replaces whatever the panel held. keyClick sends a press and a release, and it is
    // the release that starts the search.
    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(ui().resultsView).contains(QStringLiteral("Broken")), 15000);
}

void TestMainWindow::activateByWindowManager(QWidget* window)
{
    QProcess activate;
    // xdotool takes the X11 window number, which winId() supplies, so this needs an X server and a
    // window manager that honours activation. With --sync the process ends only after the
    // activation, and the wait below lets Qt see it as well.
    activate.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                               QString::number(window->winId())});
    QVERIFY(activate.waitForFinished(20000));
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestMainWindow::clickElement(BrowserView* view, const QString& id)
{
    // A real mouse click on the element, where the page draws it.
    const QVariantList xy =
        guitest::evaluate(
            view, QStringLiteral("(function(){var r=document.getElementById('%1')"
                                 ".getBoundingClientRect();return [r.left+r.width/2, r.top+r.height/2];})()")
                      .arg(id))
            .toList();
    // An evaluation that yields no list, as when the id is not on the page, converts to an empty
    // list and stops here before xy[0] is read.
    QCOMPARE(xy.size(), 2);
    // The script returns the middle of the element measured from the page's visible corner: left 8
    // and width 100 give x = 58. The point is used unscaled as a widget position, which fits a
    // page shown at 100 percent zoom.
    const QPoint point(qRound(xy[0].toDouble()), qRound(xy[1].toDouble()));
    // The click goes to the widget that inputSurface() names, not to the view itself, so that it
    // takes the path of a user's click into the page.
    QWidget* target = view->inputSurface();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
}

void TestMainWindow::clickRefusedLink(BrowserView* view, const QString& id)
{
    // The spy is connected before the click; made afterwards, it could miss a navigation that ends
    // quickly.
    QSignalSpy finished(view->enginePage(), &QWebEnginePage::loadFinished);
    clickElement(view, id);
    // A refused navigation still ends, unsuccessfully.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 15000);
    QCOMPARE(finished.last().first().toBool(), false);
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");

    // Each rectangle is relative to the control's own parent, as QWidget::geometry() reports it,
    // so the edits and buttons are not in window coordinates. The bottom strips stack without a
    // gap: the banner ends at 495 + 98 = 593, where the status bar starts, and 593 + 30 = 623 is
    // the height of the central widget.
    QTest::newRow("toPashtoPanel") << QStringLiteral("toPashtoPanel") << QRect(8, 14, 393, 197);
    QTest::newRow("fromPashtoPanel") << QStringLiteral("fromPashtoPanel") << QRect(8, 224, 393, 181);
    QTest::newRow("resultsView") << QStringLiteral("resultsView") << QRect(407, 14, 410, 445);
    QTest::newRow("wordListIcon") << QStringLiteral("wordListIcon") << QRect(4, 411, 33, 32);
    QTest::newRow("translateCopiedWordCheck")
        << QStringLiteral("translateCopiedWordCheck") << QRect(8, 465, 533, 19);
    QTest::newRow("noticesBanner") << QStringLiteral("noticesBanner") << QRect(0, 495, 824, 98);
    QTest::newRow("statusBar") << QStringLiteral("statusBar") << QRect(0, 593, 824, 30);
    QTest::newRow("toPashtoWordEdit") << QStringLiteral("toPashtoWordEdit") << QRect(135, 110, 238, 31);
    QTest::newRow("pashtoWordEdit") << QStringLiteral("pashtoWordEdit") << QRect(200, 48, 173, 31);
    QTest::newRow("toPashtoSearchButton") << QStringLiteral("toPashtoSearchButton") << QRect(13, 156, 75, 25);
    QTest::newRow("fromPashtoSearchButton")
        << QStringLiteral("fromPashtoSearchButton") << QRect(9, 138, 75, 25);
    QTest::newRow("toPashtoLanguageButton")
        << QStringLiteral("toPashtoLanguageButton") << QRect(305, 57, 39, 31);
    QTest::newRow("fromPashtoLanguageButton")
        << QStringLiteral("fromPashtoLanguageButton") << QRect(301, 96, 39, 33);
}

void TestMainWindow::layout()
{
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    showForm(m_world->service.base());

    // The data rows carry names, not pointers, because they are built before any window exists. A
    // new row needs an entry here under the same name: value() returns null for an unknown key,
    // and the comparison below dereferences the result.
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("toPashtoPanel"), ui().toPashtoPanel},
        {QStringLiteral("fromPashtoPanel"), ui().fromPashtoPanel},
        {QStringLiteral("resultsView"), ui().resultsView},
        {QStringLiteral("wordListIcon"), ui().wordListIcon},
        {QStringLiteral("translateCopiedWordCheck"), ui().translateCopiedWordCheck},
        {QStringLiteral("noticesBanner"), ui().noticesBanner},
        {QStringLiteral("statusBar"), ui().statusBar},
        {QStringLiteral("toPashtoWordEdit"), ui().toPashtoWordEdit},
        {QStringLiteral("pashtoWordEdit"), ui().pashtoWordEdit},
        {QStringLiteral("toPashtoSearchButton"), ui().toPashtoSearchButton},
        {QStringLiteral("fromPashtoSearchButton"), ui().fromPashtoSearchButton},
        {QStringLiteral("toPashtoLanguageButton"), ui().toPashtoLanguageButton},
        {QStringLiteral("fromPashtoLanguageButton"), ui().fromPashtoLanguageButton},
    };
    QCOMPARE(controls.value(control)->geometry(), expected);
    QCOMPARE(m_form->centralWidget()->size(), QSize(824, 623));
    // The title ends with a space, while the caption of the message boxes does not.
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Dorvanik Dictionaries 2016 "));
    QCOMPARE(ui().pashtoWordEdit->layoutDirection(), Qt::RightToLeft);
    // The progress bar sits in the second status panel, 15 pixels short of its right end.
    const QRect panel = ui().statusBar->panelRect(1);
    // For a panel 200 pixels wide the bar must be 185 wide, with the panel's left, top and height
    // unchanged.
    QCOMPARE(ui().searchProgress->geometry(),
             QRect(panel.left(), panel.top(), panel.width() - 15, panel.height()));
    QVERIFY(!ui().searchProgress->isVisible());
}

void TestMainWindow::welcomePageAndFocus()
{
    showForm(m_world->service.base());
    QTRY_COMPARE(QApplication::focusWidget(), ui().toPashtoWordEdit);
    QTRY_VERIFY(
        guitest::pageText(ui().resultsView).contains(QStringLiteral("For feature request or bug reports")));
    // Activation also asks the service for the language list and the site for the notices.
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    QTRY_COMPARE(m_world->site.targetsStartingWith("/alerts/index.php?version=1&software=PC").size(), 1);
    // The two servers are separate so that a request sent to the wrong one shows up: notices
    // belong to the site, dictionary requests to the service.
    QVERIFY(m_world->service.targetsStartingWith("/alerts/").isEmpty());
    QVERIFY(m_world->site.targetsStartingWith("/dorvanik/").isEmpty());
    // The banner's loading never shows the progress bar.
    QVERIFY(!ui().searchProgress->isVisible());
}

void TestMainWindow::enterSearchesOncePerPress_data()
{
    QTest::addColumn<bool>("pashtoPanel");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("expectedTarget");

    QTest::newRow("English word, first panel")
        << false << QStringLiteral("book")
        << QByteArray("/dorvanik/searchDesktop.php?word=book&lang=EnglishToPashto&code=4286");
    QTest::newRow("Pashto word, second panel, UTF-8 bytes")
        << true << QStringLiteral("\u067E\u069A\u062A\u0648")
        << QByteArray(
               "/dorvanik/searchDesktop.php?word=%D9%BE%DA%9A%D8%AA%D9%88&lang=PashtoToEnglish&code=4286");
    // Left unescaped, the hash would begin a fragment and cut the rest off, and the ampersand
    // would begin a new parameter. The space must arrive as %20, not as a plus sign.
    QTest::newRow("hash and ampersand stay inside the word")
        << false << QStringLiteral("C# a&b")
        << QByteArray("/dorvanik/searchDesktop.php?word=C%23%20a%26b&lang=EnglishToPashto&code=4286");
}

void TestMainWindow::enterSearchesOncePerPress()
{
    QFETCH(bool, pashtoPanel);
    QFETCH(QString, word);
    QFETCH(QByteArray, expectedTarget);
    showForm(m_world->service.base());
    QTRY_VERIFY(ui().resultsView->hasDocument());

    QLineEdit* edit = pashtoPanel ? ui().pashtoWordEdit : ui().toPashtoWordEdit;
    edit->setFocus();
    // Typed one character at a time, as a keyboard layout delivers them.
    for (const QChar c : word) {
        // The key code is 0 and only the text is set, which is enough for a line edit to insert
        // the character. This lets Pashto letters be typed without a matching key constant.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    QCOMPARE(edit->text(), word);

    // Enter held down: the press and its auto-repeats start nothing; the release searches once.
    QTest::keyPress(edit, Qt::Key_Return, Qt::ShiftModifier);
    // Auto-repeat arrives as pairs of release and press, with the last constructor argument
    // marking them as repeats. A handler that searched on every release would send four requests
    // here, three for the repeats and one for the real release.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"),
                                true);
        QApplication::sendEvent(edit, &repeatRelease);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"),
                              true);
        QApplication::sendEvent(edit, &repeatPress);
    }
    QVERIFY(!ui().searchProgress->isVisible());
    QTest::keyRelease(edit, Qt::Key_Return, Qt::ShiftModifier);
    // Checked without waiting: the release must show the bar before control returns to the event
    // loop. It stands at 50 of 100 while the page loads and is hidden when the load ends.
    QVERIFY(ui().searchProgress->isVisible());
    QCOMPARE(ui().searchProgress->maximum(), 100);
    QCOMPARE(ui().searchProgress->value(), 50);

    QTRY_VERIFY_WITH_TIMEOUT(!ui().searchProgress->isVisible(), 15000);
    // Comparing the whole list checks the count and the encoding at once, since a second request
    // would make the lists differ.
    QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php"),
             QList<QByteArray>{expectedTarget});
    QVERIFY(guitest::pageText(ui().resultsView).contains(QStringLiteral("Add to my list")));
    // The panel keeps what the user typed.
    QCOMPARE(edit->text(), word);
}

void TestMainWindow::searchButtonAndEmptyWord()
{
    showForm(m_world->service.base());
    // The edit has not been touched, so the word is empty. The search still goes out, with an
    // empty word parameter, and shows the progress bar like any other.
    QTest::mouseClick(ui().toPashtoSearchButton, Qt::LeftButton);
    QVERIFY(ui().searchProgress->isVisible());
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php"),
                 QList<QByteArray>{"/dorvanik/searchDesktop.php?word=&lang=EnglishToPashto&code=4286"});
}

void TestMainWindow::secondSearchWhileFirstLoads()
{
    showForm(m_world->service.base());
    // The welcome text is awaited first, so the load that the second search interrupts is the
    // first search and not the welcome page.
    QTRY_VERIFY(guitest::pageText(ui().resultsView).contains(QStringLiteral("Software Developer:")));
    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    // Waits only until the server has the first request, not until the page is up, so that the
    // second search can come while the first is still loading. It also comes from the other panel,
    // and must not be held back.
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").size(), 1);
    ui().pashtoWordEdit->setText(QStringLiteral("x"));
    QTest::keyClick(ui().pashtoWordEdit, Qt::Key_Return);
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php").size(), 2);
}

void TestMainWindow::unreachableServiceShowsOfflinePage()
{
    showForm(guitest::unreachableBase());
    QTRY_VERIFY(ui().resultsView->hasDocument());
    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    // The bar must also go away when a load fails, not only when a page arrives.
    QTRY_VERIFY_WITH_TIMEOUT(!ui().searchProgress->isVisible(), 15000);
    QTRY_VERIFY(guitest::pageText(ui().resultsView)
                    .contains(QStringLiteral("You are not connected to the Internet.")));
    const QString text = guitest::pageText(ui().resultsView);
    // The engine's built-in error page carries codes that begin with ERR_. The program's own
    // offline page must take its place, and no message box may appear.
    QVERIFY2(!text.contains(QStringLiteral("ERR_")), qPrintable(text));
    QVERIFY(m_world->messages.shown.isEmpty());
}

// The activation steps run when the focus comes from another window of the program, not when the
// user comes back from another program; the result page stays either way.
void TestMainWindow::activationFromProgramWindowOnly()
{
    showForm(m_world->service.base());
    QTRY_VERIFY(guitest::pageText(ui().resultsView).contains(QStringLiteral("Software Developer:")));
    // The request from the first activation must be counted before the window loses focus;
    // otherwise it could arrive late and be taken for one made by a later activation.
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    searchForBook();

    // Another program takes the keyboard, then the user comes back.
    ui().pashtoWordEdit->setFocus();
    // The focus was put in the second panel as a marker: the activation steps move it to the first
    // panel, so where it ends up tells whether they ran. A separate process is needed because its
    // window must not belong to this program.
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Another program"),
                                             QStringLiteral("Another program's window")});
    QVERIFY(other.waitForStarted());
    QProcess search;
    // The first --sync waits until a window of that name exists, since xmessage may not have
    // opened it yet. The anchored pattern matches the whole title only, and the window found is
    // passed on to windowactivate.
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                             QStringLiteral("--name"), QStringLiteral("^Another program$"),
                                             QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    QVERIFY(search.waitForFinished(20000));
    // The main window must have lost its active state first, or activating it again would change
    // nothing and prove nothing.
    QTRY_VERIFY(!m_form->isActiveWindow());
    activateByWindowManager(m_form.get());
    // The activation steps run synchronously with the activation: the focus would have moved.
    QCOMPARE(QApplication::focusWidget(), ui().pashtoWordEdit);
    other.kill();
    other.waitForFinished();

    // Another window of the program comes first, then the main window again.
    dorvanik::platform::Window programWindow;
    programWindow.resize(200, 100);
    programWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&programWindow));
    activateByWindowManager(&programWindow);
    // Hidden only after it has been active, so the focus reaches the main window from a window of
    // this program. This time the marker must move, and both servers must see their second
    // request.
    programWindow.hide();
    activateByWindowManager(m_form.get());
    QCOMPARE(QApplication::focusWidget(), ui().toPashtoWordEdit);
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 2);
    QTRY_COMPARE(m_world->site.targetsStartingWith("/alerts/").size(), 2);
    QVERIFY(guitest::pageText(ui().resultsView).contains(QStringLiteral("Add to my list")));
}

void TestMainWindow::returnFromOwnBoxIsNoActivation()
{
    showForm(m_world->service.base());
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    ui().pashtoWordEdit->setFocus();
    // Real boxes this time, one opened from the other, closed by the user.
    dorvanik::platform::setMessageHook({});
    // A message box blocks in its own event loop, so the steps that close it are queued before it
    // opens. The order is: the first box opens, this function runs inside it and opens the error
    // box, the inner function closes that with Return, showErrorReport returns, and the last
    // keyClick closes the first box.
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
        });
        dorvanik::platform::showErrorReport(QStringLiteral("Cannot open file"));
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    dorvanik::platform::showMessage(QStringLiteral("Word successfully added to your word list."));
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // The focus is still on the marker set before the boxes, so coming back from them did not run
    // the activation steps.
    QCOMPARE(QApplication::focusWidget(), ui().pashtoWordEdit);
}

void TestMainWindow::helpOpensHelpPage()
{
    UrlRecorder recorder;
    // Takes over http addresses for the whole process, so that the help command reaches the
    // recorder and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    showForm(m_world->service.base());
    ui().helpAction->trigger();
    // Unregistered before the checks, because a failed QCOMPARE returns at once and would leave
    // the handler pointing at a recorder that no longer exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened.first().toString(QUrl::FullyEncoded),
             m_world->site.base() + QStringLiteral("/j/help.php?product=PCSoftware&version=2016"));
}

void TestMainWindow::addToListLinkStoresAndConfirms()
{
    showForm(m_world->service.base());
    searchForBook();
    // Kept for comparison at the end: a refused link must leave the view at this address.
    const QUrl resultUrl = ui().resultsView->url();

    clickRefusedLink(ui().resultsView, QStringLiteral("add"));
    QTRY_COMPARE(m_world->messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QCOMPARE(m_world->messages.shown.first().kind, dorvanik::platform::MessageKind::Information);
    QCOMPARE(m_world->messages.shown.first().caption, QStringLiteral("Dorvanik Dictionaries 2016"));
    // A link that asks for a new window is judged the same; the hyphenated word keeps its dictionary.
    clickRefusedLink(ui().resultsView, QStringLiteral("addBlank"));
    QTRY_COMPARE(m_world->messages.shown.size(), 2);
    QFile file(dorvanik::wordListPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Each entry has its own three leading bytes, not just the first in the file, and ends with
    // \n\r\n\r. The literals are split because a hex escape takes in every hex digit that follows:
    // joined to "book", \xBF would swallow the b.
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "book-EnglishToPashto\n\r\n\r"
                                        "\xEF\xBB\xBF"
                                        "well-known-EnglishToPashto\n\r\n\r"));
    // The page stays; the link was never fetched.
    QCOMPARE(ui().resultsView->url(), resultUrl);
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/addToList").isEmpty());
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // The object installs itself as an event filter on one widget and counts the paint events sent
    // to that widget, not those of its children. Qt drops the filter when the counter is
    // destroyed.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // The base class returns false, so the event goes on to the widget and painting is counted
        // without being stopped.
        return QObject::eventFilter(watched, event);
    }
};

// Another program holds the word list's lock: while the added words wait for it, the window goes
// on drawing itself and its timers fire; once it is let go, the words arrive in the order they were
// added, each confirmed.
void TestMainWindow::addToListWhileTheListIsLocked()
{
    showForm(m_world->service.base());
    searchForBook();
    const QString path = dorvanik::wordListPath();
    // One entry is written beforehand, so the file exists for the lock and the test can show that
    // earlier content survives.
    QVERIFY(dorvanik::appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path).ok());
    // Read inside a lambda called on the spot, so the QFile is closed again before the lock is
    // taken.
    const QByteArray before = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    LockHolder holder(path);
    QVERIFY(holder.locked());

    clickRefusedLink(ui().resultsView, QStringLiteral("add"));
    // The append has the list open and waits for its lock.
    QTRY_VERIFY(holdsOpen(path));
    // The timer lives in the window's thread and fires only while that thread's event loop runs,
    // so three ticks and one paint event show that the waiting append does not block it.
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.start();
    PaintCounter painted(m_form.get());
    m_form->update();
    QTRY_VERIFY(painted.count > 0);
    QTRY_VERIFY(ticks >= 3);
    // The second word is added while the first still waits. Its navigation must end as usual, and
    // neither word may be confirmed before it is stored.
    clickRefusedLink(ui().resultsView, QStringLiteral("addBlank"));
    QVERIFY(m_world->messages.shown.isEmpty());

    holder.release();
    // The extra parentheses keep the comma between the two strings from being read as a separator
    // of macro arguments.
    QTRY_COMPARE(m_world->messages.texts(),
                 (QStringList{QStringLiteral("Word successfully added to your word list."),
                              QStringLiteral("Word successfully added to your word list.")}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The earlier content comes first, then the two words in the order of the clicks, with no
    // bytes mixed between them.
    QCOMPARE(file.readAll(), before + QByteArray("\xEF\xBB\xBF"
                                                 "book-EnglishToPashto\n\r\n\r"
                                                 "\xEF\xBB\xBF"
                                                 "well-known-EnglishToPashto\n\r\n\r"));
}

void TestMainWindow::audioLinkIsRefused()
{
    showForm(m_world->service.base());
    searchForBook();
    const QUrl resultUrl = ui().resultsView->url();
    // The relative address resolves to the fixture service, so a fetch would be recorded there.
    // The refusal is silent: no request, no message and no word list file.
    clickRefusedLink(ui().resultsView, QStringLiteral("audio"));
    QCOMPARE(ui().resultsView->url(), resultUrl);
    QVERIFY(m_world->service.targetsStartingWith("/dorvanik/audio").isEmpty());
    QVERIFY(m_world->messages.shown.isEmpty());
    QVERIFY(!QFile::exists(dorvanik::wordListPath()));
}

void TestMainWindow::guardErrorIsReported()
{
    showForm(m_world->service.base());
    searchForBook();
    // Uses clickElement and waits for the message instead of the end of the navigation. The link
    // has a word but no dictionary after it, and this must end in one error box with nothing
    // written.
    clickElement(ui().resultsView, QStringLiteral("bad"));
    QTRY_COMPARE(m_world->messages.shown.size(), 1);
    QCOMPARE(m_world->messages.shown.first().kind, dorvanik::platform::MessageKind::Error);
    QCOMPARE(m_world->messages.shown.first().text, QStringLiteral("List index out of bounds (1)"));
    QVERIFY(!QFile::exists(dorvanik::wordListPath()));
}

// The .moc file included after this is needed because the Q_OBJECT classes are declared in a
// source file and not in a header; Qt Test finds the test slots through it.
DORVANIK_GUI_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
