// What each browser view withholds of the browser's own means (shortcuts, selection, dialogs),
// the page zoom of the two results views, the program's own pages, a renderer that goes down, and the popup's
// guard, on real pages from a local server.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "core/BuiltInPages.h"
#include "core/Preferences.h"
#include "core/SearchAddress.h"
#include "core/WordListFile.h"
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <csignal>
#include <memory>

using dorvanik::platform::BrowserView;

Q_DECLARE_METATYPE(FixtureServer::Reply)

class TestResultsViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ctrlShortcuts_data();
    void ctrlShortcuts();
    void zoomKeys_data();
    void zoomKeys();
    void zoomWheel_data();
    void zoomWheel();
    void zoomThroughTheXServer_data();
    void zoomThroughTheXServer();
    void zoomStaysOnEveryPageAndIsKept();
    void textSelectionIsEmptiedInMainView();
    void pageDialogsAreSuppressed();
    void documentReader();
    void ownPages_data();
    void ownPages();
    void dataFrameIsJudged();
    void searchLeavesShownOwnPage();
    void viewsSurviveRendererLoss();
    void repeatedRendererLossShowsOfflinePage();
    void popupStoresAddToListLink();
    void popupShowsOfflinePageOnFailure();
    void pageOfTheServiceWrittenIntoDocument_data();
    void pageOfTheServiceWrittenIntoDocument();
    void writtenPageKeepsTheViewsSettings();
    void pageScriptsCannotReachTheBridge();
    void writtenPageRefusedByTheGuard();
    void historyStepLoadsItsPage();
    void documentIsRenewedAfterPagesWritten();
    void linkOfTheServiceWrittenIntoDocument_data();
    void linkOfTheServiceWrittenIntoDocument();
    void firstPageWrittenIntoPreparedPage();
    void firstPagesPolicyHoldsInPreparedPage();
    void firstPageRefusedLeavesOwnPage();
    void preparedPageGoesWhileDiscarded();
    void framesAreDrawnOnceTheLoopWaits();

private:
    BrowserView* mainView() const { return m_main->controls().resultsView; }
    BrowserView* showPopup(const QString& serviceBase);
    bool pressReachesPage(BrowserView* view, Qt::Key key, Qt::KeyboardModifiers modifiers);
    // The zoom the page is drawn at, in percent, as the page itself sees it.
    static int pageZoom(BrowserView* view);
    // Ends the renderer that all views share, as the kernel's out-of-memory killer would.
    void killRenderer(BrowserView* view);
    // Searches the word in the main window as the user does, and waits for the text to show.
    bool searchShows(const QString& word, const QString& text);
    // Whether the main view still shows the document marked by the last call of markDocument().
    bool sameDocument() const;
    void markDocument() const;
    // The user cannot select text in the main view; a page script can, and the selection goes.
    void checkTextSelectionStaysOff();

    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_server;
    // Searches the server answers only after a minute: the page stays on its way meanwhile.
    int m_lateSearches = 0;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<PopupWindow> m_popup;
    // Emptied and installed again by init(), so that a comparison of the whole list sees just the
    // messages of the current row.
    guitest::MessageLog m_messages;
};

// A page that counts the key presses that reach it.
static const QByteArray kKeysPage =
    "<html><body><p id=\"text\">Some text to select on this page.</p>"
    "<script>window.keys=[];document.addEventListener('keydown',function(e){if(['Control','Shift','Alt']."
    "indexOf(e.key)>=0)return;"
    "window.keys.push((e.ctrlKey?'C+':'')+(e.shiftKey?'S+':'')+e.key);});</script></body></html>";

