// The client beside the real dictionary service, started as ./run starts them: a word typed into
// the first panel shows the service's result page. A recording relay between the two shows what
// went over the wire; a screenshot is kept in the build tree's test artefacts. The next word's page
// is asked for by the page shown and written in its place.
#include "E2eSupport.h"

#include <QImage>
#include <QTest>

class TestLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedWordShowsResultPage();
};

static bool isTan(const QColor& c)
{
    return qAbs(c.red() - 210) < 8 && qAbs(c.green() - 180) < 8 && qAbs(c.blue() - 140) < 8;
}

static QImage screenshot(const QString& window, const QString& name)
{
    const QString path = e2e::artefactDir() + QLatin1Char('/') + name;
    e2e::tool(QStringLiteral("import"), {QStringLiteral("-window"), window, path}, 20000);
    return QImage(path);
}

void TestLookup::typedWordShowsResultPage()
{
    e2e::Session session;
    const quint16 port = e2e::freePort();
    QProcess service;
    QVERIFY2(e2e::startService(service, port), qPrintable(e2e::serviceBinary()));

    e2e::RecordingRelay relay(port);
    QProcess client;
    const QString window = e2e::startClient(client, session.environment(relay.base()));
    QVERIFY(!window.isEmpty());
    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});

    // The welcome page is up first.
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT(isTan((before = screenshot(window, QStringLiteral("lookup-welcome.png")))
                                       .pixelColor(before.width() - 60, before.height() / 3)),
                             20000);

    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                          QStringLiteral("30"), QStringLiteral("house")});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

    QTRY_VERIFY_WITH_TIMEOUT(
        relay.requests.contains("GET /dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&code="),
        20000);
    QTRY_VERIFY_WITH_TIMEOUT(relay.responses.contains("data-result=\"hit\""), 20000);
    QVERIFY(relay.responses.contains("HTTP/1.1 200"));
    QImage after;
    QTRY_VERIFY_WITH_TIMEOUT(!isTan((after = screenshot(window, QStringLiteral("lookup-result.png")))
                                        .pixelColor(after.width() - 60, after.height() / 3)),
                             20000);

    // The next word's page comes from the page shown: asked for by it, not navigated to, and
    // drawn in the results view in the first page's place.
    const QRect results(407, 14, 410, 445);
    const QImage first = after.copy(results);
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a")});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                          QStringLiteral("30"), QStringLiteral("water")});
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const QByteArray asked = "GET /dorvanik/searchDesktop.php?word=water&lang=EnglishToPashto&code=";
    QTRY_VERIFY_WITH_TIMEOUT(relay.requests.contains(asked), 20000);
    const QByteArray request = relay.requests.mid(relay.requests.indexOf(asked));
    QVERIFY2(request.left(request.indexOf("\r\n\r\n")).contains("Sec-Fetch-Mode: cors"), request.constData());
    QTRY_VERIFY_WITH_TIMEOUT(
        (after = screenshot(window, QStringLiteral("lookup-result-in-place.png"))).copy(results) != first,
        20000);
    QVERIFY(!isTan(after.pixelColor(after.width() - 60, after.height() / 3)));

    client.kill();
    client.waitForFinished();
    service.terminate();
    QVERIFY(service.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
