// Resting in the notification area: with the main window hidden there and no popup showing, the
// pages go and the engine's renderer process ends; the main window shown again shows the same page,
// loaded again without the search progress bar; a copied word's popup from rest shows its own word.
// Under a real window manager and tray host, against a local service that records its requests.
#include "GuiTest.h"
#include "TestWorld.h"

#include "core/RestingSchedule.h"
#include "main_window/MainWindow.h"
#include "platform/TrayIcon.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QUrlQuery>

#include <memory>

using dorvanik::platform::BrowserView;
using namespace std::chrono_literals;

namespace {

// The engine's renderer processes among this process's descendants: those that say so, and those
// its zygote forked, which keep the zygote's command line but, unlike a zygote, run more than one
// thread.
int rendererProcesses()
{
    QList<qint64> pids{QCoreApplication::applicationPid()};
    int renderers = 0;
    for (qsizetype i = 0; i < pids.size(); ++i) {
        const QString task = QStringLiteral("/proc/%1/task").arg(pids[i]);
        const QStringList threads = QDir(task).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& thread : threads) {
            QFile children(task + QLatin1Char('/') + thread + QStringLiteral("/children"));
            if (children.open(QIODevice::ReadOnly)) {
                for (const QByteArray& child : children.readAll().split(' ')) {
                    if (!child.trimmed().isEmpty()) {
                        pids.append(child.trimmed().toLongLong());
                    }
                }
            }
        }
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pids[i]));
        if (i > 0 && command.open(QIODevice::ReadOnly)) {
            const QByteArray arguments = command.readAll();
            if (arguments.contains("--type=renderer") ||
                (arguments.contains("--type=zygote") && threads.size() > 1)) {
                ++renderers;
            }
        }
    }
    return renderers;
}

bool xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Whether a picture holds more than one colour: a page drawn, not an empty view.
bool isDrawn(const QImage& picture)
{
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != first) {
                return true;
            }
        }
    }
    return false;
}

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
        }
        return false;
    }
    int shown = 0;
};

} // namespace

class TestResting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindowPageComesBack_data();
    void mainWindowPageComesBack();
    void popupFromRestShowsItsWord();
    void shownWindowKeepsItsPages();

private:
    void start();
    void toTray(const QString& way);
    void waitForRest();

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<dorvanik::RestingSchedule> m_schedule;
};

void TestResting::init()
{
    m_world = std::make_unique<TestWorld>();
    // A result page that names its word.
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            const QUrlQuery query(QUrl::fromEncoded(target).query());
            return FixtureServer::page("<html><body><h1>Translated " +
                                       query.queryItemValue(QStringLiteral("word")).toUtf8() +
                                       "</h1></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
}

void TestResting::cleanup()
{
    if (auto* application = dorvanik::platform::Application::instance()) {
        application->setMainWindow(nullptr);
    }
    m_schedule.reset();
    m_popup.reset();
    m_main.reset();
    m_world.reset();
}

// The windows as the program makes and links them, resting as soon as it may.
void TestResting::start()
{
    QVERIFY2(dorvanik::platform::TrayIcon::hostPresent(), "these tests need a tray host (trayer)");
    const auto settings = m_world->settings();
    m_main = std::make_unique<MainWindow>(settings);
    dorvanik::platform::Application::instance()->setMainWindow(m_main.get());
    m_popup = std::make_unique<PopupWindow>(settings);
    m_schedule = std::make_unique<dorvanik::RestingSchedule>(0ms);
    dorvanik::linkResting(*m_main, *m_popup, *m_schedule);
}

void TestResting::waitForRest()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_main->controls().resultsView->isDiscarded(), 10000);
    // The renderer ends once no page is left in it.
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcesses(), 0, 20000);
}

void TestResting::mainWindowPageComesBack_data()
{
    QTest::addColumn<QString>("word"); // empty: the welcome page stays
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("way"); // into the notification area

    QTest::newRow("the welcome page, File > Exit")
        << QString() << QStringLiteral("Software Developer") << QStringLiteral("exit");
    QTest::newRow("a result page, closed by the window manager")
        << QStringLiteral("water") << QStringLiteral("Translated water") << QStringLiteral("close");
    QTest::newRow("a result page, minimised")
        << QStringLiteral("water") << QStringLiteral("Translated water") << QStringLiteral("minimise");
}

