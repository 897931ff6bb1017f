// The platform layer's own promises: the general error report and the failed results it shows, the
// session's instance lock, and the browser engine's start.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "core/Result.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/web/BrowserView.h"

#include <QProcess>
#include <QTimer>
#include <QWebEnginePage>

using namespace dorvanik::platform;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_messages = {};
        m_messages.install();
    }
    void cleanup() { setMessageHook({}); }

    void errorReportText_data();
    void errorReportText();
    void failedResultIsReported();
    void errorInViewEventIsReported();
    void instanceLockIsExclusive();
    void engineSettingsStayOutOfChildren();

private:
    guitest::MessageLog m_messages;
};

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
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatform::errorReportText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(dorvanik::platform::errorReportText(text), shown);
}

void TestPlatform::failedResultIsReported()
{
    // A success shows nothing.
    QVERIFY(!reportIfFailed(dorvanik::Result<void>()));
    QVERIFY(m_messages.shown.isEmpty());

    QVERIFY(reportIfFailed(dorvanik::Result<int>(
        dorvanik::Error{QStringLiteral("Cannot create file \"/x\". Not a directory")})));
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().kind, MessageKind::Error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("Dorvanik Dictionaries 2016"));
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Cannot create file \"/x\". Not a directory."));

    // From inside the browser engine the report waits for the next turn of the event loop.
    showErrorReportLater(QStringLiteral("List index out of bounds (0)"));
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
    connect(&view, &BrowserView::loadFinished, this, [] {
        reportIfFailed(dorvanik::Result<void>(dorvanik::Error{QStringLiteral("Finishing failed")}));
    });
    QVERIFY(guitest::loadAndWait(&view, server.base() + QStringLiteral("/page")));
    QTRY_VERIFY(m_messages.texts().contains(QStringLiteral("Finishing failed.")));
    QVERIFY(progressReports > 0);
    QVERIFY(guitest::loadAndWait(&view, server.base() + QStringLiteral("/again")));
    QTRY_COMPARE(m_messages.texts().count(QStringLiteral("Finishing failed.")), 2);
}

void TestPlatform::instanceLockIsExclusive()
{
    guitest::PrivateHome home;
    const QString name = QStringLiteral("tst_platform_lock");
    auto first = InstanceLock::tryAcquire(name);
    QVERIFY(first);
    QVERIFY(!InstanceLock::tryAcquire(name));
    QVERIFY(InstanceLock::runtimeFolder().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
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
    QVERIFY(one.enginePage()->renderProcessPid() > 0);
    QCOMPARE(two.enginePage()->renderProcessPid(), one.enginePage()->renderProcessPid());

    QProcess child;
    child.start(QStringLiteral("/usr/bin/env"), {});
    QVERIFY(child.waitForFinished(10000));
    const QByteArray environment = child.readAllStandardOutput();
    QVERIFY2(!environment.contains("renderer-process-limit"), environment.constData());
    QVERIFY2(!environment.contains("unsandboxed-zygote"), environment.constData());
    QVERIFY2(!environment.contains("QT_XCB_GL_INTEGRATION=none"), environment.constData());
}

DORVANIK_GUI_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
