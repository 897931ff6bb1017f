// The platform layer's own promises: the general error report and the failed results it shows, the
// session's instance lock, the browser engine's start, and the window system chosen per platform.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "core/Result.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/LocalService.h"
#include "platform/WindowSystem.h"
#include "platform/web/BrowserView.h"

#include <QDir>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <sys/stat.h>
#include <unistd.h>

using namespace dorvanik::platform;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Runs before each data row as well, so the counts below start from zero.
        m_messages = {};
        m_messages.install();
    }
    void cleanup() { setMessageHook({}); }

    void errorReportText_data();
    void errorReportText();
    void failedResultIsReported();
    void errorInViewEventIsReported();
    void instanceLockIsExclusive();
    void instanceLockWithoutRuntimeFolder_data();
    void instanceLockWithoutRuntimeFolder();
    void engineSettingsStayOutOfChildren();
    void startedServiceListensOnlyWhenItSaysSo_data();
    void startedServiceListensOnlyWhenItSaysSo();
    void headerIsAnsweredOnceWhileABoxIsOpen();
    void windowSystemOfEachPlatform_data();
    void windowSystemOfEachPlatform();

private:
    guitest::MessageLog m_messages;
};

// The rows pin down one comparison: a full stop is added when the last character's code is above
// that of the full stop, 0x2E. A "t" (0x74) and the slash (0x2F, the very next code) get one; the
// full stop itself, ")" (0x29) and "!" (0x21) do not.
void TestPlatform::errorReportText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter gets a full stop")
        << QStringLiteral("Cannot open file") << QStringLiteral("Cannot open file.");
    QTest::newRow("full stop stays single") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("closing parenthesis sorts below")
        << QStringLiteral("List index out of bounds (1)") << QStringLiteral("List index out of bounds (1)");
    QTest::newRow("slash sorts above") << QStringLiteral("in /tmp/") << QStringLiteral("in /tmp/.");
    QTest::newRow("exclamation sorts below") << QStringLiteral("Stop!") << QStringLiteral("Stop!");
    // There is no last character to compare, and no lone full stop may come out.
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatform::errorReportText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The full name is needed: inside this class the short one finds the test slot, which takes no
    // arguments.
    QCOMPARE(dorvanik::platform::errorReportText(text), shown);
}

void TestPlatform::failedResultIsReported()
{
    // A success shows nothing.
    QVERIFY(!reportIfFailed(dorvanik::Result<void>()));
    QVERIFY(m_messages.shown.isEmpty());

    // A result with a value type is reported just as the void one is, and the return value tells
    // the caller that it failed.
    QVERIFY(reportIfFailed(dorvanik::Result<int>(
        dorvanik::Error{QStringLiteral("Cannot create file \"/x\". Not a directory")})));
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().kind, MessageKind::Error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("Dorvanik Dictionaries 2016"));
    // The report went through the full stop rule: "directory" became "directory." on the way.
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Cannot create file \"/x\". Not a directory."));

    // From inside the browser engine the report waits for the next turn of the event loop.
    showErrorReportLater(QStringLiteral("List index out of bounds (0)"));
    // Still one message straight after the call proves the delay; the next line runs the event
    // loop, which lets the second one in.
    QCOMPARE(m_messages.shown.size(), 1);
    QTRY_COMPARE(m_messages.shown.size(), 2);
    QCOMPARE(m_messages.shown.last().kind, MessageKind::Error);
    QCOMPARE(m_messages.shown.last().text, QStringLiteral("List index out of bounds (0)"));
}

// A view's events reach their slots as signals; a slot that reports an error from inside one (a
// modal box, answered here by the seam) leaves the view working.
void TestPlatform::errorInViewEventIsReported()
{
    guitest::PrivateHome home;
    FixtureServer server;
    server.setRoute([](const QByteArray&) { return FixtureServer::page("<html><body>Page</body></html>"); });
    BrowserView view(BrowserViewSettings{}, nullptr);
    int progressReports = 0;
    connect(&view, &BrowserView::loadProgress, this, [&](int, int maximum) {
        QCOMPARE(maximum, 100);
        ++progressReports;
    });
    // The report is made while the view is still delivering its signal, which is the situation
    // under test.
    connect(&view, &BrowserView::loadFinished, this, [] {
        reportIfFailed(dorvanik::Result<void>(dorvanik::Error{QStringLiteral("Finishing failed")}));
    });
    QVERIFY(guitest::loadAndWait(&view, server.base() + QStringLiteral("/page")));
    QTRY_VERIFY(m_messages.texts().contains(QStringLiteral("Finishing failed.")));
    QVERIFY(progressReports > 0);
    // The second load is the proof that the view survived the first report. A count of two then
    // means one report for each load.
    QVERIFY(guitest::loadAndWait(&view, server.base() + QStringLiteral("/again")));
    QTRY_COMPARE(m_messages.texts().count(QStringLiteral("Finishing failed.")), 2);
}

