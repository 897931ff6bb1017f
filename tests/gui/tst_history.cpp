// The history of lookups as the program wires it: back and forward through the lookups with the
// keys and the mouse's buttons, the History menu and its clearing, the popup's lookups joining, the
// history kept for the next start, and a damaged history file.
#include "TestWorld.h"

#include "core/HistorySaver.h"
#include "core/LookupHistory.h"
#include "core/Preferences.h"
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

#include <memory>

using dorvanik::platform::BrowserView;

namespace {

// Bytes of a literal, NULs and all.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void backAndForward_data();
    void backAndForward();
    void historyMenuLooksUpAndClears();
    void linksAndTheWordListJoin();
    void popupLookupsJoin_data();
    void popupLookupsJoin();
    void keptForTheNextStart();
    void damagedFileGivesWhatCanBeRead();

private:
    // One start of the program's windows and history, in the test's private folders.
    void start();
    void stop();
    BrowserView* results() const { return m_main->controls().resultsView; }
    // Looks the word up from the first panel, as a user does, and waits for its page.
    bool lookUp(const QString& word);
    bool shows(const QString& word);
    // The captions of the History menu's lookups, newest first.
    QStringList listed() const;
    QByteArray historyFile() const;

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<dorvanik::LookupHistory> m_history;
    std::unique_ptr<dorvanik::HistorySaver> m_saver;
};

void TestHistory::init()
{
    m_world = std::make_unique<TestWorld>();
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php?word=")) {
            const QByteArray word = target.mid(33).split('&').value(0);
            // Each page links to the page of its word's plural.
            return FixtureServer::page("<!DOCTYPE html><html><body><p>The page of " + word +
                                       "</p><a id=\"next\" href=\"/dorvanik/searchDesktop.php?word=" + word +
                                       "s&amp;lang=EnglishToPashto&amp;code=4286\">more</a></body></html>");
        }
        return FixtureServer::page("<html><body>English<pre id=\"XToPashto\">English</pre>"
                                   "<pre id=\"PashtoToX\">English</pre></body></html>");
    });
}

void TestHistory::cleanup()
{
    stop();
    m_world.reset();
}

void TestHistory::start()
{
    m_main = std::make_unique<MainWindow>(m_world->settings());
    m_popup = std::make_unique<PopupWindow>(m_world->settings());
    const auto kept = dorvanik::readHistory(dorvanik::historyPath());
    QVERIFY(kept.ok());
    m_history = std::make_unique<dorvanik::LookupHistory>(kept.value());
    m_saver = std::make_unique<dorvanik::HistorySaver>(dorvanik::historyPath());
    dorvanik::linkHistory(*m_main, *m_popup, *m_history, *m_saver, dorvanik::popupLookupsJoinHistory());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY(results()->hasDocument());
}

void TestHistory::stop()
{
    // As the program ends: the windows go, then the history, whose last save is waited for.
    m_popup.reset();
    m_main.reset();
    m_history.reset();
    m_saver.reset();
}

bool TestHistory::shows(const QString& word)
{
    return guitest::waitUntil(
        [&] { return guitest::pageText(results()).contains(QStringLiteral("The page of ") + word); }, 15000);
}

bool TestHistory::lookUp(const QString& word)
{
    QLineEdit* edit = m_main->controls().toPashtoWordEdit;
    edit->setText(word);
    QTest::keyClick(edit, Qt::Key_Return);
    return shows(word);
}

QStringList TestHistory::listed() const
{
    QStringList captions;
    for (QAction* action : m_main->controls().historyMenu->actions()) {
        if (action->isEnabled() && !action->isSeparator() &&
            action != m_main->controls().clearHistoryAction) {
            captions.append(action->text().section(QLatin1Char('\t'), 0, 0));
        }
    }
    return captions;
}

