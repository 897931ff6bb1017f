// The zoom steps of the results views and the preferences file that keeps them.
#include "core/Preferences.h"
#include "core/ZoomLevels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dorvanik;

// Makes the enum usable as a test data column. It has to stand outside any namespace and before
// addColumn<ZoomChange> needs it.
Q_DECLARE_METATYPE(dorvanik::ZoomChange)

class TestZoomLevels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void changedLevel_data();
    void changedLevel();
    void parse_data();
    void parse();
    void storedPerView();
    void unreadableFileMeansDefaults();
    void unwritableFolderIsAnError();

private:
    // Replaced by init() for each test function and data row; the old folder is deleted from disk
    // along with its object.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestZoomLevels::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // Must be set before any call that looks up the preferences, so that the tests never touch the
    // user's own file. The config folder itself is not created here, so storing has to make it. A
    // path remembered from an earlier test would point into a deleted folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home->path() + QStringLiteral("/config")));
}

void TestZoomLevels::changedLevel_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<ZoomChange>("change");
    QTest::addColumn<int>("expected");

    QTest::newRow("in from 100") << 100 << ZoomChange::In << 110;
    QTest::newRow("out from 100") << 100 << ZoomChange::Out << 90;
    // The steps are uneven, so a level comes from a table and not from adding a fixed amount: 50
    // goes to 67, while 100 goes to 110.
    QTest::newRow("in from 50") << 50 << ZoomChange::In << 67;
    QTest::newRow("out from 67") << 67 << ZoomChange::Out << 50;
    QTest::newRow("in at the largest stays") << 300 << ZoomChange::In << 300;
    QTest::newRow("out at the smallest stays") << 50 << ZoomChange::Out << 50;
    // From a value that is no level, the change goes to the nearest level in its direction: 105
    // gives 110 going in and 100 going out.
    QTest::newRow("in between two levels") << 105 << ZoomChange::In << 110;
    QTest::newRow("out between two levels") << 105 << ZoomChange::Out << 100;
    // Outside the table the nearest end is the next level, so 10 going in gives 50 and not 100.
    QTest::newRow("in below the table") << 10 << ZoomChange::In << 50;
    QTest::newRow("out above the table") << 500 << ZoomChange::Out << 300;
    QTest::newRow("reset") << 250 << ZoomChange::Reset << 100;
}

void TestZoomLevels::changedLevel()
{
    QFETCH(int, current);
    QFETCH(ZoomChange, change);
    QFETCH(int, expected);
    QCOMPARE(changedZoomLevel(current, change), expected);
}

void TestZoomLevels::parse_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");

    QTest::newRow("a level") << QStringLiteral("125") << 125;
    QTest::newRow("the smallest") << QStringLiteral("50") << 50;
    QTest::newRow("the largest") << QStringLiteral("300") << 300;
    QTest::newRow("missing") << QString() << 100;
    // 105 lies between the smallest and largest level, but only exact levels count; it becomes 100
    // and is not rounded.
    QTest::newRow("not a level") << QStringLiteral("105") << 100;
    QTest::newRow("too large") << QStringLiteral("1000") << 100;
    QTest::newRow("zero") << QStringLiteral("0") << 100;
    QTest::newRow("negative") << QStringLiteral("-50") << 100;
    // The text must be written just as a level is: "0125" would convert to 125 and is still
    // refused, as is a blank in front.
    QTest::newRow("leading zero") << QStringLiteral("0125") << 100;
    QTest::newRow("blank around") << QStringLiteral(" 125") << 100;
    QTest::newRow("a fraction") << QStringLiteral("1.25") << 100;
    QTest::newRow("words") << QStringLiteral("large") << 100;
    // These digits spell 125, but only the ASCII form is accepted.
    QTest::newRow("Eastern Arabic digits") << QStringLiteral("\u0661\u0662\u0665") << 100;
}

void TestZoomLevels::parse()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    QCOMPARE(parseZoomLevel(stored), expected);
}

void TestZoomLevels::storedPerView()
{
    QCOMPARE(storedZoomLevel(ResultsView::Main), 100);
    QVERIFY(storeZoomLevel(ResultsView::Main, 150).ok());
    QVERIFY(storeZoomLevel(ResultsView::Popup, 67).ok());
    // Main was stored first, so this also shows that storing the popup's level keeps the other
    // entry.
    QCOMPARE(storedZoomLevel(ResultsView::Main), 150);
    QCOMPARE(storedZoomLevel(ResultsView::Popup), 67);

    const QString path = m_home->path() + QStringLiteral("/config/dorvanik/dorvanik.conf");
    QCOMPARE(preferencesPath(), path);
    // Qt gives owner, current user, group and others one hex digit each. The mask covers all four,
    // so group and others must have no rights; the user flags repeat the owner's because the test
    // owns the file.
    QCOMPARE(QFile::permissions(path) & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // This mask looks at group and others only; the owner's rights on the folder are not compared.
    QCOMPARE(QFile::permissions(QFileInfo(path).path()) & 0x0077, QFileDevice::Permissions());

    // A value written by hand that is no level is 100 %, the other view's stays.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[zoom]\nmain=105\npopup=175\n");
    // Closing writes out the buffered text before storedZoomLevel opens the file for itself.
    file.close();
    QCOMPARE(storedZoomLevel(ResultsView::Main), 100);
    QCOMPARE(storedZoomLevel(ResultsView::Popup), 175);
}

void TestZoomLevels::unreadableFileMeansDefaults()
{
    const QString path = preferencesPath();
    QVERIFY(QDir().mkpath(path)); // a folder where the file should be
    QCOMPARE(storedZoomLevel(ResultsView::Main), 100);
    // Reading falls back to 100 quietly, but storing must report the failure, or the user's choice
    // would be lost unnoticed.
    QVERIFY(!storeZoomLevel(ResultsView::Main, 125).ok());
}

void TestZoomLevels::unwritableFolderIsAnError()
{
    // A file where the folder should be: nothing can be made below it, whoever runs the test.
    QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/config")));
    QFile blocker(m_home->path() + QStringLiteral("/config/dorvanik"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto stored = storeZoomLevel(ResultsView::Popup, 125);
    QVERIFY(!stored.ok());
    // Only the start of the message and the path are fixed; the reason after them may vary.
    QVERIFY2(stored.error().message.startsWith(QStringLiteral("Cannot write file \"") + preferencesPath()),
             qPrintable(stored.error().message));
    // The refused 125 must not linger: reading meets the same blocked path and gives the default.
    QCOMPARE(storedZoomLevel(ResultsView::Popup), 100);
}

QTEST_GUILESS_MAIN(TestZoomLevels)
#include "tst_zoom_levels.moc"