void TestPlatform::instanceLockIsExclusive()
{
    guitest::PrivateHome home;
    const QString name = QStringLiteral("tst_platform_lock");
    // The result is kept in a variable because the lock has to be alive while the second attempt
    // is made.
    const auto first = InstanceLock::tryAcquire(name);
    QVERIFY(first.lock);
    QCOMPARE(first.error, QString());
    const auto second = InstanceLock::tryAcquire(name);
    QVERIFY(!second.lock);
    // No lock and no error together mean that another instance holds it; a failure to make the
    // lock would carry a text.
    QCOMPARE(second.error, QString());
    QVERIFY(InstanceLock::runtimeFolder().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

void TestPlatform::instanceLockWithoutRuntimeFolder_data()
{
    QTest::addColumn<QString>("cacheHome"); // "<dir>" stands for the test's temporary folder
    QTest::addColumn<QString>("folder");    // where the lock is kept
    QTest::addColumn<QString>("prepare");   // what stands there before the start
    QTest::addColumn<QString>("refusal");   // empty: the lock is taken there

    const QString cache = QStringLiteral("<dir>/cache");
    const QString ours = QStringLiteral("<dir>/cache/dorvanik");
    QTest::newRow("cache folder made private") << cache << ours << QString() << QString();
    QTest::newRow("no cache home: ~/.cache")
        << QString() << QStringLiteral("<dir>/home/.cache/dorvanik") << QString() << QString();
    // The XDG base directory rules call for absolute paths, so a relative value counts as none.
    QTest::newRow("relative cache home: ~/.cache")
        << QStringLiteral("cache") << QStringLiteral("<dir>/home/.cache/dorvanik") << QString() << QString();
    // Reading by others is accepted, writing is not: 0755 has no write bit for group or others,
    // 0770 has the group's, and 1777 has both, which its sticky bit does not excuse.
    QTest::newRow("own folder, readable by others")
        << cache << ours << QStringLiteral("folder 0755") << QString();
    QTest::newRow("folder writable by the group")
        << cache << ours << QStringLiteral("folder 0770") << QStringLiteral("can be changed by other users");
    QTest::newRow("folder writable by anyone")
        << cache << ours << QStringLiteral("folder 1777") << QStringLiteral("can be changed by other users");
    QTest::newRow("link to a folder")
        << cache << ours << QStringLiteral("link") << QStringLiteral("is a link to another place");
    QTest::newRow("file in its place")
        << cache << ours << QStringLiteral("file") << QStringLiteral("is not a folder");
    QTest::newRow("another user's folder")
        << cache << ours << QStringLiteral("foreign") << QStringLiteral("belongs to another user");
}

// With no session runtime folder the lock is kept in a folder that only this user can change;
// where none is safe, the start says so instead of claiming an instance is running.
void TestPlatform::instanceLockWithoutRuntimeFolder()
{
    QFETCH(QString, cacheHome);
    QFETCH(QString, folder);
    QFETCH(QString, prepare);
    QFETCH(QString, refusal);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    cacheHome.replace(QStringLiteral("<dir>"), dir.path());
    folder.replace(QStringLiteral("<dir>"), dir.path());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // The environment belongs to the whole process and later tests read it too. QVERIFY and QSKIP
    // leave the function early, so the restoring hangs on a scope guard.
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("XDG_CACHE_HOME", savedCache);
        qputenv("HOME", savedHome);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    // A row without a cache home sets the variable to an empty value, which has to count as unset.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    qputenv("HOME", QFile::encodeName(dir.path() + QStringLiteral("/home")));

    const QByteArray path = QFile::encodeName(folder);
    if (prepare.startsWith(QStringLiteral("folder ")) || prepare == QStringLiteral("foreign")) {
        QVERIFY(QDir().mkpath(folder));
        // Skips the seven characters of "folder " and reads the rest as octal: "folder 0755" gives
        // 0755. The foreign folder gets 0700, so that its owner is the only thing to object to.
        const int mode = prepare == QStringLiteral("foreign") ? 0700 : prepare.mid(7).toInt(nullptr, 8);
        // Set explicitly, because the mode that mkpath leaves depends on the umask.
        QCOMPARE(::chmod(path.constData(), static_cast<mode_t>(mode)), 0);
        if (prepare == QStringLiteral("foreign")) {
            if (::getuid() != 0)
                QSKIP("Giving a folder to another user needs root.");
            QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
        }
    } else if (prepare == QStringLiteral("link")) {
        // The link's target is a real folder, so the refusal is about the link and not about a
        // missing place.
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/elsewhere")));
        // Makes the parent only; the link itself has to take the last name in the path.
        QVERIFY(QDir().mkpath(cacheHome));
        QVERIFY(QFile::link(dir.path() + QStringLiteral("/elsewhere"), folder));
    } else if (prepare == QStringLiteral("file")) {
        QVERIFY(QDir().mkpath(cacheHome));
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const QString name = QStringLiteral("tst_platform_lock");
    const auto first = InstanceLock::tryAcquire(name);
    QString error;
    // Asked separately, since the folder query and the lock attempt have to agree on both the
    // place and the error text.
    const QString used = InstanceLock::runtimeFolder(&error);
    if (!refusal.isEmpty()) {
        QVERIFY(!first.lock);
        QVERIFY2(first.error.contains(QLatin1Char('"') + folder + QLatin1Char('"')), qPrintable(first.error));
        QVERIFY2(first.error.contains(refusal), qPrintable(first.error));
        QCOMPARE(used, QString());
        QCOMPARE(error, first.error);
        // A refusal must leave no lock file behind. For the link row this looks through the link,
        // into the other folder.
        QVERIFY(!QFileInfo::exists(folder + QLatin1Char('/') + name));
        return;
    }
    QVERIFY2(first.lock, qPrintable(first.error));
    QCOMPARE(used, folder);
    QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + name));
    struct stat info
    {
    };
    // lstat does not follow links, so the mode read is that of the folder itself.
    QCOMPARE(::lstat(path.constData(), &info), 0);
    // Only a folder that the lock made itself must be exactly 0700; one prepared by the row is not
    // held to that. The mask drops the file type bits: 040700 becomes 0700.
    if (prepare.isEmpty())
        QCOMPARE(info.st_mode & 07777, 0700u);
    // A second start finds the instance running, in the same place.
    const auto second = InstanceLock::tryAcquire(name);
    QVERIFY(!second.lock);
    QCOMPARE(second.error, QString());
}

// The engine's settings reach the engine (all views share one renderer) but not the programs
// started from here, such as the user's browser.
void TestPlatform::engineSettingsStayOutOfChildren()
{
    FixtureServer first;
    FixtureServer second;
    first.setRoute([](const QByteArray&) { return FixtureServer::page("<html><body>First</body></html>"); });
    second.setRoute(
        [](const QByteArray&) { return FixtureServer::page("<html><body>Second</body></html>"); });
    BrowserView one(BrowserViewSettings{}, nullptr);
    BrowserView two(BrowserViewSettings{}, nullptr);
    QVERIFY(guitest::loadAndWait(&one, first.base() + QStringLiteral("/")));
    QVERIFY(guitest::loadAndWait(&two, QStringLiteral("http://localhost:") +
                                           QString::number(QUrl(second.base()).port()) +
                                           QStringLiteral("/")));
    QVERIFY(one.rendererProcessId() > 0);
    QCOMPARE(two.rendererProcessId(), one.rendererProcessId());

    QProcess child;
    child.start(QStringLiteral("/usr/bin/env"), {});
    QVERIFY(child.waitForFinished(10000));
    const QByteArray environment = child.readAllStandardOutput();
    QVERIFY2(!environment.contains("renderer-process-limit"), environment.constData());
    QVERIFY2(!environment.contains("unsandboxed-zygote"), environment.constData());
    QVERIFY2(!environment.contains("QT_XCB_GL_INTEGRATION=none"), environment.constData());
}

void TestPlatform::startedServiceListensOnlyWhenItSaysSo_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("listening");
    QTest::newRow("its line") << QStringLiteral(
                                     "dorvanik-service: listening on http://127.0.0.1:8428 with db")
                              << true;
    // The line counts wherever it comes in the output, not only as the first.
    QTest::newRow("after another line")
        << QStringLiteral("dorvanik-service: dictionary a.ifo skipped: no words\n"
                          "dorvanik-service: listening on http://127.0.0.1:8428 with db")
        << true;
    // A file of the user's may carry the words in its name.
    QTest::newRow("the words inside a line")
        << QStringLiteral("dorvanik-service: dictionary /home/u/listening on air.ifo skipped: no words")
        << false;
}