QByteArray TestHistory::historyFile() const
{
    QFile file(dorvanik::historyPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three lookups, then back twice and forward once: each step shows its page, from the word field,
// from the results view and with the mouse's buttons over the view, and adds nothing.
void TestHistory::backAndForward_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Alt+Left and Alt+Right in the word field") << QStringLiteral("field keys");
    QTest::newRow("Alt+Left and Alt+Right in the results view") << QStringLiteral("view keys");
    QTest::newRow("the mouse's back and forward buttons") << QStringLiteral("mouse");
}

void TestHistory::backAndForward()
{
    QFETCH(QString, way);
    start();
    for (const QString& word : {QStringLiteral("house"), QStringLiteral("moon"), QStringLiteral("sun")}) {
        QVERIFY(lookUp(word));
    }
    const auto step = [&](bool forward) {
        if (way == u"mouse") {
            QTest::mouseClick(results()->inputSurface(), forward ? Qt::ForwardButton : Qt::BackButton,
                              Qt::NoModifier, QPoint(50, 50));
            return;
        }
        QWidget* target =
            way == u"view keys" ? results()->inputSurface() : m_main->controls().toPashtoWordEdit;
        target->setFocus();
        QTest::keyClick(target, forward ? Qt::Key_Right : Qt::Key_Left, Qt::AltModifier);
    };
    step(false);
    QVERIFY(shows(QStringLiteral("moon")));
    step(false);
    QVERIFY(shows(QStringLiteral("house")));
    step(false); // at the oldest: nothing
    step(true);
    QVERIFY(shows(QStringLiteral("moon")));
    QCOMPARE(listed(), (QStringList{QStringLiteral("sun"), QStringLiteral("moon"), QStringLiteral("house")}));
    // A field's text is left as it was: the steps are no searches.
    QCOMPARE(m_main->controls().toPashtoWordEdit->text(), QStringLiteral("sun"));
    m_saver->waitForSaves();
    QCOMPARE(dorvanik::parseHistory(historyFile()).size(), std::size_t(3));
}

// The menu lists the lookups newest first; a click looks one up again (and it is the newest then);
// "Clear history" empties the menu and the file.
void TestHistory::historyMenuLooksUpAndClears()
{
    start();
    QCOMPARE(listed(), QStringList{});
    QVERIFY(!m_main->controls().clearHistoryAction->isEnabled());
    for (const QString& word : {QStringLiteral("house"), QStringLiteral("moon"), QStringLiteral("house")}) {
        QVERIFY(lookUp(word));
    }
    QCOMPARE(listed(),
             (QStringList{QStringLiteral("house"), QStringLiteral("moon"), QStringLiteral("house")}));
    QCOMPARE(m_main->controls().historyMenu->actions().first()->text(),
             QStringLiteral("house\tEnglish to Pashto"));

    m_main->controls().historyMenu->actions().at(1)->trigger();
    QVERIFY(shows(QStringLiteral("moon")));
    QTRY_COMPARE(listed().first(), QStringLiteral("moon"));
    QCOMPARE(listed().size(), 4);

    QVERIFY(m_main->controls().clearHistoryAction->isEnabled());
    m_main->controls().clearHistoryAction->trigger();
    QCOMPARE(listed(), QStringList{});
    m_saver->waitForSaves();
    QVERIFY(dorvanik::parseHistory(historyFile()).empty());
    // Nothing to go back to.
    QTest::keyClick(m_main->controls().toPashtoWordEdit, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(guitest::pageText(results()).contains(QStringLiteral("The page of moon")));
    QVERIFY(m_world->messages.shown.isEmpty());
}

// A link followed on a result page and an entry chosen in the word list join the history as a
// typed word does.
void TestHistory::linksAndTheWordListJoin()
{
    start();
    QVERIFY(lookUp(QStringLiteral("house")));
    guitest::evaluate(results(), QStringLiteral("document.getElementById('next').click(); 0"));
    QVERIFY(shows(QStringLiteral("houses")));
    m_main->lookUpWordListEntry(QStringLiteral("moon"), QStringLiteral("EnglishToPashto"));
    QVERIFY(shows(QStringLiteral("moon")));
    QTRY_COMPARE(listed(),
                 (QStringList{QStringLiteral("moon"), QStringLiteral("houses"), QStringLiteral("house")}));
}

// A word the popup shows joins the history unless the preferences say otherwise; the main
// window's steps stay where they were.
void TestHistory::popupLookupsJoin_data()
{
    QTest::addColumn<QByteArray>("preference");
    QTest::addColumn<bool>("joins");
    QTest::newRow("by default") << QByteArray() << true;
    QTest::newRow("set off") << QByteArray("[history]\npopupLookups=false\n") << false;
}

void TestHistory::popupLookupsJoin()
{
    QFETCH(QByteArray, preference);
    QFETCH(bool, joins);
    if (!preference.isEmpty()) {
        const QString path = dorvanik::preferencesPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(preference);
    }
    start();
    QVERIFY(lookUp(QStringLiteral("house")));
    QVERIFY(lookUp(QStringLiteral("moon")));
    BrowserView* popupView = m_popup->resultsView();
    bool finished = false;
    connect(popupView, &BrowserView::loadFinished, this, [&] { finished = true; });
    popupView->navigate(dorvanik::searchAddress(m_world->service.base(), QStringLiteral("star"),
                                                QStringLiteral("EnglishToPashto"), m_main->clientCode()));
    QTRY_VERIFY_WITH_TIMEOUT(finished, 15000);
    QCOMPARE(listed().contains(QStringLiteral("star")), joins);
    QTest::keyClick(m_main->controls().toPashtoWordEdit, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("house")));
}

// A second start in the same folders lists what the first looked up; a step back from the welcome
// page shows the newest.
void TestHistory::keptForTheNextStart()
{
    start();
    QVERIFY(lookUp(QStringLiteral("house")));
    QVERIFY(lookUp(QStringLiteral("moon")));
    stop();
    QFile::Permissions permissions = QFile::permissions(dorvanik::historyPath());
    QCOMPARE(permissions & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    start();
    QCOMPARE(listed(), (QStringList{QStringLiteral("moon"), QStringLiteral("house")}));
    QTest::keyClick(m_main->controls().toPashtoWordEdit, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("moon")));
    QTest::keyClick(m_main->controls().toPashtoWordEdit, Qt::Key_Left, Qt::AltModifier);
    QVERIFY(shows(QStringLiteral("house")));
    QCOMPARE(listed().size(), 2);
}

// A history file cut short and with binary in it: what can be read is listed, nothing is said,
// and the next lookup writes the file whole again.
void TestHistory::damagedFileGivesWhatCanBeRead()
{
    const QString path = dorvanik::historyPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes("dorvanik history 1\nEnglishToPashto\thouse\n\x00\xff\xfe\x80\t\x01\n"
                     "EnglishToPashto\tmoon\nEnglishToPashto\tsu"));
    file.close();

    start();
    QCOMPARE(listed(), (QStringList{QStringLiteral("moon"), QStringLiteral("house")}));
    QVERIFY(m_world->messages.shown.isEmpty());
    QVERIFY(lookUp(QStringLiteral("star")));
    m_saver->waitForSaves();
    QCOMPARE(historyFile(),
             dorvanik::historyFileText({{QStringLiteral("house"), QStringLiteral("EnglishToPashto")},
                                        {QStringLiteral("moon"), QStringLiteral("EnglishToPashto")},
                                        {QStringLiteral("star"), QStringLiteral("EnglishToPashto")}}));
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
