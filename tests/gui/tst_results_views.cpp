// What each browser view withholds of the browser's own means (shortcuts, selection, dialogs),
// and the popup's guard, on real pages from a local server.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "main_window/Unit3.h"
#include "platform/EmbeddedWB.h"
#include "popup_window/Unit1.h"
#include "word_list/WordListFile.h"

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using dorvanik::platform::TEmbeddedWB;

class TestResultsViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void ctrlShortcuts_data();
    void ctrlShortcuts();
    void textSelectionIsEmptiedInMainView();
    void pageDialogsAreSuppressed();
    void documentReaders();
    void popupStoresAddToListLink();
    void popupShowsOfflinePageOnFailure();

private:
    QVariant evaluate(TEmbeddedWB* view, const QString& script);
    void loadPage(TEmbeddedWB* view, const QString& path);

    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<TForm3> m_main;
    std::unique_ptr<TForm1> m_popup;
    guitest::MessageLog m_messages;
};

// A page that counts the key presses that reach it.
static const QByteArray kKeysPage =
    "<html><body><p id=\"text\">Some text to select on this page.</p>"
    "<script>window.keys=[];document.addEventListener('keydown',function(e){if(['Control','Shift','Alt']."
    "indexOf(e.key)>=0)return;"
    "window.keys.push((e.ctrlKey?'C+':'')+(e.shiftKey?'S+':'')+e.key);});</script></body></html>";

