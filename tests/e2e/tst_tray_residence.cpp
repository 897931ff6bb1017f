// The program at rest in the notification area, as a user meets it: the real binary on a desktop
// of the test's own (Xvfb, openbox, trayer), so that the tray host can be stopped and started
// again. Closing and minimising leave the program running, unmapped, with its icon; a click on the
// icon brings the window back active; the icon's Exit ends the program with status 0; the icon
// comes back with its host; without a tray host nothing is left out of reach.
#include "E2eSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// An X server with a window manager and, while it runs, a tray host; torn down with the test.
class PrivateDesktop
{
public:
    PrivateDesktop() = default;
    ~PrivateDesktop()
    {
        if (m_x) {
            xcb_disconnect(m_x);
        }
        for (QProcess* process : {&m_tray, &m_windowManager, &m_server}) {
            stop(*process);
        }
    }

    bool start()
    {
        // The server picks a free display and tells its number. What the programs print beyond
        // that goes to files, read when they fail: it must never fill a pipe and stop them.
        m_server.setStandardErrorFile(log(QStringLiteral("xvfb")));
        m_windowManager.setStandardOutputFile(log(QStringLiteral("openbox")));
        m_windowManager.setStandardErrorFile(log(QStringLiteral("openbox")), QIODevice::Append);
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        if (!m_server.waitForStarted()) {
            return false;
        }
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000)) {
            number += m_server.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty()) {
            qWarning("The X server told no display number");
            return false;
        }
        m_display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
        m_x = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_x)) {
            qWarning("Cannot connect to the X server on %s: %s", qPrintable(m_display),
                     qPrintable(said(QStringLiteral("xvfb"))));
            return false;
        }
        m_windowManager.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        m_windowManager.start(QStringLiteral("openbox"), {});
        // The tray host docks once the window manager runs.
        const auto windowManagerReady = [this] {
            return tool(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QStringLiteral("window id"));
        };
        if (!m_windowManager.waitForStarted() ||
            !QTest::qWaitFor(
                [&] { return windowManagerReady() || m_windowManager.state() != QProcess::Running; },
                20000) ||
            !windowManagerReady()) {
            qWarning("No window manager came up on %s (%s): %s", qPrintable(m_display),
                     m_windowManager.state() == QProcess::Running ? "still running" : "ended",
                     qPrintable(said(QStringLiteral("openbox"))));
            return false;
        }
        if (!startTrayHost()) {
            qWarning("No tray host came up on %s", qPrintable(m_display));
            return false;
        }
        return true;
    }

    bool startTrayHost()
    {
        // Ready once it holds the notification area's selection, which is what a program's icon
        // looks for (a panel on the screen does not prove it), and its panel is on the screen.
        // Now and then it does not come up, and a second start does.
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_tray.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
            m_tray.setStandardOutputFile(log(QStringLiteral("trayer")));
            m_tray.setStandardErrorFile(log(QStringLiteral("trayer")), QIODevice::Append);
            m_tray.start(QStringLiteral("trayer"),
                         {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                          QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                          QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--heighttype"),
                          QStringLiteral("pixel"), QStringLiteral("--height"), QStringLiteral("24")});
            const auto panelShown = [this] {
                return !tool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--name"), QStringLiteral("^panel$")})
                            .isEmpty();
            };
            const auto ready = [&] {
                return trayHostPresent() && panelShown();
            };
            if (m_tray.waitForStarted() &&
                QTest::qWaitFor([&] { return ready() || m_tray.state() != QProcess::Running; }, 10000) &&
                ready()) {
                return true;
            }
            qWarning("The tray host did not come up (%s, %s): %s",
                     m_tray.state() == QProcess::Running ? "still running" : "ended",
                     trayHostPresent() ? "with the selection" : "without the selection",
                     qPrintable(said(QStringLiteral("trayer"))));
            stop(m_tray);
        }
        return false;
    }

    void stopTrayHost() { stop(m_tray); }

    // Whether a tray host owns the notification area's selection of the first screen.
    bool trayHostPresent() const
    {
        static constexpr char kSelection[] = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_x, xcb_intern_atom(m_x, 0, sizeof kSelection - 1, kSelection), nullptr);
        if (!atom) {
            return false;
        }
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(m_x, xcb_get_selection_owner(m_x, atom->atom), nullptr);
        const bool present = owner && owner->owner != XCB_NONE;
        std::free(owner);
        std::free(atom);
        return present;
    }

    // The title, process and type of a window, for a message.
    QString describe(const QString& window) const
    {
        if (window.isEmpty()) {
            return QStringLiteral("none");
        }
        return window + QStringLiteral(" (") +
               tool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), window, QStringLiteral("WM_NAME"), QStringLiteral("_NET_WM_PID"),
                     QStringLiteral("_NET_WM_WINDOW_TYPE")})
                   .replace(u'\n', QStringLiteral("; ")) +
               QStringLiteral(")");
    }

    QProcessEnvironment environment(QProcessEnvironment base) const
    {
        base.insert(QStringLiteral("DISPLAY"), m_display);
        return base;
    }

    // Runs a desktop tool on this display and returns its standard output, trimmed.
    QString tool(const QString& program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(QProcessEnvironment::systemEnvironment()));
        process.start(program, arguments);
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished();
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QStringList visibleWindows(qint64 pid) const
    {
        const QString out = tool(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--all"),
                                  QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                  QString::number(pid), QStringLiteral("--name"), QStringLiteral(".*")});
        return out.isEmpty() ? QStringList() : out.split(u'\n');
    }

    bool isViewable(const QString& window) const
    {
        return tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QStringLiteral("Map State: IsViewable"));
    }

    QSize size(const QString& window) const
    {
        const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        const auto width = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info);
        const auto height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info);
        if (!width.hasMatch() || !height.hasMatch()) {
            return {};
        }
        return QSize(width.captured(1).toInt(), height.captured(1).toInt());
    }

    QString activeWindow() const
    {
        return tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    }

