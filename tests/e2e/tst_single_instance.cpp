// Two starts race for the session: the second is refused with its message and ends with code 0,
// the first goes on untouched; after the first is killed, the next start runs.
#include "E2eSupport.h"

#include <QTest>

#include <csignal>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartIsRefused();
    void startAfterKillRuns();

private:
    void startClient(QProcess& process);
    e2e::Session m_session;
};

static const QString kMainCaption = QStringLiteral("^Dorvanik Dictionaries 2016 $");

void TestSingleInstance::startClient(QProcess& process)
{
    process.setProcessEnvironment(m_session.environment(e2e::unusedServiceBase()));
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(e2e::clientBinary(), {});
    QVERIFY(process.waitForStarted());
}

void TestSingleInstance::secondStartIsRefused()
{
    QProcess first;
    startClient(first);
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowsNamed(kMainCaption, first.processId()).isEmpty(), 20000);

    QProcess second;
    startClient(second);
    // The refused start's box carries the program's name, not the application title.
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowsNamed(QStringLiteral("^Dorvanik$"), second.processId()).isEmpty(),
                             20000);
    QVERIFY(e2e::windowsNamed(kMainCaption, second.processId()).isEmpty());
    const QString box = e2e::windowsNamed(QStringLiteral("^Dorvanik$"), second.processId()).first();
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), box});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The first instance is neither ended nor disturbed.
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(e2e::windowsNamed(kMainCaption, first.processId()).size(), 1);
    first.kill();
    first.waitForFinished();
}

void TestSingleInstance::startAfterKillRuns()
{
    QProcess first;
    startClient(first);
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowsNamed(kMainCaption, first.processId()).isEmpty(), 20000);
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(10000));

    QProcess next;
    startClient(next);
    QTRY_VERIFY_WITH_TIMEOUT(!e2e::windowsNamed(kMainCaption, next.processId()).isEmpty(), 20000);
    QVERIFY(e2e::windowsNamed(QStringLiteral("^Dorvanik$"), next.processId()).isEmpty());
    next.kill();
    next.waitForFinished();
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
