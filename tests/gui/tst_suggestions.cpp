// The headwords under both word fields, from the keyboard and the mouse, against a fixture service
// that answers the suggestion address (or, for the faults, does not).
#include "FixtureServer.h"
#include "GuiTest.h"
#include "TestWorld.h"

#include "core/WordSuggestions.h"
#include "main_window/MainWindow.h"
#include "platform/QuickRequest.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/SuggestionList.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using dorvanik::platform::QuickRequest;
using dorvanik::platform::SuggestionList;

namespace {

// Order counts here, because the fixture answers in it and the rows expect it. "wat" gives water,
// watch, waterfall at rows 0 to 2; "wa" gives all five.
const QStringList kEnglish = {QStringLiteral("water"), QStringLiteral("watch"), QStringLiteral("waterfall"),
                              QStringLiteral("wait"), QStringLiteral("walk")};
// The prefix "کو" matches the first two words and leaves out the third.
const QStringList kPashto = {QStringLiteral("کور"), QStringLiteral("کورنۍ"), QStringLiteral("کال")};

// The fixture's dictionary: the words that begin with the prefix, in the order above.
FixtureServer::Reply suggestAnswer(const QByteArray& target)
{
    // The query stays percent-encoded until it has been split into items, so an encoded "&" or "="
    // inside a word cannot cut it in two; only the prefix value is then fully decoded.
    const QUrlQuery query(QUrl::fromEncoded(target).query(QUrl::FullyEncoded));
    const QString prefix = query.queryItemValue(QStringLiteral("prefix"), QUrl::FullyDecoded);
    // Only the start of the lang value is looked at; a request without lang gets the English
    // words.
    const bool pashto = query.queryItemValue(QStringLiteral("lang")).startsWith(QLatin1String("PashtoTo"));
    QJsonArray words;
    for (const QString& w : pashto ? kPashto : kEnglish) {
        // An empty prefix matches every word. A field that asked after being emptied would
        // therefore get a full list, which the "Backspace to empty" row would notice.
        if (w.startsWith(prefix)) {
            words.append(w);
        }
    }
    // The prefix goes back with the words because an answer for another prefix must not be shown,
    // as the "another prefix's words" row checks.
    const QJsonObject answer{{QStringLiteral("prefix"), prefix}, {QStringLiteral("words"), words}};
    return FixtureServer::Reply{200, QJsonDocument(answer).toJson(QJsonDocument::Compact),
                                "application/json; charset=utf-8"};
}

// Applies the same filter in the same order as suggestAnswer, so its result is exactly the list
// the window should show for that prefix.
QStringList startingWith(const QStringList& words, const QString& prefix)
{
    QStringList found;
    for (const QString& w : words) {
        if (w.startsWith(prefix)) {
            found.append(w);
        }
    }
    return found;
}

} // namespace

// Each test gets a fresh world from init, opens the window with showForm, sends events to a word
// field and then checks the field, its list and the request targets the fixture service recorded.
// The helpers field, list and ui reach through m_form, so they may be used only after showForm.
class TestSuggestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void clickSearchesWord();
    void composingKeepsKeysInField();
    void serviceWithoutAddressShowsNothing_data();
    void serviceWithoutAddressShowsNothing();

private:
    // Called by each test rather than by init, so that a test can first replace the service's
    // route.
    void showForm();
    QLineEdit* field(bool pashto) const { return pashto ? ui().pashtoWordEdit : ui().toPashtoWordEdit; }
    SuggestionList* list(bool pashto) const
    {
        return pashto ? ui().pashtoSuggestions : ui().toPashtoSuggestions;
    }
    // Types text into the field as a keyboard layout delivers it, a character a key.
    static void type(QLineEdit* edit, const QString& text);
    // The search requests received so far. Tests compare the whole list, so a second, unwanted
    // search fails them just as a missing one does.
    QList<QByteArray> searches() const
    {
        return m_world->service.targetsStartingWith("/dorvanik/searchDesktop.php");
    }
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    // Declared before m_form, so that even without cleanup the window would be destroyed before
    // the world it was built on.
    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_form;
};

void TestSuggestions::init()
{
    m_world = std::make_unique<TestWorld>();
    // Set before any window exists, so its first requests are already answered. Whatever is not a
    // suggestion request, searches included, gets the same small page.
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/suggest.php")) {
            return suggestAnswer(target);
        }
        return FixtureServer::page("<html><body>Result</body></html>");
    });
}

