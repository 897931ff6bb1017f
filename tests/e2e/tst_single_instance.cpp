// Starts race for the session: of two starts at the same instant exactly one runs; the other is
// refused with its message and ends with code 0, leaving the first untouched; after the running
// instance is killed, the next start runs.
#include "E2eSupport.h"

#include <QTest>

#include <csignal>
#include <memory>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartIsRefused();
    void startsAtTheSameInstant();
    void startAfterKillRuns();

private:
    void startClient(QProcess& process);
    e2e::Session m_session;
};

static const QString kMainCaption = QStringLiteral("^Dorvanik Dictionaries 2016 $");
// The refused start's box carries the program's name, not the application title.
static const QString kRefusedCaption = QStringLiteral("^Dorvanik$");

void TestSingleInstance::startClient(QProcess& process)
{
    process.setProcessEnvironment(m_session.environment());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(e2e::clientBinary(), {});
    QVERIFY(process.waitForStarted());
}

static void end(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
}

void TestSingleInstance::secondStartIsRefused()
{
    QProcess first;
    startClient(first);
    QStringList mainWindows;
    QTRY_VERIFY_WITH_TIMEOUT(!(mainWindows = e2e::windowsNamed(kMainCaption, first.processId())).isEmpty(),
                             20000);
    QCOMPARE(mainWindows.size(), 1);

    QProcess second;
    startClient(second);
    QStringList boxes;
    QTRY_VERIFY_WITH_TIMEOUT(!(boxes = e2e::windowsNamed(kRefusedCaption, second.processId())).isEmpty(),
                             20000);
    QVERIFY(e2e::windowsNamed(kMainCaption, second.processId()).isEmpty());
    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), boxes.first()});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);

    // The first instance is neither ended nor disturbed: its own window, asked of itself.
    QCOMPARE(first.state(), QProcess::Running);
    QVERIFY(e2e::isViewable(mainWindows.first()));
    end(first);
}

void TestSingleInstance::startsAtTheSameInstant()
{
    // DORVANIK_LONG_TESTS=1 runs the long variant.
    const int rounds = qEnvironmentVariableIntValue("DORVANIK_LONG_TESTS") ? 100 : 20;
    for (int round = 0; round < rounds; ++round) {
        e2e::Session session;
        QProcess a;
        QProcess b;
        for (QProcess* p : {&a, &b}) {
            p->setProcessEnvironment(session.environment());
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        a.start(e2e::clientBinary(), {});
        b.start(e2e::clientBinary(), {});
        QVERIFY(a.waitForStarted() && b.waitForStarted());

        // One shows the main window, the other the refusal; neither shows both.
        auto shows = [](QProcess& p, const QString& caption) {
            return !e2e::windowsNamed(caption, p.processId()).isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT((shows(a, kMainCaption) && shows(b, kRefusedCaption)) ||
                                     (shows(b, kMainCaption) && shows(a, kRefusedCaption)),
                                 30000);
        QVERIFY2(!(shows(a, kMainCaption) && shows(b, kMainCaption)), qPrintable(QString::number(round)));
        end(a);
        end(b);
    }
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
    QVERIFY(e2e::windowsNamed(kRefusedCaption, next.processId()).isEmpty());
    end(next);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