void TestResultsViews::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_server = std::make_unique<FixtureServer>();
    const QString base = m_server->base();
    m_lateSearches = 0;
    m_server->setRoute([this, base](const QByteArray& target) {
        if (target.startsWith("/keys")) {
            return FixtureServer::page(kKeysPage);
        }
        if (target.startsWith("/dialogs")) {
            return FixtureServer::page("<html><body><script>window.answers=[];"
                                       "setTimeout(function(){alert('a');window.answers.push(confirm('c'));"
                                       "window.answers.push(prompt('p'));},0);</script></body></html>");
        }
        if (target.startsWith("/frame")) {
            return FixtureServer::page(
                "<html><body><p>Framed</p>"
                "<iframe src=\"data:text/html,<b>addToList</b>\"></iframe></body></html>");
        }
        if (target.startsWith("/dorvanik/searchDesktop.php") && m_lateSearches > 0) {
            --m_lateSearches;
            return FixtureServer::Reply{.body = "<html><body>Too late</body></html>", .delayMs = 60000};
        }
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page("<html><body><a id=\"add\" href=\"" + base.toUtf8() +
                                       "/dorvanik/addToList-%D9%BE%DA%9A%D8%AA%D9%88-PashtoToEnglish\">"
                                       "Add to my list</a></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
    m_messages = {};
    m_messages.install();
    m_main = std::make_unique<MainWindow>(guitest::settingsFor(base, guitest::unreachableBase()));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TestResultsViews::cleanup()
{
    // The windows go first, while the server and the home they were given still exist. The hook is
    // removed last, so that a message during the teardown still finds the log.
    m_popup.reset();
    m_main.reset();
    m_server.reset();
    m_home.reset();
    dorvanik::platform::setMessageHook({});
}

// Shows a new popup, owned by m_popup, and returns its view. The pointer holds until the next
// call, a reset of m_popup or cleanup(). It waits for exposure, not activation, since this window
// does not take the keyboard. A failure is only a warning here: QVERIFY returns without a value
// and cannot be used in a function that returns one.
BrowserView* TestResultsViews::showPopup(const QString& serviceBase)
{
    m_popup = std::make_unique<PopupWindow>(guitest::settingsFor(serviceBase, guitest::unreachableBase()));
    m_popup->show();
    if (!QTest::qWaitForWindowExposed(m_popup.get())) {
        qWarning("The popup did not show");
    }
    return m_popup->resultsView();
}

// Sends the key to the page's focus proxy, then a plain B that shows the page does hear the
// keyboard; true when the first key reached the page too.
bool TestResultsViews::pressReachesPage(BrowserView* view, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The page hears the keyboard once the engine's surface of the page shown has the focus, which
    // may come a little after the page has loaded (the engine can replace that surface with the
    // page): F2, which the page records as "F2" and the view lets through, is sent until the page
    // hears it. A late one may still come after the list is emptied: the lists below leave it out.
    QWidget* proxy = nullptr;
    const bool hears = guitest::waitUntil(
        [&] {
            proxy = view->inputSurface();
            if (!proxy) {
                return false;
            }
            proxy->setFocus();
            QTest::keyClick(proxy, Qt::Key_F2);
            return guitest::evaluate(view, QStringLiteral("window.keys.length > 0")).toBool();
        },
        15000);
    if (!hears) {
        qWarning("The page never heard the keyboard");
        return false;
    }
    guitest::evaluate(view, QStringLiteral("window.keys=[];0"));
    QTest::keyClick(proxy, key, modifiers);
    QTest::keyClick(proxy, Qt::Key_B);
    if (!QTest::qWaitFor(
            [&] {
                return guitest::evaluate(view,
                                         QStringLiteral("window.keys.filter(k => k !== 'F2').join(',')"))
                    .toString()
                    .contains(QLatin1Char('b'));
            },
            15000)) {
        qWarning("The page heard no key");
        return false;
    }
    return guitest::evaluate(view, QStringLiteral("window.keys.filter(k => k !== 'F2').length")).toInt() == 2;
}

void TestResultsViews::killRenderer(BrowserView* view)
{
    const qint64 pid = view->rendererProcessId();
    QVERIFY(pid > 0);
    QSignalSpy terminated(view->enginePage(), &QWebEnginePage::renderProcessTerminated);
    QVERIFY(::kill(static_cast<pid_t>(pid), SIGKILL) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(!terminated.isEmpty(), 30000);
}

// The main view swallows A, P and Insert with Ctrl alone: one more modifier, as in Ctrl+Shift+A,
// or none at all lets the key through. The popup has a different set, where Ctrl+S is swallowed
// and Ctrl+A passes. Key and modifiers travel as int and are cast back in the test.
void TestResultsViews::ctrlShortcuts_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("swallowed");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("main Ctrl+A") << false << int(Qt::Key_A) << ctrl << true;
    QTest::newRow("main Ctrl+P") << false << int(Qt::Key_P) << ctrl << true;
    QTest::newRow("main Ctrl+Insert") << false << int(Qt::Key_Insert) << ctrl << true;
    QTest::newRow("main Ctrl+B passes") << false << int(Qt::Key_B) << ctrl << false;
    QTest::newRow("main Ctrl+Shift+A passes")
        << false << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("main plain A passes") << false << int(Qt::Key_A) << 0 << false;
    QTest::newRow("popup Ctrl+S") << true << int(Qt::Key_S) << ctrl << true;
    QTest::newRow("popup Ctrl+A passes") << true << int(Qt::Key_A) << ctrl << false;
}

void TestResultsViews::ctrlShortcuts()
{
    QFETCH(bool, popup);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, swallowed);

    // The popup is built only for its own rows. In the others the main window from init() is the
    // only one.
    BrowserView* view = popup ? showPopup(m_server->base()) : mainView();
    QVERIFY(guitest::loadAndWait(view, m_server->base() + QStringLiteral("/keys")));
    QCOMPARE(pressReachesPage(view, Qt::Key(key), Qt::KeyboardModifiers(modifiers)), !swallowed);
}

// devicePixelRatio is the screen's scale times the page zoom, so the figure equals the zoom only
// on a screen with scale 1. Rounding takes away floating-point remainders, so that 1.1 gives
// exactly 110.
int TestResultsViews::pageZoom(BrowserView* view)
{
    return qRound(guitest::evaluate(view, QStringLiteral("window.devicePixelRatio")).toDouble() * 100);
}

// Zoom moves along a list of levels, not by a fixed amount: 100 goes up to 110 and down to 90,
// while 67 goes down to 50. It stops at 50 and 300, and Ctrl+0 returns to 100. Shift is accepted
// because plus is a shifted key on many layouts, and the keypad modifier because Qt adds it for
// keypad keys. Alt, or no Ctrl, means no zoom.
void TestResultsViews::zoomKeys_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const int ctrlKeypad = Qt::ControlModifier | Qt::KeypadModifier;
    QTest::newRow("main Ctrl+plus") << false << 100 << int(Qt::Key_Plus) << ctrl << 110;
    QTest::newRow("main Ctrl+Shift+= (plus)") << false << 100 << int(Qt::Key_Plus) << ctrlShift << 110;
    QTest::newRow("main Ctrl+=") << false << 100 << int(Qt::Key_Equal) << ctrl << 110;
    QTest::newRow("main Ctrl+keypad plus") << false << 100 << int(Qt::Key_Plus) << ctrlKeypad << 110;
    QTest::newRow("main Ctrl+minus") << false << 100 << int(Qt::Key_Minus) << ctrl << 90;
    QTest::newRow("main Ctrl+keypad minus") << false << 100 << int(Qt::Key_Minus) << ctrlKeypad << 90;
    QTest::newRow("main Ctrl+0") << false << 175 << int(Qt::Key_0) << ctrl << 100;
    QTest::newRow("main Ctrl+plus at the largest") << false << 300 << int(Qt::Key_Plus) << ctrl << 300;
    QTest::newRow("main Ctrl+minus at the smallest") << false << 50 << int(Qt::Key_Minus) << ctrl << 50;
    QTest::newRow("main plain plus does not zoom") << false << 100 << int(Qt::Key_Plus) << 0 << 100;
    QTest::newRow("main Ctrl+Alt+plus does not zoom")
        << false << 100 << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::AltModifier) << 100;
    QTest::newRow("popup Ctrl+plus") << true << 100 << int(Qt::Key_Plus) << ctrl << 110;
    QTest::newRow("popup Ctrl+minus") << true << 67 << int(Qt::Key_Minus) << ctrl << 50;
    QTest::newRow("popup Ctrl+0") << true << 150 << int(Qt::Key_0) << ctrl << 100;
}

void TestResultsViews::zoomKeys()
{
    QFETCH(bool, popup);
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);

    BrowserView* view = popup ? showPopup(m_server->base()) : mainView();
    QVERIFY(guitest::loadAndWait(view, m_server->base() + QStringLiteral("/keys")));
    view->setZoomPercent(start);
    QTRY_COMPARE(pageZoom(view), start);
    QWidget* proxy = view->inputSurface();
    QVERIFY(proxy);
    proxy->setFocus();
    QTest::keyClick(proxy, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE(pageZoom(view), expected);
    QCOMPARE(view->zoomPercent(), expected);
}

