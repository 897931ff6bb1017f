// The notices banner at the bottom of the main window, against a recording fixture site: the
// notices page at every activation; the placeholder banner where the page cannot be shown or its
// address holds "res:".
#include "FixtureServer.h"
#include "GuiTest.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"

#include <QProgressBar>

#include <memory>

using dorvanik::platform::BrowserView;

// Shows a whole main window and reads back its banner's text and style and the requests it makes.
// init sets up a private home and a site but no window, because each test picks the site address
// that it hands to showForm. Loading is asynchronous, so the tests poll the page's text first and
// make their other checks on the page that has then arrived.
class TestNoticesBanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsNoticesPage();
    void unreachableSiteShowsPlaceholder();
    void resAddressIsRefused_data();
    void resAddressIsRefused();

private:
    void showForm(const QString& siteBase);
    BrowserView* banner() const { return m_form->controls().noticesBanner; }
    // Whether the banner shows the placeholder: "Advertisement" on tan, and nothing of an engine
    // error page.
    void verifyPlaceholder();

    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_site;
    std::unique_ptr<MainWindow> m_form;
};

void TestNoticesBanner::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_site = std::make_unique<FixtureServer>();
    m_site->setRoute([](const QByteArray& target) {
        // Only the start is matched, so "/alerts/index.php?next=RES:1" would get the notice too; a
        // placeholder shown for it cannot be this site's answer.
        if (target.startsWith("/alerts/index.php")) {
            return FixtureServer::page(
                "<html><body><p id=\"notice\">New dictionaries this week</p></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
}

void TestNoticesBanner::cleanup()
{
    // The window goes before the site it loads from, and the private home outlasts both.
    m_form.reset();
    m_site.reset();
    m_home.reset();
}

void TestNoticesBanner::showForm(const QString& siteBase)
{
    m_form = std::make_unique<MainWindow>(guitest::settingsFor(guitest::unreachableBase(), siteBase));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestNoticesBanner::verifyPlaceholder()
{
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(banner()).contains(QStringLiteral("Advertisement")), 15000);
    const QString text = guitest::pageText(banner());
    // Chromium's own error pages show codes such as ERR_CONNECTION_REFUSED.
    QVERIFY2(!text.contains(QStringLiteral("ERR_")), qPrintable(text));
    // A computed style gives colours in rgb() form; CSS tan is 210, 180, 140.
    QCOMPARE(guitest::evaluate(banner(), QStringLiteral("getComputedStyle(document.body).backgroundColor"))
                 .toString(),
             QStringLiteral("rgb(210, 180, 140)"));
    QCOMPARE(guitest::evaluate(banner(), QStringLiteral("document.querySelector('center h1').textContent"))
                 .toString(),
             QStringLiteral("Advertisement"));
}

void TestNoticesBanner::showsNoticesPage()
{
    showForm(m_site->base());
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(banner()).contains(QStringLiteral("New dictionaries this week")), 15000);
    QCOMPARE(m_site->targetsStartingWith("/alerts/index.php?version=1&software=PC").size(), 1);
    // The banner's loading moves the shared bar without showing it.
    QVERIFY(!m_form->controls().searchProgress->isVisible());
    // A full value in the hidden bar tells that the banner's progress did reach it.
    QCOMPARE(m_form->controls().searchProgress->value(), 100);
}

void TestNoticesBanner::unreachableSiteShowsPlaceholder()
{
    showForm(guitest::unreachableBase());
    verifyPlaceholder();
}

void TestNoticesBanner::resAddressIsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("upper case in the query") << QStringLiteral("/alerts/index.php?next=RES:1");
    QTest::newRow("mixed case in the path") << QStringLiteral("/alerts/Res:page");
}

void TestNoticesBanner::resAddressIsRefused()
{
    QFETCH(QString, path);
    showForm(m_site->base());
    // The notice has to be there first, so that the placeholder seen later comes from navigate and
    // not from the first load.
    QTRY_VERIFY_WITH_TIMEOUT(
        guitest::pageText(banner()).contains(QStringLiteral("New dictionaries this week")), 15000);
    // Forgets the first load's requests; the list checked at the end then stays empty only if the
    // refused address was never asked for.
    m_site->clear();
    banner()->navigate(m_site->base() + path);
    verifyPlaceholder();
    QVERIFY(m_site->requestLines().isEmpty());
}

DORVANIK_GUI_TEST_MAIN(TestNoticesBanner)
#include "tst_notices_banner.moc"
