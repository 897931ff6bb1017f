// The main window's residence in the notification area, under a real window manager (openbox)
// and a real tray host (trayer): each way into the notification area hides the window and its
// taskbar entry and shows the balloon tip; a click on the icon brings the window back in front,
// active, running its activation steps.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "main_window/MainWindow.h"
#include "platform/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>

#include <memory>

class TestTray : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void iconFromTheStart();
    void toTrayAndBack_data();
    void toTrayAndBack();
    void trayMenuHoldsExitOnly();
    void sessionEndEndsTheLoop();

private:
    void showForm();
    static void xdotool(const QStringList& arguments);
    // The texts of the balloon tip that Qt draws itself where the tray host has none.
    static QStringList balloonTexts();
    // The X window that the tray host shows as the program's icon.
    static QString iconWindow();
    // A point inside the balloon tip's text.
    static QPoint balloonPoint();
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_site;
    std::unique_ptr<MainWindow> m_form;
};

void TestTray::init()
{
    QVERIFY2(dorvanik::platform::TrayIcon::hostPresent(), "these tests need a tray host (trayer)");
    m_home = std::make_unique<guitest::PrivateHome>();
    m_site = std::make_unique<FixtureServer>();
    m_site->setRoute(
        [](const QByteArray&) { return FixtureServer::page("<html><body>Notices</body></html>"); });
}

void TestTray::cleanup()
{
    if (auto* application = dorvanik::platform::Application::instance()) {
        application->setMainWindow(nullptr);
    }
    m_form.reset();
    m_site.reset();
    m_home.reset();
}

void TestTray::showForm()
{
    m_form = std::make_unique<MainWindow>(guitest::settingsFor(guitest::unreachableBase(), m_site->base()));
    dorvanik::platform::Application::instance()->setMainWindow(m_form.get());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_COMPARE(m_site->targetsStartingWith("/alerts/").size(), 1);
}

void TestTray::xdotool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 0);
}

QStringList TestTray::balloonTexts()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QBalloonTip") && widget->isVisible()) {
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                texts.append(label->text());
            }
        }
    }
    return texts;
}

QString TestTray::iconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible()) {
            return QString::number(widget->winId());
        }
    }
    return {};
}

QPoint TestTray::balloonPoint()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QBalloonTip") && widget->isVisible()) {
            for (const QLabel* label : widget->findChildren<QLabel*>()) {
                if (label->text().startsWith(QStringLiteral("This app"))) {
                    return label->mapToGlobal(QPoint(10, label->height() / 2));
                }
            }
        }
    }
    return {};
}

void TestTray::iconFromTheStart()
{
    m_form = std::make_unique<MainWindow>(guitest::settingsFor(guitest::unreachableBase(), m_site->base()));
    // Before the window is ever shown.
    QVERIFY(m_form->trayIcon()->isShown());
    QTRY_VERIFY(!iconWindow().isEmpty());
    QVERIFY(m_form->trayIcon()->systemTrayIcon().toolTip().isEmpty());
}

void TestTray::toTrayAndBack_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("minimise button") << QStringLiteral("minimise");
    QTest::newRow("close by the window manager (Alt+F4)") << QStringLiteral("close");
    QTest::newRow("File > Exit") << QStringLiteral("exit");
    QTest::newRow("twice in a row, balloon each time") << QStringLiteral("twice");
}

void TestTray::toTrayAndBack()
{
    QFETCH(QString, way);
    showForm();
    const QString window = QString::number(m_form->winId());
    const int rounds = way == QStringLiteral("twice") ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        ui().pashtoWordEdit->setFocus();
        if (way == QStringLiteral("minimise")) {
            xdotool({QStringLiteral("windowminimize"), window});
        } else if (way == QStringLiteral("close") || way == QStringLiteral("twice")) {
            xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        } else {
            ui().exitAction->trigger();
        }

        // Hidden, not minimised: the window and its taskbar entry are gone; the icon stays.
        QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 10000);
        QVERIFY(m_form->trayIcon()->isShown());
        QTRY_VERIFY(!balloonTexts().isEmpty());
        const QStringList texts = balloonTexts();
        QVERIFY2(texts.contains(QStringLiteral("Dorvanik Dictionaries")), qPrintable(texts.join(u'|')));
        QVERIFY2(texts.contains(QStringLiteral("This app is still running.\r"
                                               "If you need it again, just click on this button.")),
                 qPrintable(texts.join(u'|')));

        // A click on the icon brings the window back, normal, in front and active, and the
        // activation steps run: focus in the first word field, the notices asked for again.
        // The balloon tip may lie over the icon: the user clicks it away first.
        const QPoint balloon = balloonPoint();
        xdotool({QStringLiteral("mousemove"), QString::number(balloon.x()), QString::number(balloon.y()),
                 QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY(balloonTexts().isEmpty());
        QVERIFY(!m_form->isVisible());
        const QString icon = iconWindow();
        QVERIFY(!icon.isEmpty());
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("5"),
                 QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(m_form->isVisible(), 10000);
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        QVERIFY(!m_form->isMinimized());
        QTRY_COMPARE(m_site->targetsStartingWith("/alerts/").size(), 2 + round);
        QCOMPARE(QApplication::focusWidget(), ui().toPashtoWordEdit);
    }
}

void TestTray::trayMenuHoldsExitOnly()
{
    showForm();
    const QMenu* menu = m_form->trayIcon()->systemTrayIcon().contextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Exit"));
    QCOMPARE(menu->actions().first(), ui().trayExitAction);
    QVERIFY(!menu->defaultAction());
}

// At the end of the desktop session the session manager asks the program to quit: the event loop
// ends at once, without asking the main window, which would go to the notification area instead.
void TestTray::sessionEndEndsTheLoop()
{
    showForm();
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] {
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    });
    QTimer::singleShot(20000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(m_form->isVisible());
    QVERIFY(balloonTexts().isEmpty());
}

DORVANIK_GUI_TEST_MAIN(TestTray)
#include "tst_tray.moc"
