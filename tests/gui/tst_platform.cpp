// The platform layer's own promises: the general error report, the one dispatcher that turns an
// escaped error into it, and the session's instance lock.
#include "GuiTest.h"

#include "platform/InstanceLock.h"
#include "platform/UserError.h"

#include <QTimer>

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
    void escapedErrorIsReportedAndProgramGoesOn();
    void instanceLockIsExclusive();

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

void TestPlatform::escapedErrorIsReportedAndProgramGoesOn()
{
    bool laterHandlerRan = false;
    QTimer::singleShot(0,
                       [] { throw UserError(QStringLiteral("Cannot create file \"/x\". Not a directory")); });
    QTimer::singleShot(10, [&] { laterHandlerRan = true; });
    QTRY_VERIFY(laterHandlerRan);
    QCOMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().kind, MessageKind::Error);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("Dorvanik Dictionaries 2016"));
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("Cannot create file \"/x\". Not a directory."));

    // From inside the browser engine the report waits for the next turn of the event loop.
    runEngineHandler([] { throw UserError(QStringLiteral("List index out of bounds (0)")); });
    QCOMPARE(m_messages.shown.size(), 1);
    QTRY_COMPARE(m_messages.shown.size(), 2);
    QCOMPARE(m_messages.shown.last().text, QStringLiteral("List index out of bounds (0)"));
}

void TestPlatform::instanceLockIsExclusive()
{
    const QString name = QStringLiteral("tst_platform_lock");
    auto first = InstanceLock::tryAcquire(name);
    QVERIFY(first);
    QVERIFY(!InstanceLock::tryAcquire(name));
    QVERIFY(InstanceLock::runtimeFolder().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

DORVANIK_GUI_TEST_MAIN(TestPlatform)
#include "tst_platform.moc"