// Turns are in eighths of a degree, and 120 is one notch of a common wheel. Small turns add up: 40
// + 40 + 40 = 120 makes one step, from 100 to 110. Opposite turns cancel: 60 - 60 + 60 = 60 stays
// below a notch, so the zoom remains 100. Two notches make two steps, 100 to 110 to 125.
void TestResultsViews::zoomWheel_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QList<int>>("turns");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("main a notch up") << false << QList<int>{120} << ctrl << 110;
    QTest::newRow("main a notch down") << false << QList<int>{-120} << ctrl << 90;
    QTest::newRow("main two notches up") << false << QList<int>{120, 120} << ctrl << 125;
    QTest::newRow("main a touchpad's small turns") << false << QList<int>{40, 40, 40} << ctrl << 110;
    QTest::newRow("main turns that cancel out") << false << QList<int>{60, -60, 60} << ctrl << 100;
    QTest::newRow("main without Ctrl scrolls") << false << QList<int>{120} << 0 << 100;
    QTest::newRow("popup a notch up") << true << QList<int>{120} << ctrl << 110;
}

void TestResultsViews::zoomWheel()
{
    QFETCH(bool, popup);
    QFETCH(QList<int>, turns);
    QFETCH(int, modifiers);
    QFETCH(int, expected);

    BrowserView* view = popup ? showPopup(m_server->base()) : mainView();
    QVERIFY(guitest::loadAndWait(view, m_server->base() + QStringLiteral("/keys")));
    QWidget* proxy = view->inputSurface();
    QVERIFY(proxy);
    const QPointF at(proxy->width() / 2.0, proxy->height() / 2.0);
    for (const int turn : turns) {
        QWheelEvent wheel(at, proxy->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                          Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(proxy, &wheel);
    }
    QTRY_COMPARE(view->zoomPercent(), expected);
    QTRY_COMPARE(pageZoom(view), expected);
}

// QTest hands events straight to a widget. These rows go in at the X server instead, so the
// keyboard layout, the window focus and the pointer's position count as well. In X, a click of
// button 4 is a wheel turn up and button 5 a turn down. The wheel rows release Ctrl at the end, so
// that it does not stay pressed for the next row.
void TestResultsViews::zoomThroughTheXServer_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<QString>("xdotool");
    QTest::addColumn<int>("expected");

    QTest::newRow("main Ctrl+plus") << false << QStringLiteral("key ctrl+plus") << 110;
    QTest::newRow("main Ctrl+=") << false << QStringLiteral("key ctrl+equal") << 110;
    QTest::newRow("main Ctrl+keypad plus") << false << QStringLiteral("key ctrl+KP_Add") << 110;
    QTest::newRow("main Ctrl+minus") << false << QStringLiteral("key ctrl+minus") << 90;
    QTest::newRow("main Ctrl+keypad minus") << false << QStringLiteral("key ctrl+KP_Subtract") << 90;
    QTest::newRow("main Ctrl with the wheel")
        << false << QStringLiteral("keydown ctrl click 4 keyup ctrl") << 110;
    // The popup never takes the keyboard: the wheel is its way to zoom.
    QTest::newRow("popup Ctrl with the wheel")
        << true << QStringLiteral("keydown ctrl click 5 keyup ctrl") << 90;
}

void TestResultsViews::zoomThroughTheXServer()
{
    QFETCH(bool, popup);
    QFETCH(QString, xdotool);
    QFETCH(int, expected);

    BrowserView* view = popup ? showPopup(m_server->base()) : mainView();
    if (popup) {
        m_popup->move(100, 100);
    }
    QVERIFY(guitest::loadAndWait(view, m_server->base() + QStringLiteral("/keys")));
    QWidget* proxy = view->inputSurface();
    QVERIFY(proxy);
    if (!popup) {
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        proxy->setFocus();
        QTRY_VERIFY(proxy->hasFocus());
    }
    const QPoint centre = proxy->mapToGlobal(proxy->rect().center());
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                               QStringList{QStringLiteral("mousemove"), QString::number(centre.x()),
                                           QString::number(centre.y())} +
                                   xdotool.split(QLatin1Char(' '))),
             0);
    QTRY_COMPARE(view->zoomPercent(), expected);
    QTRY_COMPARE(pageZoom(view), expected);
    // The page itself heard none of it.
    QCOMPARE(guitest::evaluate(view, QStringLiteral("window.keys.length")).toInt(), 0);
}

