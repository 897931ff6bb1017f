// "Send to Anki…" in the word list window's menu: the cards go to a small stand-in for Anki's
// AnkiConnect add-on on 127.0.0.1 (Anki itself does not run here), which answers as AnkiConnect
// does and keeps every request, checked field by field. The translations come from a fixture
// dictionary service.
#include "TestWorld.h"

#include "anki_cards/AnkiCards.h"
#include "core/Preferences.h"
#include "core/WordListFile.h"
#include "startup/WindowLinks.h"
#include "word_list/WordListWindow.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Answers deckNames, createDeck, canAddNotes and addNotes as AnkiConnect does, over HTTP on
// 127.0.0.1; a note whose front its deck has is refused as a duplicate.
class FakeAnkiConnect : public QObject
{
public:
    // Port 0 lets the system pick a free port, which port() then reports; a test passes it to
    // makeWindow() so that the cards go here.
    FakeAnkiConnect()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }

    // One entry per request in the order of arrival, with headers in step with it. Tests clear
    // requests between two sendings, since actions() and notesOf() read it from the start.
    QList<QJsonObject> requests;
    QList<QByteArray> headers;
    QStringList decks = {u"Default"_s};
    QSet<QString> fronts;      // "deck/front" of the notes it has
    bool olderVersion = false; // without canAddNotesWithErrorDetail

    QStringList actions() const
    {
        QStringList list;
        for (const QJsonObject& r : requests) {
            list.append(r.value(u"action"_s).toString());
        }
        return list;
    }
    // Looks no further than the first request with this action, so a second sending is seen only
    // after requests has been cleared.
    QJsonArray notesOf(const QString& action) const
    {
        for (const QJsonObject& r : requests) {
            if (r.value(u"action"_s).toString() == action) {
                return r.value(u"params"_s).toObject().value(u"notes"_s).toArray();
            }
        }
        return {};
    }

private:
    // The deck is part of the key, so the same front in two decks gives two keys: "Pashto/woman"
    // does not make "Default/woman" a duplicate.
    static QString key(const QJsonObject& note)
    {
        return note.value(u"deckName"_s).toString() + u'/' +
               note.value(u"fields"_s).toObject().value(u"Front"_s).toString();
    }

    // Gives the "result" part of the reply. The three note actions share the loop at the end,
    // which appends one element per note, in the order of the request, because the caller matches
    // results to notes by position.
    QJsonValue answer(const QJsonObject& request)
    {
        const QString action = request.value(u"action"_s).toString();
        const QJsonObject params = request.value(u"params"_s).toObject();
        if (action == u"deckNames"_s) {
            return QJsonArray::fromStringList(decks);
        }
        if (action == u"createDeck"_s) {
            decks.append(params.value(u"deck"_s).toString());
            return 1234;
        }
        // Undefined stands for an action that is not supported, and serve() turns it into an
        // error. Null could not serve for this, as it is a valid JSON result.
        if (action == u"canAddNotesWithErrorDetail"_s && olderVersion) {
            return QJsonValue(QJsonValue::Undefined);
        }
        QJsonArray result;
        for (const QJsonValue value : params.value(u"notes"_s).toArray()) {
            const QString note = key(value.toObject());
            if (action == u"canAddNotes"_s) {
                result.append(!fronts.contains(note));
            } else if (action == u"canAddNotesWithErrorDetail"_s) {
                result.append(
                    fronts.contains(note)
                        ? QJsonObject{{u"canAdd"_s, false},
                                      {u"error"_s, u"cannot create note because it is a duplicate"_s}}
                        : QJsonObject{{u"canAdd"_s, true}});
            } else if (fronts.contains(note)) {
                // A refused note keeps its place in the list as null, so the ids after it still
                // line up with their notes.
                result.append(QJsonValue::Null);
            } else {
                fronts.insert(note);
                // The front goes in first, so the size has grown by one and each added note gets a
                // new id: with one front there before, the next id ends in 2.
                result.append(1700000000000 + fronts.size());
            }
        }
        return result;
    }

    // Bytes arrive in pieces of any size, so each socket has its own buffer and the loop takes out
    // requests only while a whole one is there. A return leaves the rest in the buffer for the
    // next readyRead.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                return;
            }
            const QByteArray header = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : header.split('\n')) {
                if (line.trimmed().toLower().startsWith("content-length:")) {
                    // Without a Content-Length line the length stays 0 and the request counts as
                    // complete at the end of its header.
                    length = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
                }
            }
            // The 4 is the blank line's "\r\n\r\n": a header of 100 bytes with a body of 50 needs
            // 154 bytes in the buffer before it can be parsed.
            if (buffer.size() < end + 4 + length) {
                return;
            }
            const QJsonObject request = QJsonDocument::fromJson(buffer.mid(end + 4, length)).object();
            // Cuts off exactly this request, so that a further one on the same connection starts
            // at the front of the buffer.
            buffer.remove(0, end + 4 + length);
            headers.append(header);
            requests.append(request);
            const QJsonValue result = answer(request);
            // An action it does not know gets AnkiConnect's error.
            const QByteArray body =
                QJsonDocument(
                    result.isUndefined()
                        ? QJsonObject{{u"result"_s, QJsonValue::Null}, {u"error"_s, u"unsupported action"_s}}
                        : QJsonObject{{u"result"_s, result}, {u"error"_s, QJsonValue::Null}})
                    .toJson(QJsonDocument::Compact);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// A hit page of the fixture dictionary, as the service writes them.