void TestResultsViews::init()
{
    m_server = std::make_unique<FixtureServer>();
    const QString base = m_server->base();
    m_server->setRoute([base](const QByteArray& target) {
        if (target.startsWith("/keys")) {
            return FixtureServer::page(kKeysPage);
        }
        if (target.startsWith("/dialogs")) {
            return FixtureServer::page("<html><body><script>window.answers=[];"
                                       "setTimeout(function(){alert('a');window.answers.push(confirm('c'));"
                                       "window.answers.push(prompt('p'));},0);</script></body></html>");
        }
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page("<html><body><a id=\"add\" href=\"" + base.toUtf8() +
                                       "/dorvanik/addToList-%D9%BE%DA%9A%D8%AA%D9%88-PashtoToEnglish\">"
                                       "Add to my list</a></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
    m_messages = {};
    m_messages.install();
    QFile::remove(dorvanik::wordListPath());
    m_main = std::make_unique<TForm3>(guitest::settingsFor(base));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TestResultsViews::cleanup()
{
    m_popup.reset();
    m_main.reset();
    m_server.reset();
    dorvanik::platform::setMessageHook({});
}

QVariant TestResultsViews::evaluate(TEmbeddedWB* view, const QString& script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->engineView()->page()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) {
        return {};
    }
    return **answer;
}

void TestResultsViews::loadPage(TEmbeddedWB* view, const QString& path)
{
    auto loaded = std::make_shared<bool>(false);
    auto previous = view->OnDocumentComplete;
    view->OnDocumentComplete = [loaded, previous] {
        *loaded = true;
        if (previous) {
            previous();
        }
    };
    view->Go(m_server->base() + path);
    QTRY_VERIFY_WITH_TIMEOUT(*loaded, 15000);
    view->OnDocumentComplete = previous;
}

void TestResultsViews::ctrlShortcuts_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("swallowed");

    const int ctrl = Qt::ControlModifier;
    QTest::newRow("main Ctrl+A") << false << int(Qt::Key_A) << ctrl << true;
    QTest::newRow("main Ctrl+P") << false << int(Qt::Key_P) << ctrl << true;
    QTest::newRow("main Ctrl+Insert") << false << int(Qt::Key_Insert) << ctrl << true;
    QTest::newRow("main Ctrl+Plus passes") << false << int(Qt::Key_Plus) << ctrl << false;
    QTest::newRow("main Ctrl+Shift+A passes")
        << false << int(Qt::Key_A) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    QTest::newRow("main plain A passes") << false << int(Qt::Key_A) << 0 << false;
    QTest::newRow("popup Ctrl+S") << true << int(Qt::Key_S) << ctrl << true;
    QTest::newRow("popup Ctrl+A passes") << true << int(Qt::Key_A) << ctrl << false;
}

void TestResultsViews::ctrlShortcuts()
{
    QFETCH(bool, popup);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, swallowed);

    TEmbeddedWB* view = m_main->wb;
    if (popup) {
        m_popup = std::make_unique<TForm1>(guitest::settingsFor(m_server->base()));
        m_popup->resize(330, 360);
        m_popup->show();
        QVERIFY(QTest::qWaitForWindowActive(m_popup.get()));
        view = m_popup->wb;
    }
    loadPage(view, QStringLiteral("/keys"));
    QWidget* proxy = view->engineView()->focusProxy();
    QVERIFY(proxy);
    proxy->setFocus();
    QTest::keyClick(proxy, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A plain key afterwards shows that the page does hear the keyboard.
    QTest::keyClick(proxy, Qt::Key_B);
    QTRY_VERIFY(
        evaluate(view, QStringLiteral("window.keys.join(',')")).toString().contains(QLatin1Char('b')));
    const QStringList keys =
        evaluate(view, QStringLiteral("window.keys.join(',')")).toString().split(QLatin1Char(','));
    QVERIFY2(keys.size() == (swallowed ? 1 : 2), qPrintable(keys.join(QLatin1Char(' '))));
}

void TestResultsViews::textSelectionIsEmptiedInMainView()
{
    loadPage(m_main->wb, QStringLiteral("/keys"));
    // The user cannot select here; a page script can, and the selection does not stay.
    QCOMPARE(evaluate(m_main->wb, QStringLiteral("getComputedStyle(document.body).userSelect")).toString(),
             QStringLiteral("none"));
    evaluate(
        m_main->wb,
        QStringLiteral("var r=document.createRange();r.selectNodeContents(document.getElementById('text'));"
                       "getSelection().removeAllRanges();getSelection().addRange(r);0"));
    QTRY_COMPARE(evaluate(m_main->wb, QStringLiteral("getSelection().type")).toString(),
                 QStringLiteral("None"));
}

void TestResultsViews::pageDialogsAreSuppressed()
{
    loadPage(m_main->wb, QStringLiteral("/dialogs"));
    QTRY_COMPARE(evaluate(m_main->wb, QStringLiteral("window.answers.length")).toInt(), 2);
    QCOMPARE(evaluate(m_main->wb, QStringLiteral("JSON.stringify(window.answers)")).toString(),
             QStringLiteral("[false,null]"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QVERIFY2(!(qobject_cast<QDialog*>(w) && w->isVisible()), "a page dialog was shown");
    }
}

void TestResultsViews::documentReaders()
{
    loadPage(m_main->wb, QStringLiteral("/keys"));
    auto text = std::make_shared<std::optional<QString>>();
    auto present = std::make_shared<std::optional<std::optional<QString>>>();
    auto missing = std::make_shared<std::optional<std::optional<QString>>>();
    m_main->wb->DocumentSourceText([text](const QString& t) { *text = t; });
    m_main->wb->ElementInnerText(QStringLiteral("text"),
                                 [present](const std::optional<QString>& t) { *present = t; });
    m_main->wb->ElementInnerText(QStringLiteral("no'such"),
                                 [missing](const std::optional<QString>& t) { *missing = t; });
    QTRY_VERIFY(text->has_value() && present->has_value() && missing->has_value());
    QCOMPARE(text->value().trimmed(), QStringLiteral("Some text to select on this page."));
    QCOMPARE(present->value(), std::optional<QString>(QStringLiteral("Some text to select on this page.")));
    QVERIFY(!missing->value().has_value());
}

void TestResultsViews::popupStoresAddToListLink()
{
    m_popup = std::make_unique<TForm1>(guitest::settingsFor(m_server->base()));
    m_popup->resize(330, 360);
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));
    loadPage(m_popup->wb,
             QStringLiteral("/dorvanik/searchDesktop.php?word=x&lang=PashtoToEnglish&code=4286"));
    const QUrl before = m_popup->wb->url();
    evaluate(m_popup->wb, QStringLiteral("document.getElementById('add').click();0"));
    QTRY_COMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QFile file(dorvanik::wordListPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The word was percent-encoded in the link; the list holds its letters.
    QCOMPARE(file.readAll(),
             QByteArray("\xEF\xBB\xBF\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88-PashtoToEnglish\n\r\n\r"));
    QCOMPARE(m_popup->wb->url(), before);
}

void TestResultsViews::popupShowsOfflinePageOnFailure()
{
    m_popup = std::make_unique<TForm1>(guitest::settingsFor(guitest::unreachableBase()));
    m_popup->resize(330, 360);
    m_popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_popup.get()));
    m_popup->wb->Go(guitest::unreachableBase() +
                    QStringLiteral("/dorvanik/searchDesktop.php?word=x&lang=EnglishToPashto&code=4286"));
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(m_popup->wb, QStringLiteral("document.body?document.body.innerText:''"))
                                 .toString()
                                 .contains(QStringLiteral("You are not connected to the Internet.")),
                             15000);
    QCOMPARE(evaluate(m_popup->wb, QStringLiteral("document.body.getAttribute('bgcolor')")).toString(),
             QStringLiteral("tan"));
}

DORVANIK_GUI_TEST_MAIN(TestResultsViews)
#include "tst_results_views.moc"