void TestResultsViews::zoomStaysOnEveryPageAndIsKept()
{
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    QWidget* proxy = mainView()->inputSurface();
    QVERIFY(proxy);
    QTest::keyClick(proxy, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(proxy, Qt::Key_Plus, Qt::ControlModifier);
    QTRY_COMPARE(pageZoom(mainView()), 125);

    // The next lookup, on another site as far as the engine knows, and the program's own page.
    QString otherHost = m_server->base();
    otherHost.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
    QVERIFY(guitest::loadAndWait(mainView(), otherHost + QStringLiteral("/keys?second")));
    QCOMPARE(pageZoom(mainView()), 125);
    mainView()->showHtml(QStringLiteral("<html><body>Own page</body></html>"));
    QTRY_COMPARE(guitest::pageText(mainView()).trimmed(), QStringLiteral("Own page"));
    QCOMPARE(pageZoom(mainView()), 125);

    // The popup keeps a level of its own.
    BrowserView* popupView = showPopup(m_server->base());
    QVERIFY(guitest::loadAndWait(popupView, m_server->base() + QStringLiteral("/keys")));
    QCOMPARE(pageZoom(popupView), 100);
    QWidget* popupProxy = popupView->inputSurface();
    QVERIFY(popupProxy);
    QTest::keyClick(popupProxy, Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE(pageZoom(popupView), 90);

    // The next start of the windows finds both levels.
    m_popup.reset();
    m_main.reset();
    m_main = std::make_unique<MainWindow>(guitest::settingsFor(m_server->base(), guitest::unreachableBase()));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    // The welcome page of the activation, then a lookup.
    QTRY_VERIFY(mainView()->hasDocument());
    QTRY_COMPARE(pageZoom(mainView()), 125);
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    QCOMPARE(pageZoom(mainView()), 125);
    popupView = showPopup(m_server->base());
    QVERIFY(guitest::loadAndWait(popupView, m_server->base() + QStringLiteral("/keys")));
    QCOMPARE(pageZoom(popupView), 90);
    QCOMPARE(dorvanik::storedZoomLevel(dorvanik::ResultsView::Main), 125);
    QCOMPARE(dorvanik::storedZoomLevel(dorvanik::ResultsView::Popup), 90);
}

void TestResultsViews::textSelectionIsEmptiedInMainView()
{
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    // The user cannot select here; a page script can, and the selection does not stay.
    checkTextSelectionStaysOff();
}

// The page's script must run on as if the user had cancelled: confirm() gives false and prompt()
// gives null. An unanswered dialog would block the script, and answers would stay short of 2.
void TestResultsViews::pageDialogsAreSuppressed()
{
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/dialogs")));
    QTRY_COMPARE(guitest::evaluate(mainView(), QStringLiteral("window.answers.length")).toInt(), 2);
    QCOMPARE(guitest::evaluate(mainView(), QStringLiteral("JSON.stringify(window.answers)")).toString(),
             QStringLiteral("[false,null]"));
    // Only visible dialogs count, so a hidden one that a window keeps for later does not fail the
    // test.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY2(!(qobject_cast<QDialog*>(w) && w->isVisible()), "a page dialog was shown");
    }
}

void TestResultsViews::documentReader()
{
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    std::optional<dorvanik::platform::DocumentContent> content;
    // The result comes through a callback, so it is kept in an optional that stays empty until
    // then. The second id has an apostrophe, which would end a quoted string if it were put into a
    // script unescaped.
    mainView()->readDocument({QStringLiteral("text"), QStringLiteral("no'such")},
                             [&content](const dorvanik::platform::DocumentContent& c) { content = c; });
    QTRY_VERIFY(content.has_value());
    QCOMPARE(content->text.trimmed(), QStringLiteral("Some text to select on this page."));
    QCOMPARE(content->elements.value(QStringLiteral("text")),
             std::optional<QString>(QStringLiteral("Some text to select on this page.")));
    // An id that is not on the page must still have an entry, with no text. contains() has to be
    // checked as well, because value() gives an empty optional for a missing key too.
    QVERIFY(content->elements.contains(QStringLiteral("no'such")));
    QVERIFY(!content->elements.value(QStringLiteral("no'such")).has_value());
}

// The program's own pages pass the guard however they follow each other, and whatever their size.
void TestResultsViews::ownPages_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<bool>("searchAtOnce");
    QTest::addColumn<QString>("shown");

    // 3 * 1024 * 1024 letters exceed the 2 MB that QWebEnginePage's setHtml() can show. The marker
    // stands at the very end, so finding it proves that the page was not cut short.
    const QString big = QStringLiteral("<html><body>") +
                        QString(qsizetype{3} * 1024 * 1024, QLatin1Char('x')) +
                        QStringLiteral("<p>End of a big page</p></body></html>");
    QTest::newRow("two own loads back to back")
        << QStringList{QStringLiteral("<p>First</p>"), QStringLiteral("<p>Second</p>")} << false
        << QStringLiteral("Second");
    QTest::newRow("own load followed at once by a search")
        << QStringList{QStringLiteral("<p>Own</p>")} << true << QStringLiteral("Add to my list");
    QTest::newRow("own page over 2 MB") << QStringList{big} << false << QStringLiteral("End of a big page");
}

void TestResultsViews::ownPages()
{
    QFETCH(QStringList, pages);
    QFETCH(bool, searchAtOnce);
    QFETCH(QString, shown);

    for (const QString& page : pages) {
        // No wait between the loads: the next one starts while the one before may still be under
        // way, which is the case under test.
        mainView()->showHtml(page);
    }
    if (searchAtOnce) {
        mainView()->navigate(
            m_server->base() +
            QStringLiteral("/dorvanik/searchDesktop.php?word=x&lang=PashtoToEnglish&code=4286"));
    }
    // Asked of the page, so that a big page's text stays where it is.
    const QString shows = QStringLiteral("document.body!==null&&document.body.innerText.indexOf(%1)>=0")
                              .arg(QLatin1Char('\'') + shown + QLatin1Char('\''));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::evaluate(mainView(), shows).toBool(), 15000);
    // An own page taken for a foreign one would have left a message here.
    QVERIFY(m_messages.shown.isEmpty());

    // Whatever came before, the next frame is judged: its address holds "addToList".
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/frame")));
    // Comparing the whole list also shows that the frame was reported just once.
    QTRY_COMPARE(m_messages.texts(), QStringList{QStringLiteral("List index out of bounds (1)")});
}

void TestResultsViews::dataFrameIsJudged()
{
    mainView()->showHtml(
        QStringLiteral("<p>Own</p><iframe src=\"data:text/html,<b>addToList</b>\"></iframe>"));
    // An own page's frame is no own page: the guard refuses it and reports the link.
    QTRY_COMPARE(m_messages.texts(), QStringList{QStringLiteral("List index out of bounds (1)")});
    // A loaded data: frame has an origin of its own, so reaching into it throws and the script
    // gives 'loaded'. A refused frame keeps its empty first document, which may be read and has no
    // text.
    QCOMPARE(guitest::evaluate(mainView(),
                               QStringLiteral("(function(){try{var b=frames[0].document.body;"
                                              "return b?b.innerText:'';}catch(e){return 'loaded';}})()"))
                 .toString(),
             QString());
}

