// The main window against a dictionary service that misbehaves: down, slow, failing, huge,
// cut off, never ending. The user sees the offline page or what arrived of the page, never the
// engine's own error page; the window keeps answering, what was typed stays, and the next search
// that completes hides the progress bar.
#include "FixtureServer.h"
#include "GuiTest.h"
#include "TestWorld.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"

#include <QLineEdit>
#include <QProgressBar>

#include <memory>

namespace {

enum class Fault
{
    Down,
    Slow,
    ServerError,
    HugePage,
    ClosedMidPage,
    NeverEnds,
};

const QString kOffline = QStringLiteral("You are not connected to the Internet.");

QByteArray hugePage()
{
    QByteArray page = "<html><body><h1>Start of the big page</h1>";
    const QByteArray paragraph = "<p>" + QByteArray(1000, 'x') + "</p>\n";
    while (page.size() < 10 * 1024 * 1024) {
        page += paragraph;
    }
    return page + "<p>End of the big page</p></body></html>";
}

FixtureServer::Reply faultyReply(Fault fault)
{
    FixtureServer::Reply reply =
        FixtureServer::page("<html><body><p>The answer that came late</p></body></html>");
    switch (fault) {
    case Fault::Down:
        break;
    case Fault::Slow:
        reply.delayMs = 5000;
        break;
    case Fault::ServerError:
        reply = FixtureServer::Reply{500, "<html><body>Internal Server Error</body></html>"};
        break;
    case Fault::HugePage:
        reply = FixtureServer::page(hugePage());
        break;
    case Fault::ClosedMidPage:
        reply = FixtureServer::page("<html><body><p>The first half of the page</p>" + QByteArray(4000, ' ') +
                                    "<p>The second half</p></body></html>");
        reply.bodyBytesSent = 2000;
        break;
    case Fault::NeverEnds:
        reply = FixtureServer::page("<html><body><p>The beginning of a page that never ends</p>" +
                                    QByteArray(4000, ' '));
        reply.neverEnds = true;
        break;
    }
    return reply;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestServiceFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void faultyService_data();
    void faultyService();
    void lookupCutAfterAPage_data();
    void lookupCutAfterAPage();

private:
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_form;
};

void TestServiceFaults::init()
{
    m_world = std::make_unique<TestWorld>();
}

void TestServiceFaults::cleanup()
{
    m_form.reset();
    m_world.reset();
}

void TestServiceFaults::faultyService_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("shown");

    QTest::newRow("down") << Fault::Down << kOffline;
    QTest::newRow("slow, 5 s") << Fault::Slow << QStringLiteral("The answer that came late");
    QTest::newRow("answering 500") << Fault::ServerError << kOffline;
    QTest::newRow("10 MB page") << Fault::HugePage << QStringLiteral("End of the big page");
    // What arrived shows for a moment; the engine then reports the page as failed.
    QTest::newRow("closing mid-page") << Fault::ClosedMidPage << kOffline;
    // What arrived stays, and the bar with it until the next search.
    QTest::newRow("page that never ends")
        << Fault::NeverEnds << QStringLiteral("The beginning of a page that never ends");
}