// The window goes first because it was built with the world's settings and talks to its service. A
// test that stopped before showForm leaves m_form null, and resetting that does nothing.
void TestSuggestions::cleanup()
{
    m_form.reset();
    m_world.reset();
}

// Returns to the test once the window is active and the results view has a document, so that
// typing starts from a settled window.
void TestSuggestions::showForm()
{
    m_form = std::make_unique<MainWindow>(m_world->settings());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(ui().resultsView->hasDocument());
}

// Sends the events straight to the field and synchronously, so the text has been handled when this
// returns. The words in use have one QChar per letter, which the loop relies on.
void TestSuggestions::type(QLineEdit* edit, const QString& text)
{
    for (const QChar c : text) {
        // The key code is 0 and only the text carries the letter: Pashto letters need no Qt::Key
        // value this way, and the line edit inserts the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Each row types a prefix, waits for its list, presses the keys and states what must remain. The
// searched column tells null from empty, so a row without a search must use QString().
void TestSuggestions::keys_data()
{
    QTest::addColumn<bool>("pashto");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("text");      // in the field afterwards
    QTest::addColumn<QStringList>("words"); // in the list afterwards; empty: closed
    QTest::addColumn<QString>("searched");  // the word searched; null: no search
    QTest::addColumn<int>("cursor");        // the field's cursor afterwards; -1: at the end

    const QList<int> enter{Qt::Key_Return};
    // Typing "wat" brings three words with none chosen, row -1. Down moves to row 0 and puts
    // "water" in the field, and Enter searches that.
    QTest::newRow("Down, Enter: the first word searched")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Down, Qt::Key_Return}
        << QStringLiteral("water") << QStringList{} << QStringLiteral("water") << -1;
    QTest::newRow("Down, Down, Enter: the second")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
        << QStringLiteral("watch") << QStringList{} << QStringLiteral("watch") << -1;
    // Four presses over three words go through rows 0, 1, 2 and 2 again: no wrapping to the top.
    QTest::newRow("Down past the end stays on the last")
        << false << QStringLiteral("wat")
        << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
        << QStringLiteral("waterfall") << QStringList{} << QStringLiteral("waterfall") << -1;
    // From row -1, Up goes to the last row, here 2.
    QTest::newRow("Up with none chosen: the last")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Up, Qt::Key_Return}
        << QStringLiteral("waterfall") << QStringList{} << QStringLiteral("waterfall") << -1;
    // Up from row 0 returns to row -1, and the field must get back "wat" in place of "water".
    QTest::newRow("Down, Up: back to the text as typed, Enter searches it")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
        << QStringLiteral("wat") << QStringList{} << QStringLiteral("wat") << -1;
    QTest::newRow("Enter with nothing chosen searches what is typed")
        << false << QStringLiteral("wat") << enter << QStringLiteral("wat") << QStringList{}
        << QStringLiteral("wat") << -1;
    // Down has already written "water" into the field, so Escape has to restore the typed text as
    // well as close the list.
    QTest::newRow("Escape closes, the field as typed")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << QStringLiteral("wat")
        << QStringList{} << QString() << -1;
    QTest::newRow("Escape, then Enter searches what is typed")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return}
        << QStringLiteral("wat") << QStringList{} << QStringLiteral("wat") << -1;
    QTest::newRow("Backspace edits the field, the list follows")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Backspace} << QStringLiteral("wa")
        << startingWith(kEnglish, QStringLiteral("wa")) << QString() << -1;
    QTest::newRow("Backspace to empty: no list")
        << false << QStringLiteral("w") << QList<int>{Qt::Key_Backspace} << QStringLiteral("")
        << QStringList{} << QString() << -1;
    // The cursor starts at 3 after typing and goes to 0, 1, 3 and then 2. The list stays open,
    // since the text never changes.
    QTest::newRow("Home, End, Left and Right stay the field's")
        << false << QStringLiteral("wat")
        << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_End, Qt::Key_Left} << QStringLiteral("wat")
        << startingWith(kEnglish, QStringLiteral("wat")) << QString() << 2;
    // Choosing a word replaces the whole text wherever the cursor stood, and leaves the cursor at
    // the end.
    QTest::newRow("Home, then Down still chooses")
        << false << QStringLiteral("wat") << QList<int>{Qt::Key_Home, Qt::Key_Down, Qt::Key_Return}
        << QStringLiteral("water") << QStringList{} << QStringLiteral("water") << -1;
    QTest::newRow("Pashto field: Down, Enter")
        << true << QStringLiteral("کو") << QList<int>{Qt::Key_Down, Qt::Key_Return} << QStringLiteral("کور")
        << QStringList{} << QStringLiteral("کور") << -1;
    QTest::newRow("Pashto field: Escape") << true << QStringLiteral("کو") << QList<int>{Qt::Key_Escape}
                                          << QStringLiteral("کو") << QStringList{} << QString() << -1;
    QTest::newRow("Pashto field: Backspace")
        << true << QStringLiteral("کور") << QList<int>{Qt::Key_Backspace} << QStringLiteral("کو")
        << startingWith(kPashto, QStringLiteral("کو")) << QString() << -1;
}