QByteArray hitPage(const QByteArray& translation, const QByteArray& note, const QByteArray& plural)
{
    // The card's back is made from three places here: the translation, the gender in the gloss and
    // the plural in the inflection table. data-result tells a hit from the miss page that init()
    // serves for other words.
    return R"(<html><body data-result="hit"><div class="entry"><p class="translation">)" + translation +
           R"(</p><p class="gloss">)" + note +
           R"(</p><table class="inflection" data-table="Noun"><tr><th scope="row">plural</th><td><a class="form">)" +
           plural + R"(</a></td></tr></table></div></body></html>)";
}

} // namespace

class TestAnkiCards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void sendsOneNotePerWordIntoTheChosenDeck();
    void wordsInTheDeckAreNotSentAgain_data();
    void wordsInTheDeckAreNotSentAgain();
    void ankiNotRunning();
    void serviceUnreachable();
    void onlyTickedWordsAreSent();
    void wordsWithoutTranslationAreTold();
    void cancelledWhileLookingUp();
    void deckChanged();

private:
    // Must come before writeList(), which opens the list in this window, and after init(), which
    // makes the world whose settings are used.
    void makeWindow(quint16 ankiPort);
    void writeList(const QStringList& entries);
    bool sendAndWait();

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<FakeAnkiConnect> m_anki;
    std::unique_ptr<WordListWindow> m_window;
    std::unique_ptr<dorvanik::AnkiCards> m_cards;
    QList<dorvanik::platform::ChoiceRequest> m_asked;
    // What the user answers when asked for a deck; no value stands for a cancelled choice.
    std::optional<QString> m_deckAnswer = u"Pashto"_s;
    QList<QStringList> m_picked;
    // The rows the user leaves ticked, as indexes into the offered words. No value means that all
    // stay ticked, which differs from an empty list, where none is.
    std::optional<QList<int>> m_pickAnswer;
};

void TestAnkiCards::init()
{
    m_world = std::make_unique<TestWorld>();
    // The route looks for the word in the raw request target, so a Pashto word has to be matched
    // in its percent-encoded UTF-8 form: the three letters are the byte pairs DA A9, D9 88 and D8
    // B1.
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.contains("word=woman")) {
            return FixtureServer::page(hitPage("ښځه", "noun (f.)", "ښځې"));
        }
        if (target.contains("word=%DA%A9%D9%88%D8%B1")) { // کور
            return FixtureServer::page(hitPage("house; home", "noun (m.); a home", "کورونه"));
        }
        return FixtureServer::page(R"(<html><body data-result="miss"></body></html>)");
    });
    m_anki = std::make_unique<FakeAnkiConnect>();
    m_asked.clear();
    m_deckAnswer = u"Pashto"_s;
    // The hook reads m_deckAnswer when the question comes, not now, so a test can change the
    // answer at any time before it triggers the action. The same holds for m_pickAnswer below.
    dorvanik::platform::setChoiceHook([this](const dorvanik::platform::ChoiceRequest& request) {
        m_asked.append(request);
        return m_deckAnswer;
    });
    m_picked.clear();
    m_pickAnswer.reset();
    // Every word stays ticked, unless a test unticks some.
    dorvanik::platform::setPickHook([this](const dorvanik::platform::PickRequest& request) {
        m_picked.append(request.items);
        if (m_pickAnswer) {
            return m_pickAnswer;
        }
        QList<int> all;
        for (int i = 0; i < request.items.size(); ++i) {
            all.append(i);
        }
        return std::optional<QList<int>>(all);
    });
}

