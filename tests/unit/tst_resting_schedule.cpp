// When the program lets its pages go: hidden in the notification area with no popup showing, for
// the whole wait; and the wait as the environment sets it.
#include "core/RestingSchedule.h"

#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

using namespace dorvanik;
using namespace std::chrono_literals;

class TestRestingSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schedule_data();
    void schedule();
    void neverRests();
    void waitFromEnvironment_data();
    void waitFromEnvironment();
};

void TestRestingSchedule::schedule_data()
{
    // Steps: M / m the main window shown / hidden, P / p the popup shown / hidden, "." the event
    // loop runs (a wait of 0 ends there).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("rests");
    QTest::addColumn<bool>("waitingAtEnd");

    QTest::newRow("shown: no wait") << "." << 0 << false;
    QTest::newRow("hidden to the tray: rests once") << "m.." << 1 << false;
    QTest::newRow("shown again before the wait ends") << "mM." << 0 << false;
    QTest::newRow("a popup before the wait ends") << "mP." << 0 << false;
    QTest::newRow("a popup while hidden, gone again") << "mPp." << 1 << false;
    QTest::newRow("a popup after resting wakes; its end rests again") << "m.Pp." << 2 << false;
    QTest::newRow("the main window back after resting, hidden again") << "m.Mm." << 2 << false;
    QTest::newRow("popup gone while the main window shows") << "Pp." << 0 << false;
    QTest::newRow("hidden twice is one wait") << "mm." << 1 << false;
    QTest::newRow("waiting until the loop runs") << "m" << 0 << true;
}

void TestRestingSchedule::schedule()
{
    QFETCH(QString, steps);
    QFETCH(int, rests);
    QFETCH(bool, waitingAtEnd);

    RestingSchedule schedule(0ms);
    QSignalSpy restNow(&schedule, &RestingSchedule::restNow);
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case u'M':
        case u'm':
            schedule.setMainWindowShown(step == u'M');
            break;
        case u'P':
        case u'p':
            schedule.setPopupShown(step == u'P');
            break;
        default:
            QCoreApplication::processEvents();
            break;
        }
    }
    QCOMPARE(restNow.size(), rests);
    QCOMPARE(schedule.waiting(), waitingAtEnd);
}

void TestRestingSchedule::neverRests()
{
    RestingSchedule schedule(std::nullopt);
    schedule.setMainWindowShown(false);
    QVERIFY(!schedule.waiting());
}

void TestRestingSchedule::waitFromEnvironment_data()
{
    QTest::addColumn<QString>("value");     // "-" leaves the variable unset
    QTest::addColumn<qint64>("expectedMs"); // -1: never
    QTest::addColumn<bool>("warned");

    QTest::newRow("unset") << "-" << qint64(30'000) << false;
    QTest::newRow("empty") << "" << qint64(30'000) << false;
    QTest::newRow("seconds") << "5" << qint64(5'000) << false;
    QTest::newRow("at once") << "0" << qint64(0) << false;
    QTest::newRow("spaces around") << " 12 " << qint64(12'000) << false;
    QTest::newRow("a day") << "86400" << qint64(86'400'000) << false;
    QTest::newRow("never") << "never" << qint64(-1) << false;
    QTest::newRow("more than a day") << "86401" << qint64(30'000) << true;
    QTest::newRow("negative") << "-5" << qint64(30'000) << true;
    QTest::newRow("a fraction") << "1.5" << qint64(30'000) << true;
    QTest::newRow("a word") << "soon" << qint64(30'000) << true;
}

void TestRestingSchedule::waitFromEnvironment()
{
    QFETCH(QString, value);
    QFETCH(qint64, expectedMs);
    QFETCH(bool, warned);

    QProcessEnvironment environment;
    if (value != QLatin1String("-")) {
        environment.insert(QStringLiteral("DORVANIK_REST_AFTER_SECONDS"), value);
    }
    QStringList warnings;
    const auto wait = restAfter(environment, &warnings);
    QCOMPARE(wait ? qint64(wait->count()) : qint64(-1), expectedMs);
    QCOMPARE(!warnings.isEmpty(), warned);
    if (warned) {
        QVERIFY(warnings.first().contains(QLatin1String("DORVANIK_REST_AFTER_SECONDS")));
    }
}

QTEST_GUILESS_MAIN(TestRestingSchedule)
#include "tst_resting_schedule.moc"
