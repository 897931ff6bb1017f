// The pages the program shows, drawn by the real engine in the desktop's light or dark scheme (the
// scheme comes from DORVANIK_TEST_SCHEME, one run each): every line of text stands out from the
// ground behind it by at least 4.5:1, measured on the pixels of the view. The dictionary's pages
// come from the real service over HTTP on loopback, the program's own pages through showHtml.
#include "GuiTest.h"

#include "core/BuiltInPages.h"
#include "core/ColourScheme.h"
#include "core/WelcomePage.h"
#include "platform/Appearance.h"
#include "platform/web/BrowserView.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using dorvanik::platform::BrowserView;

namespace {

bool darkRun()
{
    return qEnvironmentVariable("DORVANIK_TEST_SCHEME") == QLatin1String("dark");
}

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QRgb colour)
{
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The text boxes of the page in view, in the view's pixels, each with the text it holds.
const char* const kTextBoxes = R"js((function () {
    var boxes = [];
    var walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    var scale = window.devicePixelRatio;
    for (var node = walker.nextNode(); node && boxes.length < 200; node = walker.nextNode()) {
        if (!node.textContent.trim())
            continue;
        var range = document.createRange();
        range.selectNodeContents(node);
        var rects = range.getClientRects();
        for (var i = 0; i < rects.length; ++i) {
            var r = rects[i];
            if (r.width < 4 || r.height < 4 || r.bottom > window.innerHeight || r.right > window.innerWidth)
                continue;
            // A line its box clips away (the notices' two lines of sources) is not drawn.
            var hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            if (!hit || !node.parentElement.contains(hit))
                continue;
            boxes.push({x: r.left * scale, y: r.top * scale, w: r.width * scale, h: r.height * scale,
                        text: node.textContent.trim().slice(0, 40)});
        }
    }
    return JSON.stringify(boxes);
})())js";

} // namespace

class TestPageContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void textStandsOut_data();
    void textStandsOut();

private:
    bool showPage(const QString& kind, const QString& target);

    QTemporaryDir m_serviceHome;
    QProcess m_service;
    QString m_serviceBase;
    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<BrowserView> m_view;
};

void TestPageContrast::initTestCase()
{
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray said;
    // A port found free may be taken by another program before the service binds it; the service
    // then ends saying it cannot listen, and another port is tried.
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        m_serviceBase = QStringLiteral("http://127.0.0.1:%1").arg(port);
        m_service.start(qEnvironmentVariable("DORVANIK_BUILD_DIR") +
                            QStringLiteral("/service/dorvanik-service"),
                        {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                         QStringLiteral("--dictionaries"), m_serviceHome.path()});
        QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
        said.clear();
        QVERIFY(guitest::waitUntil(
            [&] {
                said += m_service.readAll();
                return said.contains("listening on") || m_service.state() == QProcess::NotRunning;
            },
            20000));
        if (said.contains("listening on") || !said.contains("cannot listen on")) {
            break;
        }
        m_service.waitForFinished();
    }
    QVERIFY2(said.contains("listening on"), said.constData());
}

void TestPageContrast::cleanupTestCase()
{
    m_service.terminate();
    m_service.waitForFinished(5000);
}

void TestPageContrast::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_view = std::make_unique<BrowserView>(dorvanik::platform::BrowserViewSettings{}, nullptr);
    m_view->resize(1200, 900);
    m_view->setZoomPercent(200); // strokes two pixels wide, so that a glyph shows its own colour
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestPageContrast::cleanup()
{
    m_view.reset();
    m_home.reset();
}

bool TestPageContrast::showPage(const QString& kind, const QString& target)
{
    if (kind == QLatin1String("service")) {
        return guitest::loadAndWait(m_view.get(), m_serviceBase + target);
    }
    bool loaded = false;
    const auto connection = connect(m_view.get(), &BrowserView::loadFinished, this, [&] { loaded = true; });
    if (target == QLatin1String("welcome")) {
        m_view->showHtml(dorvanik::welcomePage(dorvanik::welcomePageBody()));
    } else if (target == QLatin1String("offline")) {
        m_view->showHtml(dorvanik::offlinePage());
    } else if (target == QLatin1String("plain offline")) {
        m_view->showHtml(dorvanik::plainOfflinePage());
    } else {
        m_view->showHtml(dorvanik::placeholderBanner());
    }
    const bool done = guitest::waitUntil([&] { return loaded; }, 20000);
    disconnect(connection);
    return done;
}

void TestPageContrast::textStandsOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("welcome page") << "own"
                                  << "welcome";
    QTest::newRow("offline page") << "own"
                                  << "offline";
    QTest::newRow("plain offline page") << "own"
                                        << "plain offline";
    QTest::newRow("banner placeholder") << "own"
                                        << "banner";
    QTest::newRow("to Pashto, forms opened")
        << "service"
        << "/dorvanik/searchDesktop.php?word=woman&lang=EnglishToPashto&code=4286";
    QTest::newRow("from Pashto, tables and romanizations")
        << "service"
        << "/dorvanik/"
           "searchDesktop.php?word=%DA%A9%D9%88%D8%B1%D9%88%D9%86%D9%88&lang=PashtoToEnglish&code=4286";
    QTest::newRow("miss with suggestions")
        << "service"
        << "/dorvanik/searchDesktop.php?word=hous&lang=EnglishToPashto&code=4286";
    QTest::newRow("notices strip") << "service"
                                   << "/alerts/index.php?version=1&software=PC";
    QTest::newRow("help page") << "service"
                               << "/j/help.php?product=PCSoftware&version=2016";
    QTest::newRow("error page") << "service"
                                << "/dorvanik/searchDesktop.php?word=a&lang=Nowhere&code=4286";
}