// The hooks go first because they hold a pointer to this object. Then the cards go before the
// window they were given a pointer to, and the world goes last, since its servers and message log
// serve both.
void TestAnkiCards::cleanup()
{
    dorvanik::platform::setChoiceHook({});
    dorvanik::platform::setPickHook({});
    m_cards.reset();
    m_window.reset();
    m_anki.reset();
    m_world.reset();
}

// The window and the cards are joined by linkAnkiCards(), as neither is told of the other's
// actions and signals here; without it the menu's actions would have nothing to start.
void TestAnkiCards::makeWindow(quint16 ankiPort)
{
    m_window = std::make_unique<WordListWindow>(m_world->settings());
    m_cards = std::make_unique<dorvanik::AnkiCards>(m_world->settings(), ankiPort, m_window.get());
    dorvanik::linkAnkiCards(*m_window, *m_cards);
}

// Writes the records straight to the file and only then opens the list, so the window reads them
// as it would an existing list. Entries have the form word-direction, and repeats are kept as
// given.
void TestAnkiCards::writeList(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries) {
        bytes += dorvanik::wordListRecord(entry);
    }
    QVERIFY(QDir().mkpath(QFileInfo(dorvanik::wordListPath()).path()));
    QFile file(dorvanik::wordListPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(m_window->open(nullptr).ok());
}

// Returns whether the run came to its end, which includes runs that fail or send nothing; what
// happened is for the caller to check. The spy is made before the trigger so that no signal is
// missed.
bool TestAnkiCards::sendAndWait()
{
    QSignalSpy done(m_cards.get(), &dorvanik::AnkiCards::done);
    // trigger() does nothing on a disabled action, so this fails at once instead of waiting out
    // the time.
    if (!m_window->controls().sendToAnkiAction->isEnabled()) {
        return false;
    }
    m_window->controls().sendToAnkiAction->trigger();
    // wait() reports only a signal that arrives during the wait; the count catches one that was
    // emitted inside trigger() already.
    return done.wait(20000) || done.count() == 1;
}