void TestServiceFaults::faultyService()
{
    QFETCH(Fault, fault);
    QFETCH(QString, shown);

    bool faulty = true;
    m_world->service.setRoute([&faulty, fault](const QByteArray& target) {
        if (faulty && target.startsWith("/dorvanik/searchDesktop.php")) {
            return faultyReply(fault);
        }
        return FixtureServer::page("<html><body><p>A sound answer</p></body></html>");
    });
    const QString serviceBase = fault == Fault::Down ? guitest::unreachableBase() : m_world->service.base();
    m_form = std::make_unique<MainWindow>(guitest::settingsFor(serviceBase, m_world->site.base()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(ui().resultsView->hasDocument());

    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    QVERIFY(ui().searchProgress->isVisible());
    // The window goes on answering while the page is awaited: the user types in the other panel.
    QTest::keyClicks(ui().pashtoWordEdit, QStringLiteral("abc"));
    QCOMPARE(ui().pashtoWordEdit->text(), QStringLiteral("abc"));

    // Asked in the page, so that a big page's text need not travel for every look.
    const QString shows = QStringLiteral("document.documentElement.innerText.includes('%1')").arg(shown);
    QVERIFY2(guitest::waitUntil([&] { return guitest::evaluate(ui().resultsView, shows).toBool(); }, 60000),
             qPrintable(QStringLiteral("The view shows: ") + guitest::pageText(ui().resultsView).left(300)));
    QCOMPARE_NE(ui().resultsView->url().scheme(), QStringLiteral("chrome-error"));
    const QString text = guitest::pageText(ui().resultsView);
    QVERIFY2(!text.contains(QStringLiteral("ERR_")), qPrintable(text.left(300)));
    QVERIFY(m_world->messages.shown.isEmpty());

    // The next search that completes hides the bar; nothing the user typed is lost.
    faulty = false;
    QTest::keyClick(ui().pashtoWordEdit, Qt::Key_Return);
    const QString next = fault == Fault::Down ? kOffline : QStringLiteral("A sound answer");
    QVERIFY(guitest::waitUntil(
        [&] {
            return !ui().searchProgress->isVisible() && guitest::pageText(ui().resultsView).contains(next);
        },
        30000));
    QCOMPARE(ui().toPashtoWordEdit->text(), QStringLiteral("book"));
    QCOMPARE(ui().pashtoWordEdit->text(), QStringLiteral("abc"));
    QVERIFY(m_world->messages.shown.isEmpty());
}

// A lookup after a result page (written into that page as it arrives) that the service's end cuts
// off: the offline page shows, as for any failed lookup, and the progress bar goes.
void TestServiceFaults::lookupCutAfterAPage_data()
{
    QTest::addColumn<qsizetype>("answerBytes");
    QTest::newRow("closed before any answer") << qsizetype(0);
    QTest::newRow("cut after 200 bytes") << qsizetype(200);
    QTest::newRow("cut inside its header") << qsizetype(40);
    QTest::newRow("cut in its body") << qsizetype(260);
    QTest::newRow("cut far into its body") << qsizetype(9000);
}

void TestServiceFaults::lookupCutAfterAPage()
{
    QFETCH(qsizetype, answerBytes);
    const QByteArray page =
        "<!DOCTYPE html><html><head><title>r</title></head><body data-result=\"hit\"><p>" +
        QByteArray(20000, 'x') + "</p><p>The end of the page</p></body></html>";
    m_world->service.setRoute([&](const QByteArray& target) {
        FixtureServer::Reply reply = FixtureServer::page(
            target.contains("word=house")
                ? QByteArray("<!DOCTYPE html><html><body><p>A sound answer</p></body></html>")
                : page);
        // The service's own header fields, its security policy among them.
        reply.headers =
            "Server: dorvanik-service\r\nX-Content-Type-Options: nosniff\r\n"
            "Content-Security-Policy: default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; "
            "font-src 'self'; connect-src 'self'\r\nCache-Control: no-cache\r\n";
        if (target.contains("word=book")) {
            reply.answerBytesSent = answerBytes;
        }
        return reply;
    });
    m_form =
        std::make_unique<MainWindow>(guitest::settingsFor(m_world->service.base(), m_world->site.base()));
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(ui().resultsView->hasDocument());
    ui().toPashtoWordEdit->setText(QStringLiteral("house"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    QVERIFY(guitest::waitUntil(
        [&] {
            return !ui().searchProgress->isVisible() &&
                   guitest::pageText(ui().resultsView).contains(QStringLiteral("A sound answer"));
        },
        30000));

    ui().toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_Return);
    QVERIFY2(guitest::waitUntil(
                 [&] {
                     return !ui().searchProgress->isVisible() &&
                            guitest::pageText(ui().resultsView).contains(kOffline);
                 },
                 30000),
             qPrintable(QStringLiteral("The view shows: ") + guitest::pageText(ui().resultsView).left(300)));
    QVERIFY(m_world->messages.shown.isEmpty());
}

DORVANIK_GUI_TEST_MAIN(TestServiceFaults)
#include "tst_service_faults.moc"