void TestSuggestions::keys()
{
    QFETCH(bool, pashto);
    QFETCH(QString, typed);
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(QString, searched);
    QFETCH(int, cursor);
    showForm();
    QLineEdit* edit = field(pashto);
    edit->setFocus();
    type(edit, typed);
    // Waits for the service's answer before any key is pressed; Down on a list that has not
    // arrived would have nothing to choose.
    QTRY_COMPARE(list(pashto)->words(), startingWith(pashto ? kPashto : kEnglish, typed));
    // A new list starts with no word chosen, which the rows count their key presses from.
    QCOMPARE(list(pashto)->currentRow(), -1);

    for (const int key : keys) {
        QTest::keyClick(edit, Qt::Key(key));
    }
    QCOMPARE(edit->text(), text);
    // A cursor of -1 stands for the end of the text: 5 for "water".
    QCOMPARE(edit->cursorPosition(), cursor < 0 ? text.size() : cursor);
    // This one waits, unlike the text check, because after Backspace the new list comes from the
    // service.
    QTRY_COMPARE(list(pashto)->words(), words);
    // The keyboard never left the field.
    QCOMPARE(QApplication::focusWidget(), edit);
    // Without a search there must be neither a progress bar nor a request.
    if (searched.isNull()) {
        QVERIFY(!ui().searchProgress->isVisible());
        QVERIFY(searches().isEmpty());
    } else {
        const QString lang = pashto ? QStringLiteral("PashtoToEnglish") : QStringLiteral("EnglishToPashto");
        // The word travels as percent-encoded UTF-8: "کور" becomes %DA%A9%D9%88%D8%B1.
        const QByteArray target = "/dorvanik/searchDesktop.php?word=" + QUrl::toPercentEncoding(searched) +
                                  "&lang=" + lang.toLatin1() + "&code=4286";
        QTRY_COMPARE(searches(), QList<QByteArray>{target});
    }
    // A search leaves no list behind, and an answer still on the way does not bring one back.
    if (!searched.isNull()) {
        QVERIFY(list(pashto)->words().isEmpty());
        // The English field's WordSuggestions is taken as the first child found and the Pashto
        // one's as the second, so this depends on their order in the window. Ticket 0 is expected
        // once no answer is awaited.
        QCOMPARE(m_form->findChildren<dorvanik::WordSuggestions*>().at(pashto ? 1 : 0)->pendingTicket(),
                 quint64(0));
    }
}