void TestAnkiCards::sendsOneNotePerWordIntoTheChosenDeck()
{
    makeWindow(m_anki->port());
    // The third entry repeats the first, to show that a word listed twice is sent once.
    writeList({u"woman-EnglishToPashto"_s, u"کور-PashtoToEnglish"_s, u"woman-EnglishToPashto"_s});
    QVERIFY(sendAndWait());

    QCOMPARE(m_anki->actions(),
             QStringList({u"deckNames"_s, u"createDeck"_s, u"canAddNotesWithErrorDetail"_s, u"addNotes"_s}));
    for (const QJsonObject& request : m_anki->requests) {
        QCOMPARE(request.value(u"version"_s).toInt(), 6);
    }
    for (const QByteArray& header : m_anki->headers) {
        QVERIFY2(header.startsWith("POST / HTTP/1.1"), header.constData());
        QVERIFY2(header.contains("Host: 127.0.0.1:"), header.constData());
    }
    // The deck was asked for once, among Anki's own, and made in Anki.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.front().choices, QStringList({u"Default"_s}));
    QCOMPARE(m_anki->requests.at(1).value(u"params"_s).toObject(), QJsonObject({{u"deck"_s, u"Pashto"_s}}));
    QCOMPARE(dorvanik::storedAnkiDeck(), u"Pashto"_s);

    const QJsonArray notes = m_anki->notesOf(u"addNotes"_s);
    // What is asked about and what is added must be the same notes, field for field, or the check
    // would say nothing about the cards sent.
    QCOMPARE(notes, m_anki->notesOf(u"canAddNotesWithErrorDetail"_s));
    QCOMPARE(notes.size(), 2); // the word listed twice is one card
    // From the gloss only the gender reaches the back: "noun (m.); a home" becomes "masculine",
    // and the words after the semicolon are left out. The plural follows from the table.
    const QList<QPair<QString, QString>> expected = {
        {u"woman"_s, u"ښځه<br>feminine; plural ښځې"_s},
        {u"کور"_s, u"house; home<br>masculine; plural کورونه"_s},
    };
    for (int i = 0; i < notes.size(); ++i) {
        const QJsonObject note = notes.at(i).toObject();
        QCOMPARE(note.value(u"deckName"_s).toString(), u"Pashto"_s);
        QCOMPARE(note.value(u"modelName"_s).toString(), u"Basic"_s);
        QCOMPARE(note.value(u"fields"_s).toObject(),
                 QJsonObject({{u"Front"_s, expected[i].first}, {u"Back"_s, expected[i].second}}));
        QCOMPARE(note.value(u"options"_s).toObject().value(u"allowDuplicate"_s), QJsonValue(false));
        QCOMPARE(note.value(u"tags"_s).toArray(), QJsonArray({u"dorvanik"_s}));
    }
    QCOMPARE(m_world->messages.texts(), QStringList({u"2 cards were sent to the Anki deck \"Pashto\"."_s}));

    // Sent again: the deck is the kept one, and Anki has both words, so nothing is added.
    m_anki->requests.clear();
    m_world->messages.shown.clear();
    QVERIFY(sendAndWait());
    // m_asked was not cleared, so a count of still 1 means that the second sending asked for no
    // deck.
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_anki->actions(), QStringList({u"deckNames"_s, u"canAddNotesWithErrorDetail"_s}));
    QCOMPARE(m_world->messages.texts(),
             QStringList({u"Every word is in the Anki deck \"Pashto\" already: no card was sent."_s}));
}

void TestAnkiCards::wordsInTheDeckAreNotSentAgain_data()
{
    QTest::addColumn<bool>("olderVersion");
    QTest::addColumn<QStringList>("actions");
    // Neither row has a createDeck, since the test puts the deck into Anki beforehand. In the
    // second row the detailed question gets an error, and the plain canAddNotes follows it with
    // the same outcome.
    QTest::newRow("AnkiConnect with the reasons")
        << false << QStringList({u"deckNames"_s, u"canAddNotesWithErrorDetail"_s, u"addNotes"_s});
    QTest::newRow("an older AnkiConnect")
        << true
        << QStringList({u"deckNames"_s, u"canAddNotesWithErrorDetail"_s, u"canAddNotes"_s, u"addNotes"_s});
}

void TestAnkiCards::wordsInTheDeckAreNotSentAgain()
{
    QFETCH(bool, olderVersion);
    QFETCH(QStringList, actions);
    m_anki->olderVersion = olderVersion;
    // The deck is both stored and known to Anki, so the sending has no reason to ask for one or to
    // create it.
    QVERIFY(dorvanik::storeAnkiDeck(u"Pashto"_s).ok());
    m_anki->decks.append(u"Pashto"_s);
    m_anki->fronts.insert(u"Pashto/woman"_s);
    m_anki->fronts.insert(u"Default/کور"_s); // another deck's card is no reason to leave one out
    makeWindow(m_anki->port());
    writeList({u"woman-EnglishToPashto"_s, u"کور-PashtoToEnglish"_s});
    QVERIFY(sendAndWait());
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(m_anki->actions(), actions);
    const QJsonArray added = m_anki->notesOf(u"addNotes"_s);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).toObject().value(u"fields"_s).toObject().value(u"Front"_s).toString(), u"کور"_s);
    QCOMPARE(m_world->messages.texts(), QStringList({u"1 card was sent to the Anki deck \"Pashto\".\n\n"
                                                     "1 word was in it already and was not sent again."_s}));
}