// Sends the main window to the notification area one of the user's ways, and waits until it is
// hidden there.
void TestResting::toTray(const QString& way)
{
    const QString window = QString::number(m_main->winId());
    if (way == QLatin1String("minimise")) {
        QVERIFY(xdotool({QStringLiteral("windowminimize"), window}));
    } else if (way == QLatin1String("close")) {
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}));
    } else {
        m_main->controls().exitAction->trigger();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_main->isVisible(), 10000);
}

void TestResting::mainWindowPageComesBack()
{
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QFETCH(QString, way);

    start();
    BrowserView* results = m_main->controls().resultsView;
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    if (!word.isEmpty()) {
        m_main->controls().toPashtoWordEdit->setText(word);
        m_main->searchToPashto();
    }
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(results).contains(expected), 10000);
    QTRY_VERIFY(!m_main->controls().searchProgress->isVisible());
    QVERIFY(rendererProcesses() > 0);
    const QUrl shown = results->url();
    // What the view shows, once the page has been drawn.
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT(isDrawn(before = results->grab().toImage()), 10000);

    toTray(way);
    waitForRest();
    QVERIFY(m_main->controls().noticesBanner->isDiscarded());

    // Back from the tray: the same address, judged by the guard again, and its page.
    ShowCounter progressShown;
    m_main->controls().searchProgress->installEventFilter(&progressShown);
    QStringList judged;
    connect(results, &BrowserView::navigationRequested, this,
            [&judged](const QString& address, bool&) { judged += address; });
    m_main->returnFromTray();
    // From the first paint the window shows what it showed, until the page loaded again is drawn.
    QVERIFY(results->showsSnapshot());
    QCOMPARE(results->grab().toImage(), before);
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY(!results->isDiscarded());
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(results).contains(expected), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!results->showsSnapshot(), 10000);
    QTRY_COMPARE(results->grab().toImage(), before);
    QCOMPARE(results->url(), shown);
    if (!word.isEmpty()) {
        QVERIFY(judged.contains(shown.toString(QUrl::FullyEncoded)));
    }
    QCOMPARE(progressShown.shown, 0);
    // The window's activation steps ran as on any return: the banner is there again.
    QTRY_COMPARE(m_world->site.targetsStartingWith("/alerts/").size(), 2);

    // And it rests again the next time.
    toTray(way);
    waitForRest();
}

void TestResting::popupFromRestShowsItsWord()
{
    start();
    // As in a session where the main window rests in the notification area from the start.
    const QString service = m_world->service.base();
    m_popup->showWord(QStringLiteral("water"),
                      service + QStringLiteral("/dorvanik/searchDesktop.php?word=water&lang=en"),
                      QPoint(100, 100));
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(m_popup->resultsView()).contains(QLatin1String("Translated water")), 10000);
    m_popup->hide();
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->resultsView()->isDiscarded(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(rendererProcesses(), 0, 20000);

    m_world->service.clear();
    m_popup->showWord(QStringLiteral("tree"),
                      service + QStringLiteral("/dorvanik/searchDesktop.php?word=tree&lang=en"),
                      QPoint(100, 100));
    // Nor is the old word's picture ever shown.
    QVERIFY(!m_popup->resultsView()->showsSnapshot());
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(m_popup->resultsView()).contains(QLatin1String("Translated tree")), 10000);
    QVERIFY(!m_popup->resultsView()->isDiscarded());
    QVERIFY(m_popup->isVisible());
    // The new word takes the old page's place: the old one is not loaded again first.
    QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php?word=water").size(), 0);
    QTRY_VERIFY(rendererProcesses() > 0);
}

void TestResting::shownWindowKeepsItsPages()
{
    start();
    BrowserView* results = m_main->controls().resultsView;
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(results).contains(QLatin1String("Software Developer")), 10000);
    // A popup shown and gone while the main window shows: nothing rests.
    m_popup->showWord(QStringLiteral("water"),
                      m_world->service.base() +
                          QStringLiteral("/dorvanik/searchDesktop.php?word=water&lang=en"),
                      QPoint(100, 100));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(m_popup->resultsView()).contains(QLatin1String("Translated")),
                             10000);
    m_popup->hide();
    QVERIFY(!m_schedule->waiting());
    QTest::qWait(0);
    QVERIFY(!results->isDiscarded());
    QVERIFY(!m_popup->resultsView()->isDiscarded());
    QVERIFY(rendererProcesses() > 0);
}

DORVANIK_GUI_TEST_MAIN(TestResting)
#include "tst_resting.moc"