// A search from one of our own pages leaves it from inside the page; the exact address reaches the
// service, also when the renderer goes down before the page could leave, or after it left and
// before the answer came.
void TestResultsViews::searchLeavesShownOwnPage()
{
    const QString search = QStringLiteral("/dorvanik/searchDesktop.php?word=%D9%BE%DA%9A%D8%AA%D9%88&"
                                          "lang=PashtoToEnglish&code=4286");
    enum class Loss
    {
        None,
        BeforeLeaving,
        WhileAnswered
    };
    for (const Loss loss : {Loss::None, Loss::BeforeLeaving, Loss::WhileAnswered}) {
        // The own page's own end, not that of a page before it: the search must start from it.
        bool ownShown = false;
        const QMetaObject::Connection watch =
            connect(mainView()->enginePage(), &QWebEnginePage::loadingChanged, this,
                    [&](const QWebEngineLoadingInfo& info) {
                        ownShown = ownShown || (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus &&
                                                info.url() == mainView()->url());
                    });
        mainView()->showHtml(QStringLiteral("<p>Own</p>"));
        QTRY_VERIFY_WITH_TIMEOUT(ownShown, 15000);
        disconnect(watch);
        const qsizetype asked = m_server->targetsStartingWith("/dorvanik/searchDesktop.php").size();
        m_lateSearches = loss == Loss::WhileAnswered ? 1 : 0;
        mainView()->navigate(dorvanik::searchAddress(m_server->base(), QStringLiteral("پښتو"),
                                                     QStringLiteral("PashtoToEnglish"),
                                                     QStringLiteral("4286")));
        if (loss == Loss::BeforeLeaving) {
            killRenderer(mainView());
        }
        if (loss == Loss::WhileAnswered) {
            // The engine has left the page: the service has the request.
            QTRY_VERIFY(m_server->targetsStartingWith("/dorvanik/searchDesktop.php").size() > asked);
            killRenderer(mainView());
        }
        QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(mainView()).contains(QStringLiteral("Add to my list")),
                                 30000);
        QCOMPARE(m_server->targetsStartingWith("/dorvanik/searchDesktop.php").last(), search.toUtf8());
    }
    QVERIFY(m_messages.shown.isEmpty());
}

// All views share one renderer; when it goes down, twice in a row, each view shows its page
// again with its settings in force, and the program goes on.
void TestResultsViews::viewsSurviveRendererLoss()
{
    BrowserView* popup = showPopup(m_server->base());
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    // One view holds a page from the server and the other an own page, since the two have to be
    // brought back from different sources.
    popup->showHtml(QStringLiteral("<p>The popup's own page</p>"));
    QTRY_VERIFY(guitest::pageText(popup).contains(QStringLiteral("own page")));

    for (int round = 0; round < 2; ++round) {
        // Spies start anew in each round, before the kill, so that only loads caused by this loss
        // count. The last loadFinished decides, as a broken load may report false before the good
        // one.
        QSignalSpy mainLoaded(mainView()->enginePage(), &QWebEnginePage::loadFinished);
        QSignalSpy popupLoaded(popup->enginePage(), &QWebEnginePage::loadFinished);
        killRenderer(mainView());
        QTRY_VERIFY_WITH_TIMEOUT(!mainLoaded.isEmpty() && mainLoaded.last().first().toBool(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!popupLoaded.isEmpty() && popupLoaded.last().first().toBool(), 30000);
    }
    QVERIFY(guitest::pageText(mainView()).contains(QStringLiteral("Some text to select")));
    QVERIFY(guitest::pageText(popup).contains(QStringLiteral("own page")));
    QVERIFY(m_messages.shown.isEmpty());

    // The rest checks that the settings outlived both losses: a swallowed shortcut, the ban on
    // selecting text and the missing context menu. The keyboard check needs the main window active
    // again after the popup was shown.
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QVERIFY(!pressReachesPage(mainView(), Qt::Key_A, Qt::ControlModifier));
    QCOMPARE(guitest::evaluate(mainView(), QStringLiteral("getComputedStyle(document.body).userSelect"))
                 .toString(),
             QStringLiteral("none"));
    QCOMPARE(mainView()->engineView()->contextMenuPolicy(), Qt::NoContextMenu);
}

// After two losses the page is loaded again; after the third the offline page takes its place,
// which ends the cycle. Each round waits for a successful load, so the next kill strikes a
// renderer that has a page.
void TestResultsViews::repeatedRendererLossShowsOfflinePage()
{
    QVERIFY(guitest::loadAndWait(mainView(), m_server->base() + QStringLiteral("/keys")));
    for (int round = 0; round < 3; ++round) {
        QSignalSpy loaded(mainView()->enginePage(), &QWebEnginePage::loadFinished);
        killRenderer(mainView());
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && loaded.last().first().toBool(), 30000);
    }
    // The third loss in a short time: the page is taken to bring the renderer down itself.
    QTRY_VERIFY(
        guitest::pageText(mainView()).contains(QStringLiteral("You are not connected to the Internet.")));
    // One request for the first load and one for each of the two reloads make 3. The third loss
    // must not ask the server again.
    QVERIFY(m_server->targetsStartingWith("/keys").size() <= 3);
}

void TestResultsViews::popupStoresAddToListLink()
{
    BrowserView* popup = showPopup(m_server->base());
    QVERIFY(guitest::loadAndWait(
        popup, m_server->base() +
                   QStringLiteral("/dorvanik/searchDesktop.php?word=x&lang=PashtoToEnglish&code=4286")));
    // The link must store the word without leading the popup away, so the address is kept to be
    // compared at the end.
    const QUrl before = popup->url();
    QSignalSpy finished(popup->enginePage(), &QWebEnginePage::loadFinished);
    guitest::evaluate(popup, QStringLiteral("document.getElementById('add').click();0"));
    QTRY_COMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QFile file(dorvanik::wordListPath());
    // Opened without text mode, so the bytes are compared as they stand: the UTF-8 byte order
    // mark, the word with its direction, then line feed and carriage return, in that order, twice.
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The word was percent-encoded in the link; the list holds its letters.
    QCOMPARE(file.readAll(),
             QByteArray("\xEF\xBB\xBF\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88-PashtoToEnglish\n\r\n\r"));
    // The refused navigation still ends with loadFinished. Waiting for it makes sure that the
    // address is compared after the click has run its course.
    QTRY_VERIFY(!finished.isEmpty());
    QCOMPARE(popup->url(), before);
}

void TestResultsViews::popupShowsOfflinePageOnFailure()
{
    // The popup's settings and the address it is sent to use the same unreachable base, so the
    // local server plays no part in this failure.
    const QString unreachable = guitest::unreachableBase();
    BrowserView* popup = showPopup(unreachable);
    popup->navigate(unreachable +
                    QStringLiteral("/dorvanik/searchDesktop.php?word=x&lang=EnglishToPashto&code=4286"));
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(popup).contains(QStringLiteral("You are not connected to the Internet.")), 15000);
    // The background colour tells the program's own offline page from an error page of the engine.
    QCOMPARE(guitest::evaluate(popup, QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
             QStringLiteral("tan"));
}