void TestAnkiCards::ankiNotRunning()
{
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 nothing = probe.serverPort();
    probe.close();
    makeWindow(nothing);
    writeList({u"woman-EnglishToPashto"_s});
    QVERIFY(sendAndWait());
    QCOMPARE(m_world->messages.shown.size(), 1);
    QCOMPARE(m_world->messages.shown.front().kind, dorvanik::platform::MessageKind::Error);
    QVERIFY2(m_world->messages.texts().front().startsWith(u"Anki is not running"_s),
             qPrintable(m_world->messages.texts().front()));
    QVERIFY(m_world->messages.texts().front().contains(u"No card was sent."_s));
    // Nothing was asked of the user or of the dictionary for a program that is not there.
    QVERIFY(m_asked.isEmpty());
    // Together these fix the order: Anki is tried before the deck is asked for and before a word
    // is looked up, so a missing Anki costs the user nothing.
    QVERIFY(m_world->service.requestLines().isEmpty());
    QVERIFY(dorvanik::storedAnkiDeck().isEmpty());
}

// The window and the cards are made by hand here, because makeWindow() would give both the same
// settings; only the cards are to have a service that cannot be reached.
void TestAnkiCards::serviceUnreachable()
{
    QVERIFY(dorvanik::storeAnkiDeck(u"Default"_s).ok());
    m_window = std::make_unique<WordListWindow>(m_world->settings());
    const dorvanik::ServiceSettings away =
        guitest::settingsFor(guitest::unreachableBase(), m_world->site.base());
    m_cards = std::make_unique<dorvanik::AnkiCards>(away, m_anki->port(), m_window.get());
    dorvanik::linkAnkiCards(*m_window, *m_cards);
    writeList({u"woman-EnglishToPashto"_s});
    QVERIFY(sendAndWait());
    // Anki is asked for its decks first and then nothing more: with no translation at hand, not
    // even the duplicate check is made.
    QCOMPARE(m_anki->actions(), QStringList({u"deckNames"_s}));
    QCOMPARE(m_world->messages.texts(),
             QStringList({u"No card was sent: the dictionary service could not be reached for the words' "
                          "translations."_s}));
}

void TestAnkiCards::onlyTickedWordsAreSent()
{
    QVERIFY(dorvanik::storeAnkiDeck(u"Default"_s).ok());
    makeWindow(m_anki->port());
    writeList({u"woman-EnglishToPashto"_s, u"کور-PashtoToEnglish"_s, u"zzz-EnglishToPashto"_s});
    // Index 1 is the second of the three offered words.
    m_pickAnswer = QList<int>{1};
    QVERIFY(sendAndWait());
    QCOMPARE(m_picked, QList<QStringList>({{u"woman"_s, u"کور"_s, u"zzz"_s}}));
    const QJsonArray added = m_anki->notesOf(u"addNotes"_s);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).toObject().value(u"fields"_s).toObject().value(u"Front"_s).toString(), u"کور"_s);
    // A single request shows that the words are looked up after the choice, and only the ticked
    // one.
    QCOMPARE(m_world->service.requestLines().size(), 1);

    // Cancelled, or nothing ticked: nothing is asked of Anki.
    m_anki->requests.clear();
    // An empty list is an answer with nothing ticked; resetting m_pickAnswer instead would tick
    // every word.
    m_pickAnswer = QList<int>{};
    m_window->controls().sendToAnkiAction->trigger();
    // Checked straight after the trigger, with no turn of the event loop between: a run with
    // nothing to send must have ended inside trigger().
    QVERIFY(!m_cards->isBusy());
    QVERIFY(m_anki->requests.isEmpty());
}