private:
    QString log(const QString& program) const { return m_logs.filePath(program + QStringLiteral(".log")); }

    // The last lines a desktop program wrote.
    QString said(const QString& program) const
    {
        QFile file(log(program));
        if (!file.open(QIODevice::ReadOnly)) {
            return QStringLiteral("(nothing written)");
        }
        const QByteArray text = file.readAll();
        return QString::fromLocal8Bit(text.right(2000)).trimmed();
    }

    static void stop(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }

    QProcess m_server;
    QProcess m_windowManager;
    QProcess m_tray;
    QString m_display;
    QTemporaryDir m_logs;
    xcb_connection_t* m_x = nullptr;
};

class TestTrayResidence : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void closeRestsInTrayAndIconBringsBack_data();
    void closeRestsInTrayAndIconBringsBack();
    void trayExitEndsTheProgram();
    void iconComesBackWithItsHost();
    void withoutTrayHostCloseEnds();

private:
    // Starts the program and returns once its main window is shown and has the keyboard.
    bool startClient();
    // The program's window in the notification area: a small visible window of the client.
    QString iconWindow() const;
    void clickIcon(const QString& button);

    std::unique_ptr<PrivateDesktop> m_desktop;
    std::unique_ptr<e2e::Session> m_session;
    std::unique_ptr<QProcess> m_client;
    QString m_mainWindow;
};

static const QString kMainCaption = QStringLiteral("^Dorvanik Dictionaries 2016 $");

void TestTrayResidence::init()
{
    m_desktop = std::make_unique<PrivateDesktop>();
    QVERIFY(m_desktop->start());
    m_session = std::make_unique<e2e::Session>();
}

void TestTrayResidence::cleanup()
{
    if (m_client && m_client->state() != QProcess::NotRunning) {
        m_client->kill();
        m_client->waitForFinished();
    }
    m_client.reset();
    m_session.reset();
    m_desktop.reset();
}

bool TestTrayResidence::startClient()
{
    m_client = std::make_unique<QProcess>();
    m_client->setProcessEnvironment(m_desktop->environment(m_session->environment()));
    m_client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_client->start(e2e::clientBinary(), {});
    if (!m_client->waitForStarted()) {
        qWarning("The program did not start: %s", qPrintable(m_client->errorString()));
        return false;
    }
    // The main window is the one the window manager made active: of the program's windows with
    // its caption, the first one listed need not be it.
    const qint64 pid = m_client->processId();
    QString active;
    QStringList captioned;
    const bool shown = QTest::qWaitFor(
        [&] {
            active = m_desktop->activeWindow();
            captioned = m_desktop
                            ->tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                    QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                    kMainCaption})
                            .split(u'\n', Qt::SkipEmptyParts);
            return !active.isEmpty() && captioned.contains(active);
        },
        30000);
    if (!shown) {
        qWarning("The main window was not shown active: the active window is %s; the program's "
                 "windows with its caption: %s",
                 qPrintable(m_desktop->describe(active)), qPrintable(captioned.join(u' ')));
        return false;
    }
    m_mainWindow = active;
    return true;
}