bool TestResultsViews::searchShows(const QString& word, const QString& text)
{
    QLineEdit* edit = m_main->controls().toPashtoWordEdit;
    edit->setText(word);
    QTest::keyClick(edit, Qt::Key_Return);
    return guitest::waitUntil([&] { return guitest::pageText(mainView()).contains(text); }, 15000);
}

void TestResultsViews::checkTextSelectionStaysOff()
{
    QCOMPARE(guitest::evaluate(mainView(), QStringLiteral("getComputedStyle(document.body).userSelect"))
                 .toString(),
             QStringLiteral("none"));
    guitest::evaluate(
        mainView(),
        QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('text'));"
                       "getSelection().removeAllRanges();getSelection().addRange(r);0"));
    QTRY_COMPARE(guitest::evaluate(mainView(), QStringLiteral("getSelection().type")).toString(),
                 QStringLiteral("None"));
}

void TestResultsViews::markDocument() const
{
    guitest::evaluate(mainView(), QStringLiteral("window.markedDocument = true; 0"));
}

bool TestResultsViews::sameDocument() const
{
    return guitest::evaluate(mainView(), QStringLiteral("window.markedDocument === true")).toBool();
}

namespace {

FixtureServer::Reply pageWith(const QByteArray& body)
{
    return FixtureServer::page("<!DOCTYPE html><html><body>" + body + "</body></html>");
}

// The word a search address asks for, as sent.
QByteArray searchedWord(const QByteArray& target)
{
    return target.mid(target.indexOf("word=") + 5).split('&').value(0);
}

} // namespace

// The next page of the service the view shows is written into the document the view has, unless
// the engine would show its answer otherwise; either way the user sees what the engine shows, and
// the guard judges the address once.
void TestResultsViews::pageOfTheServiceWrittenIntoDocument_data()
{
    QTest::addColumn<QByteArray>("firstPageHeaders");
    QTest::addColumn<FixtureServer::Reply>("secondPage");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<QString>("shown");

    const QString offline = QStringLiteral("You are not connected to the Internet.");
    const QByteArray plain;
    QTest::newRow("result page") << plain << pageWith("<p>The second page</p>") << true
                                 << QStringLiteral("The second page");
    QTest::newRow("page with a script of its own")
        << plain
        << pageWith("<p id=\"t\">Not run</p><script>document.getElementById('t').textContent='Its script "
                    "ran'</script>")
        << true << QStringLiteral("Its script ran");
    QTest::newRow("another encoding")
        << plain
        << FixtureServer::Reply{200, "<html><body><p>Caf\xe9 au lait</p></body></html>",
                                "text/html; charset=windows-1252"}
        << false << QStringLiteral("Caf\u00e9 au lait");
    QTest::newRow("plain text") << plain
                                << FixtureServer::Reply{200, "Only text", "text/plain; charset=utf-8"}
                                << false << QStringLiteral("Only text");
    FixtureServer::Reply moved{302, {}};
    moved.headers = "Location: /moved-here\r\n";
    QTest::newRow("redirect") << plain << moved << false << QStringLiteral("The page it moved to");
    QTest::newRow("not found") << plain << FixtureServer::Reply{404, "<html><body>Not here</body></html>"}
                               << false << offline;
    FixtureServer::Reply cut = pageWith("<p>The first half</p>" + QByteArray(4000, ' ') + "<p>The rest</p>");
    cut.bodyBytesSent = 2000;
    QTest::newRow("closed mid-page") << plain << cut << false << offline;
    QTest::newRow("shown page may not ask its service")
        << QByteArray("Content-Security-Policy: default-src 'none'\r\n") << pageWith("<p>The second page</p>")
        << false << QStringLiteral("The second page");
}

void TestResultsViews::pageOfTheServiceWrittenIntoDocument()
{
    QFETCH(QByteArray, firstPageHeaders);
    QFETCH(FixtureServer::Reply, secondPage);
    QFETCH(bool, inPlace);
    QFETCH(QString, shown);

    m_server->setRoute([&](const QByteArray& target) {
        if (target.startsWith("/moved-here")) {
            return pageWith("<p>The page it moved to</p>");
        }
        if (target.contains("word=second")) {
            return secondPage;
        }
        FixtureServer::Reply first = pageWith("<p>The first page</p>");
        first.headers = firstPageHeaders;
        return first;
    });
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The first page")));
    markDocument();
    QSignalSpy finished(mainView(), &BrowserView::loadFinished);
    QStringList judged;
    connect(mainView(), &BrowserView::navigationRequested, this,
            [&judged](const QString& address, bool&) { judged.append(address); });

    QVERIFY2(searchShows(QStringLiteral("second"), shown), qPrintable(guitest::pageText(mainView())));
    QTRY_VERIFY(!m_main->controls().searchProgress->isVisible());
    QCOMPARE(sameDocument(), inPlace);
    QCOMPARE(judged.filter(QStringLiteral("word=second")).size(), 1);
    if (inPlace) {
        QCOMPARE(finished.size(), 1);
        QVERIFY(mainView()->url().toString().contains(QStringLiteral("word=second")));
        QCOMPARE(m_server->targetsStartingWith("/dorvanik/searchDesktop.php?word=second").size(), 1);
    }
    QVERIFY(m_messages.shown.isEmpty());
}

// A page written into the document starts at its top, and the view's settings hold in it as in a page loaded.
void TestResultsViews::writtenPageKeepsTheViewsSettings()
{
    m_server->setRoute([](const QByteArray& target) {
        if (target.contains("word=second")) {
            return pageWith("<p id=\"text\">The second page</p><div style=\"height:5000px\"></div>");
        }
        return pageWith("<p>The first page</p><div style=\"height:5000px\"></div>");
    });
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The first page")));
    guitest::evaluate(mainView(), QStringLiteral("window.scrollTo(0, 3000); 0"));
    QTRY_COMPARE(guitest::evaluate(mainView(), QStringLiteral("window.scrollY")).toInt(), 3000);
    markDocument();

    QVERIFY(searchShows(QStringLiteral("second"), QStringLiteral("The second page")));
    QVERIFY(sameDocument());
    QTRY_COMPARE(guitest::evaluate(mainView(), QStringLiteral("window.scrollY")).toInt(), 0);
    checkTextSelectionStaysOff();
}

