// How a browser view gets to an address: loaded by the engine, left to from the program's own page
// as a link would, or written into the document shown or into the prepared page behind the own
// page. A rule of the view with no engine in it.
#include "platform/web/NavigationRoute.h"

#include <QTest>

using namespace dorvanik::platform;

Q_DECLARE_METATYPE(dorvanik::platform::NavigationFacts)
Q_DECLARE_METATYPE(dorvanik::platform::NavigationRoute)

namespace {

// A result page of the service shown and drawn in a view that writes pages, a few written into
// it, and the next address of the same service.
NavigationFacts liveResultPage()
{
    NavigationFacts f;
    f.writesPages = true;
    f.shown = true;
    f.targetOnWeb = true;
    f.document = DocumentState::Complete;
    f.sameOrigin = true;
    f.pagesWritten = 3;
    return f;
}

// The program's own page (the welcome page) shown, the service's address asked for.
NavigationFacts ownPageShown()
{
    NavigationFacts f = liveResultPage();
    f.document = DocumentState::OwnPage;
    f.atOwnPage = true;
    f.sameOrigin = false;
    f.pagesWritten = 0;
    return f;
}

NavigationFacts withPreparedPage(NavigationFacts f, bool sameOrigin = true)
{
    f.preparedPageReady = true;
    f.sameOriginAsPrepared = sameOrigin;
    return f;
}

} // namespace

class TestNavigationRoute : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void route_data();
    void route();
};

void TestNavigationRoute::route_data()
{
    QTest::addColumn<NavigationFacts>("facts");
    QTest::addColumn<NavigationRoute>("route");

    const auto row = [](const char* name, NavigationFacts facts, NavigationRoute route) {
        QTest::newRow(name) << facts << route;
    };
    const auto changed = [](NavigationFacts f, auto change) {
        change(f);
        return f;
    };
    using R = NavigationRoute;

    row("next page of the same service", liveResultPage(), R::WriteIntoDocument);
    row("another origin", changed(liveResultPage(), [](auto& f) { f.sameOrigin = false; }), R::Load);
    row("a view that writes no pages", changed(liveResultPage(), [](auto& f) { f.writesPages = false; }),
        R::Load);
    row("a page that is never seen", changed(liveResultPage(), [](auto& f) { f.shown = false; }), R::Load);
    row("document not loaded yet",
        changed(liveResultPage(), [](auto& f) { f.document = DocumentState::Loading; }), R::Load);
    row("engine loading or page discarded", changed(liveResultPage(), [](auto& f) { f.engineBusy = true; }),
        R::Load);
    row("snapshot shown over the view", changed(liveResultPage(), [](auto& f) { f.pictureShown = true; }),
        R::Load);
    row("one page short of a full document",
        changed(liveResultPage(), [](auto& f) { f.pagesWritten = kPagesWrittenPerDocument - 1; }),
        R::WriteIntoDocument);
    row("document full",
        changed(liveResultPage(), [](auto& f) { f.pagesWritten = kPagesWrittenPerDocument; }), R::Load);
    row("prepared empty document",
        changed(liveResultPage(),
                [](auto& f) {
                    f.document = DocumentState::Prepared;
                    f.pagesWritten = 0;
                }),
        R::WriteIntoDocument);
    row("empty document still preparing",
        changed(liveResultPage(), [](auto& f) { f.document = DocumentState::Preparing; }), R::Load);
    row("no document at all", changed(liveResultPage(), [](auto& f) { f.document = DocumentState::None; }),
        R::Load);
    row("own page of the same origin's address",
        changed(liveResultPage(), [](auto& f) { f.atOwnPage = true; }), R::Load);

    row("own page shown, a web address", ownPageShown(), R::LeaveOwnPage);
    row("own page shown, an address off the web",
        changed(ownPageShown(), [](auto& f) { f.targetOnWeb = false; }), R::Load);
    row("own page shown, prepared page of the origin", withPreparedPage(ownPageShown()),
        R::WriteIntoPreparedPage);
    row("own page shown, prepared page of another origin", withPreparedPage(ownPageShown(), false),
        R::LeaveOwnPage);
    row("prepared page while the snapshot is shown",
        changed(withPreparedPage(ownPageShown()), [](auto& f) { f.pictureShown = true; }), R::LeaveOwnPage);
    row("prepared page, own page on its way",
        changed(withPreparedPage(ownPageShown()), [](auto& f) { f.document = DocumentState::Loading; }),
        R::WriteIntoPreparedPage);
    row("prepared page kept while the document can take the page", withPreparedPage(liveResultPage()),
        R::WriteIntoDocument);
    row("prepared page, page never seen",
        changed(withPreparedPage(ownPageShown()), [](auto& f) { f.shown = false; }), R::LeaveOwnPage);
}

void TestNavigationRoute::route()
{
    QFETCH(NavigationFacts, facts);
    QFETCH(NavigationRoute, route);
    QCOMPARE(chooseRoute(facts), route);
}

QTEST_APPLESS_MAIN(TestNavigationRoute)
#include "tst_navigation_route.moc"