// The shell gets the row's text as its first argument, so no quoting is needed inside the script,
// and printf writes it to standard error. exec then puts sleep in the shell's own process, which
// stays far longer than the 1500 milliseconds allowed.
void TestPlatform::startedServiceListensOnlyWhenItSaysSo()
{
    QFETCH(QString, said);
    QFETCH(bool, listening);
    // Nothing here opens a port, so the verdict can come only from what the child says.
    dorvanik::platform::LocalService service(QStringLiteral("127.0.0.1"), 9);
    QString why;
    // A program that says its lines and then stays, as a slow service would.
    const auto started =
        service.start({QStringLiteral("/bin/sh")},
                      {QStringLiteral("-c"), QStringLiteral("printf '%b\\n' \"$1\" >&2; exec sleep 60"),
                       QStringLiteral("sh"), said},
                      std::chrono::milliseconds(1500), &why);
    // Without a proper line the wait runs out while the child still lives, which makes it
    // StillStarting.
    QCOMPARE(started, listening ? dorvanik::platform::LocalService::Started::Listening
                                : dorvanik::platform::LocalService::Started::StillStarting);
}

// The slot that hears the answer may open a message box, whose event loop runs past the ask's
// deadline: the answer still comes once, and nothing touches the finished socket.
void TestPlatform::headerIsAnsweredOnceWhileABoxIsOpen()
{
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    connect(&other, &QTcpServer::newConnection, &other, [&other] {
        while (QTcpSocket* socket = other.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\nServer: another-web-server\r\n\r\n");
            });
        }
    });
    LocalService service(QStringLiteral("127.0.0.1"), other.serverPort());
    QList<QByteArray> answers;
    bool boxClosed = false;
    connect(&service, &LocalService::answered, this, [&](const QByteArray& header) {
        answers << header;
        QEventLoop box;
        QTimer::singleShot(600, &box, &QEventLoop::quit);
        box.exec();
        boxClosed = true;
    });
    service.askHeader(QByteArrayLiteral("/"), std::chrono::milliseconds(200));
    // The box stays open three times the deadline: a second answer would come while it is open.
    QTRY_VERIFY(boxClosed);
    QCOMPARE(answers.size(), 1);
    QVERIFY(answers.first().contains("another-web-server"));
}