// The bridge the view's scripts tell it through, and their state, live in the application's own
// script world: the page's scripts see neither, in a page the engine loaded or one written into the
// document, while the view still hears its scripts (the written page was told, a selection is heard).
void TestResultsViews::pageScriptsCannotReachTheBridge()
{
    m_server->setRoute([](const QByteArray& target) {
        return pageWith("<p id=\"seen\">The page of " + searchedWord(target) +
                        "</p><script>document.title = [typeof qt, typeof dorvanik, typeof QWebChannel]"
                        ".join(' ')</script>");
    });
    const QString unreachable = QStringLiteral("undefined undefined undefined");
    const QString probe = QStringLiteral("[document.title, typeof qt, typeof dorvanik].join(' ')");
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The page of first")));
    QCOMPARE(guitest::evaluate(mainView(), probe).toString(),
             unreachable + QStringLiteral(" undefined undefined"));
    markDocument();
    QVERIFY(searchShows(QStringLiteral("second"), QStringLiteral("The page of second")));
    QVERIFY(sameDocument());
    QCOMPARE(guitest::evaluate(mainView(), probe).toString(),
             unreachable + QStringLiteral(" undefined undefined"));

    QSignalSpy selection(mainView(), &BrowserView::selectionChanged);
    guitest::evaluate(mainView(),
                      QStringLiteral("getSelection().selectAllChildren(document.getElementById('seen')); 0"));
    QTRY_VERIFY(!selection.isEmpty());
}

// An address the guard refuses is refused once, as the engine refuses it: nothing is asked of the
// service and the page stays.
void TestResultsViews::writtenPageRefusedByTheGuard()
{
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("Add to my list")));
    markDocument();
    mainView()->navigate(m_server->base() +
                         QStringLiteral("/dorvanik/addToList-%D9%BE%DA%9A%D8%AA%D9%88-PashtoToEnglish"));
    QTRY_COMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QVERIFY(sameDocument());
    QVERIFY(m_server->targetsStartingWith("/dorvanik/addToList").isEmpty());
}

// A step back through the history shows the page that was there, loaded again.
void TestResultsViews::historyStepLoadsItsPage()
{
    m_server->setRoute([](const QByteArray& target) {
        const QByteArray word = searchedWord(target);
        return pageWith("<p>The page of " + word + "</p>");
    });
    for (const QString& word : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}) {
        QVERIFY(searchShows(word, QStringLiteral("The page of ") + word));
    }
    markDocument();
    guitest::evaluate(mainView(), QStringLiteral("history.back(); 0"));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(mainView()).contains(QStringLiteral("The page of two")),
                             15000);
    QVERIFY(mainView()->url().toString().contains(QStringLiteral("word=two")));
    QVERIFY(!sameDocument());
}

// A document written with many pages is let go for a new one now and then, with what they left.
void TestResultsViews::documentIsRenewedAfterPagesWritten()
{
    m_server->setRoute([](const QByteArray& target) {
        const QByteArray word = searchedWord(target);
        return pageWith("<p>The page of " + word + "</p>");
    });
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The page of first")));
    markDocument();
    int inPlace = 0;
    for (int page = 1; page <= 30 && sameDocument(); ++page) {
        const QString word = QStringLiteral("w") + QString::number(page);
        QVERIFY(searchShows(word, QStringLiteral("The page of ") + word));
        inPlace += sameDocument() ? 1 : 0;
    }
    QCOMPARE(inPlace, 20);
}

// A plain click on a link to another page of the service writes it into the document, judged once; other
// links, and a click the page handles itself, are the engine's as before.
void TestResultsViews::linkOfTheServiceWrittenIntoDocument_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("inPlace");

    // Another origin of the same server: its address by another name (OTHER, set when the test runs).
    QTest::newRow("another origin")
        << QStringLiteral("<a id=\"link\" href=\"OTHER/dorvanik/searchDesktop.php?word=elsewhere\">x</a>")
        << QStringLiteral("The page of elsewhere") << false;
    QTest::newRow("handled by the page")
        << QStringLiteral("<a id=\"link\" href=\"/dorvanik/searchDesktop.php?word=next\" "
                          "onclick=\"event.preventDefault();this.textContent='Handled'\">next</a>")
        << QStringLiteral("Handled") << true;
}

void TestResultsViews::linkOfTheServiceWrittenIntoDocument()
{
    QFETCH(QString, link);
    QFETCH(QString, shown);
    QFETCH(bool, inPlace);

    link.replace(QStringLiteral("OTHER"),
                 QStringLiteral("http://localhost:") + m_server->base().section(u':', -1));
    m_server->setRoute([link](const QByteArray& target) {
        const QByteArray word = searchedWord(target);
        return pageWith("<p>The page of " + word + "</p>" + (word == "first" ? link.toUtf8() : QByteArray()));
    });
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The page of first")));
    markDocument();
    QStringList judged;
    connect(mainView(), &BrowserView::navigationRequested, this,
            [&judged](const QString& address, bool&) { judged.append(address); });
    guitest::evaluate(mainView(), QStringLiteral("document.getElementById('link').click(); 0"));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(mainView()).contains(shown), 15000);
    QCOMPARE(sameDocument(), inPlace);
    QCOMPARE(judged.size(), shown == QLatin1String("Handled") ? 0 : 1);
    QVERIFY(m_messages.shown.isEmpty());
}

// The address of the document the view loaded last, as the page's own navigation entry has it.
static QString loadedAddress(BrowserView* view)
{
    return guitest::evaluate(view, QStringLiteral("performance.getEntriesByType('navigation')[0].name"))
        .toString();
}