void TestSuggestions::clickSearchesWord()
{
    showForm();
    // The first activation's language request is in before later ones are counted from it.
    QTRY_COMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    QLineEdit* edit = ui().toPashtoWordEdit;
    edit->setFocus();
    type(edit, QStringLiteral("wa"));
    SuggestionList* words = ui().toPashtoSuggestions;
    QTRY_COMPARE(words->words(), startingWith(kEnglish, QStringLiteral("wa")));
    // The list shows inside the window, over what lies under the field, and takes no keyboard.
    QVERIFY(words->isVisible());
    // The list belongs to the main window and is no window of its own, so showing it cannot take
    // the activation away.
    QCOMPARE(words->window(), m_form.get());
    QCOMPARE(QApplication::focusWidget(), edit);

    // Row 2 for "wa" is "waterfall". The rectangle is in viewport coordinates, so the mouse events
    // go to the viewport and not to the list itself.
    const QRect third = words->visualItemRect(words->item(2));
    QTest::mouseMove(words->viewport(), third.center());
    QTest::mouseClick(words->viewport(), Qt::LeftButton, Qt::NoModifier, third.center());
    QCOMPARE(edit->text(), QStringLiteral("waterfall"));
    QVERIFY(ui().searchProgress->isVisible());
    QTRY_COMPARE(
        searches(),
        QList<QByteArray>{"/dorvanik/searchDesktop.php?word=waterfall&lang=EnglishToPashto&code=4286"});
    QVERIFY(!words->isVisible());
    // The click changed neither the keyboard's place nor the window's activation.
    QCOMPARE(QApplication::focusWidget(), edit);
    QCOMPARE(QApplication::activeWindow(), m_form.get());
    // Still the single request from the first activation: the click has not set off the activation
    // steps again.
    QCOMPARE(m_world->service.targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
}

void TestSuggestions::composingKeepsKeysInField()
{
    showForm();
    QLineEdit* edit = ui().pashtoWordEdit;
    edit->setFocus();
    type(edit, QStringLiteral("کو"));
    QTRY_VERIFY(!ui().pashtoSuggestions->words().isEmpty());
    // An input method composes a letter: its keys are not the list's.
    QInputMethodEvent composing(QStringLiteral("ر"), {});
    QApplication::sendEvent(edit, &composing);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Escape);
    // Down chose nothing and Escape closed nothing, as both keys belonged to the input method.
    QCOMPARE(ui().pashtoSuggestions->currentRow(), -1);
    QVERIFY(ui().pashtoSuggestions->isVisible());
    // The letter committed is an edit like a typed one.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ر"));
    QApplication::sendEvent(edit, &commit);
    QCOMPARE(edit->text(), QStringLiteral("کور"));
    QTRY_COMPARE(ui().pashtoSuggestions->words(), startingWith(kPashto, QStringLiteral("کور")));
    // With composing over, the same key moves the list from row -1 to 0 again.
    QTest::keyClick(edit, Qt::Key_Down);
    QCOMPARE(ui().pashtoSuggestions->currentRow(), 0);
}

// Five ways to get no usable words: two error statuses, a body that is not JSON, proper JSON for a
// prefix nobody typed, and the right words after 5 seconds.
void TestSuggestions::serviceWithoutAddressShowsNothing_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delayMs");
    QTest::newRow("no such address") << 404 << QByteArray("<html><body>Not found</body></html>") << 0;
    QTest::newRow("server error") << 500 << QByteArray("<html><body>Error</body></html>") << 0;
    QTest::newRow("a page, not words") << 200 << QByteArray("<html><body>Result</body></html>") << 0;
    QTest::newRow("another prefix's words") << 200 << QByteArray(R"({"prefix":"x","words":["water"]})") << 0;
    QTest::newRow("too late") << 200 << QByteArray(R"({"prefix":"wat","words":["water"]})") << 5000;
}

void TestSuggestions::serviceWithoutAddressShowsNothing()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delayMs);
    // Captures by copy, because the route stays in the service after this function has returned,
    // until cleanup. Every body is sent as application/json, so the type does not give the HTML
    // ones away.
    m_world->service.setRoute([=](const QByteArray& target) {
        if (target.startsWith("/dorvanik/suggest.php")) {
            FixtureServer::Reply reply{status, body, "application/json"};
            reply.delayMs = delayMs;
            return reply;
        }
        return FixtureServer::page("<html><body>Result</body></html>");
    });
    showForm();
    auto* request = m_form->findChildren<QuickRequest*>().at(0);
    // The spy has to exist before the typing that causes the request, or an early answer would be
    // missed.
    QSignalSpy answered(request, &QuickRequest::answered);
    QLineEdit* edit = ui().toPashtoWordEdit;
    edit->setFocus();
    type(edit, QStringLiteral("wat"));
    QVERIFY(answered.wait(5000));
    // The signal's second argument is the HTTP status. The late row expects 0, since the request
    // gives up before the reply arrives.
    QCOMPARE(answered.at(0).at(1).toInt(), delayMs > 0 ? 0 : status);
    QVERIFY(!ui().toPashtoSuggestions->isVisible());
    // A failed suggestion is silent: the user gets no message about it.
    QVERIFY(m_world->messages.shown.isEmpty());
    // The field works as ever.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Return);
    // With no list open, Down leaves the text alone and Enter searches "wat" as typed.
    QCOMPARE(edit->text(), QStringLiteral("wat"));
    QTRY_COMPARE(searches(),
                 QList<QByteArray>{"/dorvanik/searchDesktop.php?word=wat&lang=EnglishToPashto&code=4286"});
}

DORVANIK_GUI_TEST_MAIN(TestSuggestions)
#include "tst_suggestions.moc"