void TestPageContrast::textStandsOut()
{
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QVERIFY(showPage(kind, target));
    QCOMPARE(
        guitest::evaluate(m_view.get(), QStringLiteral("matchMedia('(prefers-color-scheme: dark)').matches"))
            .toBool(),
        darkRun());
    // Folded forms are shown, as a reader who opens them sees them.
    guitest::evaluate(
        m_view.get(),
        QStringLiteral("document.querySelectorAll('details').forEach(function (d) { d.open = true; }); "
                       "document.body.offsetHeight"));
    const QJsonArray boxes =
        QJsonDocument::fromJson(
            guitest::evaluate(m_view.get(), QString::fromLatin1(kTextBoxes)).toString().toUtf8())
            .array();
    QVERIFY2(!boxes.isEmpty(), "no text in view");

    // The page says when two frames have gone out since its text was laid out; the picture is
    // taken once the view shows something on its ground (a page whose text cannot be seen at all
    // is still measured, when the wait ends).
    guitest::evaluate(
        m_view.get(),
        QStringLiteral("window.dorvanikPainted = false; requestAnimationFrame(function () { "
                       "requestAnimationFrame(function () { window.dorvanikPainted = true; }); })"));
    QVERIFY(guitest::waitUntil(
        [&] { return guitest::evaluate(m_view.get(), QStringLiteral("window.dorvanikPainted")).toBool(); },
        20000));
    QImage picture;
    guitest::waitUntil(
        [&] {
            picture = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRgb first = picture.pixel(0, 0);
            for (int y = 0; y < picture.height(); y += 2) {
                const QRgb* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                if (std::any_of(line, line + picture.width(), [first](QRgb p) { return p != first; })) {
                    return true;
                }
            }
            return false;
        },
        10000);
    const QString artefacts = qEnvironmentVariable("DORVANIK_BUILD_DIR") + QStringLiteral("/test-artefacts");
    QDir().mkpath(artefacts);
    picture.save(artefacts +
                 QStringLiteral("/contrast-%1-%2.png")
                     .arg(darkRun() ? QStringLiteral("dark") : QStringLiteral("light"),
                          QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), u'-')));

    double lowest = 100;
    QString lowestText;
    for (const QJsonValue& value : boxes) {
        const QJsonObject box = value.toObject();
        const QRect area =
            QRect(int(box[QStringLiteral("x")].toDouble()), int(box[QStringLiteral("y")].toDouble()),
                  int(box[QStringLiteral("w")].toDouble()), int(box[QStringLiteral("h")].toDouble()))
                .intersected(picture.rect());
        if (area.width() < 4 || area.height() < 4) {
            continue;
        }
        // The ground is the commonest colour of the box; the text, the pixel that differs most from it.
        QHash<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                ++counts[picture.pixel(x, y)];
            }
        }
        QRgb ground = 0;
        int most = 0;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            if (it.value() > most) {
                most = it.value();
                ground = it.key();
            }
        }
        double best = 1;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            best = std::max(best, contrast(it.key(), ground));
        }
        // The ground follows the scheme: the dark one is dark, the light one light.
        const QString text = box[QStringLiteral("text")].toString();
        if (darkRun()) {
            QVERIFY2(luminance(ground) < 0.05,
                     qPrintable(QStringLiteral("light ground behind \"%1\"").arg(text)));
        } else {
            QVERIFY2(luminance(ground) > 0.3,
                     qPrintable(QStringLiteral("dark ground behind \"%1\"").arg(text)));
        }
        if (best < lowest) {
            lowest = best;
            lowestText = text;
        }
    }
    qInfo("lowest contrast %.2f:1 (\"%s\")", lowest, qPrintable(lowestText));
    QVERIFY2(lowest >= 4.5,
             qPrintable(QStringLiteral("\"%1\" stands out by %2:1 only").arg(lowestText).arg(lowest)));
}

int main(int argc, char** argv)
{
    dorvanik::platform::prepareBrowserEngine();
    // No portal answers here: the palette decides, as on a desktop whose portal states nothing.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dorvanik-test-bus");
    dorvanik::platform::Application app(argc, argv);
    app.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (darkRun()) {
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x30));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        QApplication::setPalette(dark);
    }
    // As the program starts: the desktop's scheme told to the engine before its first view.
    const dorvanik::platform::DesktopAppearance appearance = dorvanik::platform::desktopAppearance();
    dorvanik::platform::preferDarkPages(
        dorvanik::desktopColourScheme(appearance.portalColourScheme, appearance.windowLightness) ==
        dorvanik::ColourScheme::Dark);
    dorvanik::platform::setOwnPageStyle(dorvanik::ownPageColourStyle());
    TestPageContrast tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_page_contrast.moc"