// The first page of the service after one of the program's own is written into an empty page of the
// service's origin prepared behind it, which nothing was asked for: judged and asked for once, with
// the view's zoom and settings, and no step back to the empty page. The next page goes into the same
// document.
void TestResultsViews::firstPageWrittenIntoPreparedPage()
{
    m_server->setRoute([](const QByteArray& target) {
        const QByteArray word = searchedWord(target);
        return pageWith("<p id=\"text\">The page of " + word + "</p>");
    });
    QTRY_VERIFY(mainView()->hasPreparedPage());
    const auto serviceRequests = m_server->targetsStartingWith("/").size();
    mainView()->setZoomPercent(150);
    QSignalSpy finished(mainView(), &BrowserView::loadFinished);
    QStringList judged;
    connect(mainView(), &BrowserView::navigationRequested, this,
            [&judged](const QString& address, bool&) { judged.append(address); });

    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The page of first")));
    QTRY_VERIFY(!m_main->controls().searchProgress->isVisible());
    QCOMPARE(judged.size(), 1);
    QVERIFY(judged.first().contains(QStringLiteral("word=first")));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(m_server->targetsStartingWith("/").size(), serviceRequests + 1);
    QVERIFY(!mainView()->hasPreparedPage());
    QVERIFY(mainView()->url().toString().contains(QStringLiteral("word=first")));
    QVERIFY(!loadedAddress(mainView()).contains(QStringLiteral("word=first")));
    QCOMPARE(pageZoom(mainView()), 150);
    checkTextSelectionStaysOff();
    QVERIFY(!mainView()->canGoBack());

    markDocument();
    QVERIFY(searchShows(QStringLiteral("second"), QStringLiteral("The page of second")));
    QVERIFY(sameDocument());
    QVERIFY(mainView()->canGoBack());
    QVERIFY(m_messages.shown.isEmpty());
}

// The security policy the first page came with holds in the page prepared without one: the page's
// own script does not run, the page asks nothing of its service (the next page is navigated to),
// and its doctype still rules how it is drawn.
void TestResultsViews::firstPagesPolicyHoldsInPreparedPage()
{
    m_server->setRoute([](const QByteArray& target) {
        const QByteArray word = searchedWord(target);
        FixtureServer::Reply page =
            pageWith("<p id=\"t\">The page of " + word +
                     "</p><script>document.getElementById('t').textContent='Its script ran'</script>");
        page.headers = "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'\r\n";
        return page;
    });
    QTRY_VERIFY(mainView()->hasPreparedPage());
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("The page of first")));
    QVERIFY(!loadedAddress(mainView()).contains(QStringLiteral("word=first")));
    QCOMPARE(guitest::evaluate(mainView(), QStringLiteral("document.compatMode")).toString(),
             QStringLiteral("CSS1Compat"));
    markDocument();
    QVERIFY(searchShows(QStringLiteral("second"), QStringLiteral("The page of second")));
    QVERIFY(!sameDocument());
    QVERIFY(loadedAddress(mainView()).contains(QStringLiteral("word=second")));
    QVERIFY(!guitest::pageText(mainView()).contains(QStringLiteral("Its script ran")));
}

// An address the guard refuses leaves the program's own page shown, and the prepared page behind it
// for the next.
void TestResultsViews::firstPageRefusedLeavesOwnPage()
{
    QTRY_VERIFY(mainView()->hasPreparedPage());
    mainView()->navigate(m_server->base() +
                         QStringLiteral("/dorvanik/addToList-%D9%BE%DA%9A%D8%AA%D9%88-PashtoToEnglish"));
    QTRY_COMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QVERIFY(guitest::pageText(mainView()).contains(QStringLiteral("For feature request or bug reports")));
    QVERIFY(mainView()->hasPreparedPage());
    QVERIFY(m_server->targetsStartingWith("/dorvanik/addToList").isEmpty());
}

// Discarding the pages lets the prepared page go with the rest; it is prepared again once the own page is
// back, and a page written into it comes back as that page.
void TestResultsViews::preparedPageGoesWhileDiscarded()
{
    QTRY_VERIFY(mainView()->hasPreparedPage());
    m_main->hide();
    BrowserView::discardUnseenPages();
    QVERIFY(mainView()->isDiscarded());
    QVERIFY(!mainView()->hasPreparedPage());
    m_main->show();
    QTRY_VERIFY_WITH_TIMEOUT(mainView()->hasPreparedPage(), 15000);
    QVERIFY(guitest::pageText(mainView()).contains(QStringLiteral("For feature request or bug reports")));
    QVERIFY(searchShows(QStringLiteral("first"), QStringLiteral("Add to my list")));
    QVERIFY(!loadedAddress(mainView()).contains(QStringLiteral("word=")));

    // A page written into the prepared page comes back as itself, not as the document it went into.
    const auto languagePages = m_server->targetsStartingWith("/dorvanik/getLanguages.php").size();
    m_main->hide();
    BrowserView::discardUnseenPages();
    QVERIFY(mainView()->isDiscarded());
    m_main->show();
    QTRY_VERIFY_WITH_TIMEOUT(!mainView()->isDiscarded() && !mainView()->showsSnapshot(), 15000);
    QTRY_VERIFY(guitest::pageText(mainView()).contains(QStringLiteral("Add to my list")));
    QVERIFY(loadedAddress(mainView()).contains(QStringLiteral("word=first")));
    QCOMPARE(m_server->targetsStartingWith("/dorvanik/getLanguages.php").size(), languagePages);
}

// Qt's host of a web view gathers its updates for 5 ms before it draws them; a view's frames are
// drawn as soon as the event loop is about to wait.
void TestResultsViews::framesAreDrawnOnceTheLoopWaits()
{
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(mainView()).contains(QStringLiteral("For feature request or bug reports")), 15000);
    auto* surface = qobject_cast<QQuickWidget*>(mainView()->inputSurface());
    QVERIFY(surface);
    QVERIFY(surface->isVisible());

    // An update of the surface (what a frame of the engine brings) starts Qt's gathering timer.
    surface->quickWindow()->update();
    int gathering = 0;
    for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(surface)) {
        if (timer.interval == 5 && timer.timerType == Qt::PreciseTimer) {
            gathering = timer.timerId;
        }
    }
    QVERIFY2(gathering != 0, "Qt's host of a web view no longer gathers its updates with a 5 ms timer: "
                             "drawFramesPromptly has nothing to hasten");

    // Its event comes in the next turn of the event loop, one that does not wait (something is
    // ready), however soon that is.
    class TimerEvents : public QObject
    {
    public:
        QList<int> seen;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Timer) {
                seen.append(static_cast<QTimerEvent*>(event)->timerId());
            }
            return false;
        }
    } timerEvents;
    surface->installEventFilter(&timerEvents);
    QTimer::singleShot(0, this, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    surface->removeEventFilter(&timerEvents);
    QVERIFY(timerEvents.seen.contains(gathering));
    QVERIFY(guitest::pageText(mainView()).contains(QStringLiteral("For feature request or bug reports")));
}

// A Q_OBJECT class declared in a source file needs its moc output included in that file, after the
// class.
DORVANIK_GUI_TEST_MAIN(TestResultsViews)
#include "tst_results_views.moc"