// A word the dictionary has no entry for goes as a card with nothing on its back, and the closing
// message says so rather than count it among the cards as any other.
void TestAnkiCards::wordsWithoutTranslationAreTold()
{
    QVERIFY(dorvanik::storeAnkiDeck(u"Default"_s).ok());
    makeWindow(m_anki->port());
    // The route in init() knows no "zzz" and answers it with the miss page, which is an answer and
    // not a failure, so the run goes on.
    writeList({u"woman-EnglishToPashto"_s, u"zzz-EnglishToPashto"_s});
    QVERIFY(sendAndWait());
    const QJsonArray added = m_anki->notesOf(u"addNotes"_s);
    QCOMPARE(added.size(), 2);
    // The Back field is still sent, as an empty string, and the note keeps its place after the
    // word that was found.
    QCOMPARE(added.at(1).toObject().value(u"fields"_s).toObject(),
             QJsonObject({{u"Front"_s, u"zzz"_s}, {u"Back"_s, QString()}}));
    QCOMPARE(
        m_world->messages.texts(),
        QStringList({u"2 cards were sent to the Anki deck \"Default\".\n\n1 card has nothing on its back: "
                     "the dictionary has no entry for its word."_s}));
}

void TestAnkiCards::cancelledWhileLookingUp()
{
    QVERIFY(dorvanik::storeAnkiDeck(u"Default"_s).ok());
    m_world->service.setRoute([](const QByteArray&) {
        FixtureServer::Reply slow = FixtureServer::page(hitPage("ښځه", "noun (f.)", "ښځې"));
        // Far longer than the 20 seconds the test waits below, so a run that ends in time can have
        // ended only through the cancel button.
        slow.delayMs = 60000;
        return slow;
    });
    makeWindow(m_anki->port());
    writeList({u"woman-EnglishToPashto"_s});
    QSignalSpy done(m_cards.get(), &dorvanik::AnkiCards::done);
    m_window->controls().sendToAnkiAction->trigger();
    QProgressDialog* progress = nullptr;
    // The dialog comes up only once the run has got as far as the look-up, so the test polls for
    // it and wants it visible before it clicks.
    QTRY_VERIFY((progress = m_window->findChild<QProgressDialog*>(u"ankiProgress"_s)) != nullptr &&
                progress->isVisible());
    auto* cancelButton = progress->findChild<QPushButton*>();
    QVERIFY(cancelButton);
    QTest::mouseClick(cancelButton, Qt::LeftButton);
    // The count is looked at first because the click may end the run at once, and then there is no
    // further signal to wait for.
    QVERIFY(done.count() == 1 || done.wait(20000));
    QVERIFY(!m_cards->isBusy());
    // The cancelled run leaves Anki untouched after the first question, and the user, who knows
    // what was cancelled, gets no message.
    QCOMPARE(m_anki->actions(), QStringList({u"deckNames"_s}));
    QVERIFY(m_world->messages.shown.isEmpty());
}

void TestAnkiCards::deckChanged()
{
    QVERIFY(dorvanik::storeAnkiDeck(u"Pashto"_s).ok());
    m_anki->decks.append(u"Pashto"_s);
    makeWindow(m_anki->port());
    // The spaces around the name must not reach the stored deck, which is compared with "Words"
    // below.
    m_deckAnswer = u"  Words  "_s;
    QSignalSpy done(m_cards.get(), &dorvanik::AnkiCards::done);
    m_window->controls().ankiDeckAction->trigger();
    QVERIFY(done.wait(20000) || done.count() == 1);
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.front().suggested, u"Pashto"_s);
    // The choices come from Anki and not from the settings, so even changing the deck needs Anki's
    // answer first, and the test has to wait for done.
    QCOMPARE(m_asked.front().choices, QStringList({u"Default"_s, u"Pashto"_s}));
    QCOMPARE(dorvanik::storedAnkiDeck(), u"Words"_s);
    // A cancelled choice keeps the deck.
    m_deckAnswer.reset();
    m_window->controls().ankiDeckAction->trigger();
    // The spy still holds the signal of the first change, so the second run brings the count to 2.
    // A cancelled choice emits done as well.
    QVERIFY(done.wait(20000) || done.count() == 2);
    QCOMPARE(dorvanik::storedAnkiDeck(), u"Words"_s);
    QVERIFY(m_world->messages.shown.isEmpty());
}

DORVANIK_GUI_TEST_MAIN(TestAnkiCards)
#include "tst_anki_cards.moc"