QString TestTrayResidence::iconWindow() const
{
    for (const QString& window : m_desktop->visibleWindows(m_client->processId())) {
        const QSize size = m_desktop->size(window);
        if (window != m_mainWindow && size.isValid() && size.width() <= 64 && size.height() <= 64) {
            return window;
        }
    }
    return {};
}

void TestTrayResidence::clickIcon(const QString& button)
{
    QString icon;
    QTRY_VERIFY_WITH_TIMEOUT(!(icon = iconWindow()).isEmpty(), 15000);
    // Near the corner away from the balloon tip, which points at the icon from above.
    const QSize size = m_desktop->size(icon);
    m_desktop->tool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), icon,
                     QString::number(size.width() * 3 / 4), QString::number(size.height() - 2),
                     QStringLiteral("click"), button});
}

void TestTrayResidence::closeRestsInTrayAndIconBringsBack_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::newRow("Alt+F4") << QStringList{QStringLiteral("key"), QStringLiteral("alt+F4")};
    QTest::newRow("minimise") << QStringList{QStringLiteral("windowminimize")};
}

void TestTrayResidence::closeRestsInTrayAndIconBringsBack()
{
    QFETCH(QStringList, command);
    QVERIFY(startClient());
    QTRY_VERIFY_WITH_TIMEOUT(!iconWindow().isEmpty(), 15000);
    if (command.first() == QStringLiteral("windowminimize")) {
        command.append(m_mainWindow);
    }
    m_desktop->tool(QStringLiteral("xdotool"), command);
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(m_mainWindow), 10000);
    QCOMPARE(m_client->state(), QProcess::Running);
    // The window manager may still be unmapping the window: the search of the client's windows
    // can miss one of them for a moment.
    QTRY_VERIFY_WITH_TIMEOUT(!iconWindow().isEmpty(), 10000);

    clickIcon(QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->isViewable(m_mainWindow), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->activeWindow(), m_mainWindow, 10000);
    QCOMPARE(m_client->state(), QProcess::Running);
}

void TestTrayResidence::trayExitEndsTheProgram()
{
    QVERIFY(startClient());
    // Also while the window rests in the notification area.
    m_desktop->tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(m_mainWindow), 10000);

    // The menu: a window of the program that was not there before the right click and is not the
    // balloon tip, which may come up at any moment since the window went.
    const QStringList before = m_desktop->visibleWindows(m_client->processId());
    clickIcon(QStringLiteral("3"));
    QString menu;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const QString& window : m_desktop->visibleWindows(m_client->processId())) {
                if (!before.contains(window) && window != m_mainWindow &&
                    !m_desktop->describe(window).contains(QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP"))) {
                    menu = window;
                    return true;
                }
            }
            return false;
        }(),
        10000);
    const QSize size = m_desktop->size(menu);
    m_desktop->tool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), menu,
                     QString::number(size.width() / 2), QString::number(size.height() / 2),
                     QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(m_client->waitForFinished(15000));
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
}

void TestTrayResidence::iconComesBackWithItsHost()
{
    QVERIFY(startClient());
    m_desktop->tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(m_mainWindow), 10000);

    // With the notification area gone the window would be out of reach: it comes back.
    m_desktop->stopTrayHost();
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->isViewable(m_mainWindow), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(iconWindow().isEmpty(), 10000);

    QVERIFY(m_desktop->startTrayHost());
    QTRY_VERIFY_WITH_TIMEOUT(!iconWindow().isEmpty(), 15000);
    m_desktop->tool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_mainWindow});
    m_desktop->tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QTRY_VERIFY_WITH_TIMEOUT(!m_desktop->isViewable(m_mainWindow), 10000);
    clickIcon(QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop->isViewable(m_mainWindow), 10000);
}

void TestTrayResidence::withoutTrayHostCloseEnds()
{
    m_desktop->stopTrayHost();
    QVERIFY(startClient());
    m_desktop->tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")});
    QVERIFY(m_client->waitForFinished(15000));
    QCOMPARE(m_client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_client->exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestTrayResidence)
#include "tst_tray_residence.moc"