void TestPlatform::windowSystemOfEachPlatform_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("offTaskbar");

    QTest::newRow("X server") << QStringLiteral("xcb") << true;
    // Another platform's window system asks nothing of this X server.
    QTest::newRow("Wayland") << QStringLiteral("wayland") << false;
    QTest::newRow("offscreen") << QStringLiteral("offscreen") << false;
}

// Each platform gets its own window system; the test runs on an X server, where only the X11 one
// leaves a mark on the window.
void TestPlatform::windowSystemOfEachPlatform()
{
    QFETCH(QString, platform);
    QFETCH(bool, offTaskbar);
    QObject owner;
    WindowSystem* system = WindowSystem::create(platform, &owner);
    QVERIFY(system);
    QMainWindow window;
    window.resize(200, 100);
    // A plain X server (not a Wayland compositor's) has the popup managed as any window.
    QVERIFY(!system->prepareFloatingWindow(window));
    QVERIFY(!window.testAttribute(Qt::WA_TranslucentBackground));
    window.winId();
    system->keepOffTaskbar(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_STATE")});
    QVERIFY(xprop.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(xprop.readAllStandardOutput()).contains(u"_NET_WM_STATE_SKIP_TASKBAR"),
             offTaskbar);
    QVERIFY(system->watchTrayHost(&owner));
}

DORVANIK_GUI_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
