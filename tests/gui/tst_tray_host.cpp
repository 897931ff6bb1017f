// The notification area's host killed and started again, ten times, on a display of the test's own
// (its window manager and tray host are the test's, so that killing them touches no other test):
// the icon comes back into the new host every time, the window always comes back to the user, and
// the icon's menu still ends the program.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "main_window/MainWindow.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

class TestTrayHost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void hostRestartedTenTimes();

private:
    void startHost();
    // Whether a window manager has said on the root window that it runs.
    bool windowManagerRuns() const;
    void killHost();
    // The X window that shows the program's icon, or 0.
    static xcb_window_t iconWindow();
    // Whether the icon's window sits inside a tray host's window rather than on the root.
    bool iconEmbedded() const;
    static void clickIcon();

    xcb_connection_t* m_x = nullptr;
    QProcess m_windowManager;
    std::unique_ptr<QProcess> m_host;
};

void TestTrayHost::initTestCase()
{
    m_x = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_x));
    QVERIFY2(!dorvanik::platform::TrayIcon::hostPresent(),
             "this test brings its own tray host: run it on a display of its own (ctest does)");
    m_windowManager.start(QStringLiteral("openbox"), {});
    QVERIFY(m_windowManager.waitForStarted());
    // Windows shown before the window manager runs are never made active: wait until it says it
    // runs, on the root window.
    QVERIFY2(guitest::waitUntil([this] { return windowManagerRuns(); }, 20000),
             "the window manager did not come up");
}

bool TestTrayHost::windowManagerRuns() const
{
    auto* atom = xcb_intern_atom_reply(
        m_x, xcb_intern_atom(m_x, 0, sizeof "_NET_SUPPORTING_WM_CHECK" - 1, "_NET_SUPPORTING_WM_CHECK"),
        nullptr);
    if (!atom) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
    auto* property = xcb_get_property_reply(
        m_x, xcb_get_property(m_x, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool runs = property && xcb_get_property_value_length(property) == 4;
    std::free(property);
    std::free(atom);
    return runs;
}

void TestTrayHost::cleanupTestCase()
{
    if (m_host) {
        killHost();
    }
    m_windowManager.kill();
    m_windowManager.waitForFinished();
    xcb_disconnect(m_x);
}

void TestTrayHost::startHost()
{
    m_host = std::make_unique<QProcess>();
    m_host->start(QStringLiteral("trayer"),
                  {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                   QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                   QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                   QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("24")});
    QVERIFY(m_host->waitForStarted());
    QVERIFY(guitest::waitUntil([] { return dorvanik::platform::TrayIcon::hostPresent(); }, 20000));
}

void TestTrayHost::killHost()
{
    // Only the host this test started, by its process.
    m_host->kill();
    QVERIFY(m_host->waitForFinished(10000));
    m_host.reset();
}

xcb_window_t TestTrayHost::iconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible()) {
            return static_cast<xcb_window_t>(widget->winId());
        }
    }
    return 0;
}

bool TestTrayHost::iconEmbedded() const
{
    const xcb_window_t icon = iconWindow();
    if (!icon) {
        return false;
    }
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_x, xcb_query_tree(m_x, icon), nullptr);
    const bool embedded = tree && tree->parent != tree->root;
    std::free(tree);
    return embedded;
}

void TestTrayHost::clickIcon()
{
    QProcess click;
    click.start(QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(iconWindow()),
                 QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(click.waitForFinished(20000));
    QCOMPARE(click.exitCode(), 0);
}

void TestTrayHost::hostRestartedTenTimes()
{
    guitest::PrivateHome home;
    FixtureServer site;
    startHost();
    MainWindow form(guitest::settingsFor(guitest::unreachableBase(), site.base()));
    dorvanik::platform::Application::instance()->setMainWindow(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(guitest::waitUntil([&] { return iconEmbedded(); }, 20000));

    for (int round = 1; round <= 10; ++round) {
        // Resting in the notification area when its host goes: the window comes back to the user.
        form.controls().exitAction->trigger();
        QVERIFY2(guitest::waitUntil([&] { return !form.isVisible(); }, 10000),
                 qPrintable(QString::number(round)));
        killHost();
        QVERIFY2(guitest::waitUntil([&] { return form.isVisible(); }, 10000),
                 qPrintable(QString::number(round)));

        // A new host: the icon is in it again, and brings the window back from there.
        startHost();
        QVERIFY2(guitest::waitUntil([&] { return iconEmbedded(); }, 20000),
                 qPrintable(QStringLiteral("The icon did not come back in round %1").arg(round)));
        QVERIFY(form.trayIcon()->isShown());
        form.controls().exitAction->trigger();
        QVERIFY(guitest::waitUntil([&] { return !form.isVisible(); }, 10000));
        clickIcon();
        QVERIFY2(guitest::waitUntil([&] { return form.isVisible() && form.isActiveWindow(); }, 10000),
                 qPrintable(QString::number(round)));
    }

    // The icon's menu still ends the program: the event loop returns.
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&form] { form.controls().trayExitAction->trigger(); });
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(!form.trayIcon()->isShown());
    dorvanik::platform::Application::instance()->setMainWindow(nullptr);
}

DORVANIK_GUI_TEST_MAIN(TestTrayHost)
#include "tst_tray_host.moc"
