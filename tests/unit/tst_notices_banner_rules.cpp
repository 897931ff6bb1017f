// The notices banner's rules: which addresses it refuses, and the placeholder banner it shows then.
#include "core/BuiltInPages.h"
#include "core/NoticesBanner.h"

#include <QTest>

using namespace dorvanik;

class TestNoticesBannerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refuses_data();
    void refuses();
    void placeholderBanner();
    void noticesPage();
};

void TestNoticesBannerRules::refuses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("refused");

    QTest::newRow("notices page") << noticesPageAddress(QStringLiteral("http://127.0.0.1:8428")) << false;
    QTest::newRow("link from the notices page") << QStringLiteral("https://example.org/news?id=4") << false;
    QTest::newRow("placeholder banner's text") << dorvanik::placeholderBanner() << false;
    QTest::newRow("blank page") << QStringLiteral("about:blank") << false;
    QTest::newRow("browser error page") << QStringLiteral("res://ieframe.dll/dnserror.htm") << true;
    QTest::newRow("upper case in the query")
        << QStringLiteral("http://127.0.0.1:8428/alerts/index.php?next=RES:1") << true;
    QTest::newRow("mixed case mid-path") << QStringLiteral("http://example.org/a/ReS:b") << true;
    QTest::newRow("without the colon") << QStringLiteral("http://example.org/resources/x") << false;
    QTest::newRow("percent-encoded colon") << QStringLiteral("http://example.org/?q=res%3A") << false;
}

void TestNoticesBannerRules::refuses()
{
    QFETCH(QString, address);
    QFETCH(bool, refused);
    QCOMPARE(noticesBannerRefuses(address), refused);
}

void TestNoticesBannerRules::placeholderBanner()
{
    const QString page =
        QStringLiteral("<html><body ondragover=\"window.event.returnValue=false;\" bgcolor=\"tan\">"
                       "<center><h1>Advertisement</h1></center></body></html>");
    QCOMPARE(dorvanik::placeholderBanner(), page);
    QCOMPARE(dorvanik::placeholderBanner().size(), 124);
}

void TestNoticesBannerRules::noticesPage()
{
    QCOMPARE(noticesPageAddress(QStringLiteral("http://site.test:81")),
             QStringLiteral("http://site.test:81/alerts/index.php?version=1&software=PC"));
}

QTEST_GUILESS_MAIN(TestNoticesBannerRules)
#include "tst_notices_banner_rules.moc"
