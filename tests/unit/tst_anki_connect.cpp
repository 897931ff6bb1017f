// The requests made of AnkiConnect, field by field, the reading of its answers, the notes made of
// a word, and what a search page tells of a word for its card.
#include "core/AnkiConnect.h"
#include "core/WordListExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;
using dorvanik::AnkiNote;
using dorvanik::WordFacts;

// Checks, on data held in memory, how a word becomes an Anki card and how AnkiConnect is spoken
// to, with no Anki running and nothing sent. Requests are built by the library and parsed back
// into JSON objects. Canned answers are read into values or into the message shown for a failure.
// Search pages yield WordFacts, the same type from which ankiNote makes the two sides of a card,
// so those two tables together cover the way from page to note.
Q_DECLARE_METATYPE(WordFacts)
Q_DECLARE_METATYPE(AnkiNote)

class TestAnkiConnect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requests_data();
    void requests();
    void noteRequestFields();
    void notes_data();
    void notes();
    void deckNamesAnswer_data();
    void deckNamesAnswer();
    void noteAnswers_data();
    void noteAnswers();
    void unsupportedAction_data();
    void unsupportedAction();
    void wordFacts_data();
    void wordFacts();
};

namespace {

// Turns a request back into an object so that tests compare fields; comparing bytes would tie them
// to key order and spacing.
QJsonObject parsed(const QByteArray& json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A failed QCOMPARE leaves by a bare return, which does not compile in a function that returns
    // a value, so it sits in a lambda without a result. The failure is recorded and the function
    // goes on; a request that is not JSON then gives an empty object, and the caller's comparisons
    // fail as well.
    [&] {
        QCOMPARE(error.error, QJsonParseError::NoError);
    }();
    return document.object();
}

} // namespace

void TestAnkiConnect::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("params");
    QTest::newRow("deck names") << dorvanik::deckNamesRequest() << u"deckNames"_s << QJsonObject();
    // The quotes in the name show that it is escaped as JSON: pasted in as it is, it would end the
    // string early.
    QTest::newRow("create deck") << dorvanik::createDeckRequest(QStringLiteral("Pashto \"words\""))
                                 << u"createDeck"_s << QJsonObject{{u"deck"_s, u"Pashto \"words\""_s}};
    // The name must arrive whole, as one string, with its "::" untouched.
    QTest::newRow("deck with a path") << dorvanik::createDeckRequest(QStringLiteral("Languages::Pashto"))
                                      << u"createDeck"_s << QJsonObject{{u"deck"_s, u"Languages::Pashto"_s}};
}

void TestAnkiConnect::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, action);
    QFETCH(QJsonObject, params);
    const QJsonObject body = parsed(request);
    QCOMPARE(body.value(u"action"_s).toString(), action);
    // toInt() gives 0 for a missing field or for text, so 6 also shows that the version is sent as
    // a number.
    QCOMPARE(body.value(u"version"_s).toInt(), 6);
    QCOMPARE(body.value(u"params"_s).toObject(), params);
    // A missing params also reads as an empty object, so the comparison above cannot tell the two
    // apart. This one can: a request without parameters must leave the key out, and one with
    // parameters must have it.
    QCOMPARE(body.contains(u"params"_s), !params.isEmpty());
}

void TestAnkiConnect::noteRequestFields()
{
    // The two notes run in opposite directions, one with English in front and one with Pashto, so
    // front and back taken the wrong way round would show in either.
    const std::vector<AnkiNote> notes = {{u"Pashto"_s, u"woman"_s, u"ښځه"_s},
                                         {u"Pashto"_s, u"کور"_s, u"house"_s}};
    // All three requests must carry the same list of notes, so one loop checks them. Only their
    // action differs, and that is compared after the loop.
    for (const QByteArray& request : {dorvanik::canAddNotesRequest(notes), dorvanik::noteChecksRequest(notes),
                                      dorvanik::addNotesRequest(notes)}) {
        const QJsonObject body = parsed(request);
        QCOMPARE(body.value(u"version"_s).toInt(), 6);
        const QJsonArray list = body.value(u"params"_s).toObject().value(u"notes"_s).toArray();
        QCOMPARE(list.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QJsonObject note = list.at(i).toObject();
            QCOMPARE(note.value(u"deckName"_s).toString(), QStringLiteral("Pashto"));
            QCOMPARE(note.value(u"modelName"_s).toString(), QStringLiteral("Basic"));
            const QJsonObject fields = note.value(u"fields"_s).toObject();
            // keys() comes sorted, hence Back before Front. Comparing the whole list also shows
            // that no other field is sent.
            QCOMPARE(fields.keys(), QStringList({u"Back"_s, u"Front"_s}));
            QCOMPARE(fields.value(u"Front"_s).toString(), notes[size_t(i)].front);
            QCOMPARE(fields.value(u"Back"_s).toString(), notes[size_t(i)].back);
            const QJsonObject options = note.value(u"options"_s).toObject();
            // Compared as a JSON value because toBool() gives false for a missing field too. A
            // request that left the option out would then pass unnoticed.
            QCOMPARE(options.value(u"allowDuplicate"_s), QJsonValue(false));
            QCOMPARE(options.value(u"duplicateScope"_s).toString(), QStringLiteral("deck"));
            QCOMPARE(note.value(u"tags"_s).toArray(), QJsonArray({u"dorvanik"_s}));
        }
    }
    QCOMPARE(parsed(dorvanik::canAddNotesRequest(notes)).value(u"action"_s).toString(),
             QStringLiteral("canAddNotes"));
    QCOMPARE(parsed(dorvanik::addNotesRequest(notes)).value(u"action"_s).toString(),
             QStringLiteral("addNotes"));
    // This is the action an AnkiConnect may answer with "unsupported action", the case
    // isUnsupportedAction has to recognise.
    QCOMPARE(parsed(dorvanik::noteChecksRequest(notes)).value(u"action"_s).toString(),
             QStringLiteral("canAddNotesWithErrorDetail"));
}

void TestAnkiConnect::notes_data()
{
    QTest::addColumn<QString>("word");
    // WordFacts and AnkiNote can be columns of a table only because they are declared as metatypes
    // at the top.
    QTest::addColumn<WordFacts>("facts");
    QTest::addColumn<AnkiNote>("note");
    // The back is the translation, a line break, the gender, and the plural after a semicolon.
    QTest::newRow("noun with gender and plural")
        << u"woman"_s << WordFacts{u"ښځه; مېرمن"_s, u"feminine"_s, u"ښځې"_s}
        << AnkiNote{u"Deck"_s, u"woman"_s, u"ښځه; مېرمن<br>feminine; plural ښځې"_s};
    // Without a plural the semicolon goes as well, so nothing is left hanging after the gender.
    QTest::newRow("gender alone") << u"کور"_s << WordFacts{u"house"_s, u"masculine"_s, u""_s}
                                  << AnkiNote{u"Deck"_s, u"کور"_s, u"house<br>masculine"_s};
    // With neither gender nor plural there is no second line, and so no line break either.
    QTest::newRow("translation alone")
        << u"go"_s << WordFacts{u"تلل"_s, u""_s, u""_s} << AnkiNote{u"Deck"_s, u"go"_s, u"تلل"_s};
    // A word without facts still makes a note, with an empty back.
    QTest::newRow("nothing known") << u"zzz"_s << WordFacts{} << AnkiNote{u"Deck"_s, u"zzz"_s, u""_s};
    // Word, translation and plural are all escaped, while the line break that ankiNote adds itself
    // stays markup. The gender is empty here, so the second line begins with "plural" and has no
    // semicolon before it.
    QTest::newRow("markup from a page stays text")
        << u"<b>x</b>"_s << WordFacts{u"<script>alert(1)</script> & \"y\""_s, u""_s, u"<i>"_s}
        << AnkiNote{u"Deck"_s, u"&lt;b&gt;x&lt;/b&gt;"_s,
                    u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;y&quot;<br>plural &lt;i&gt;"_s};
    // The literal's length counts the NUL, so it really reaches ankiNote. It must vanish from the
    // front and the back alike, without cutting off the "b" that follows it.
    QTest::newRow("NUL dropped") << QStringLiteral("a\u0000b")
                                 << WordFacts{QStringLiteral("c\u0000"), u""_s, u""_s}
                                 << AnkiNote{u"Deck"_s, u"ab"_s, u"c"_s};
    // 5000 letters are cut to 4000 and an ellipsis is added, so the longest front here is 4001
    // characters.
    QTest::newRow("long text cut") << QString(5000, u'a') << WordFacts{}
                                   << AnkiNote{u"Deck"_s, QString(4000, u'a') + QChar(0x2026), u""_s};
}

void TestAnkiConnect::notes()
{
    QFETCH(QString, word);
    QFETCH(WordFacts, facts);
    QFETCH(AnkiNote, note);
    const AnkiNote made = dorvanik::ankiNote(QStringLiteral("Deck"), word, facts);
    // Fields are compared one at a time, so a failure names the side of the card that is wrong.
    QCOMPARE(made.deck, note.deck);
    QCOMPARE(made.front, note.front);
    QCOMPARE(made.back, note.back);
}

void TestAnkiConnect::deckNamesAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("names");
    // An empty error means that the answer must be read successfully; otherwise it is the exact
    // message expected, and the names are not compared.
    QTest::addColumn<QString>("error");
    QTest::newRow("decks") << QByteArray(R"({"result": ["Default", "Pashto"], "error": null})")
                           << QStringList{u"Default"_s, u"Pashto"_s} << QString();
    // An empty list is a valid answer and must not be taken for a failure.
    QTest::newRow("no deck") << QByteArray(R"({"result": [], "error": null})") << QStringList() << QString();
    // Text in the error field is passed on to the user after a fixed beginning.
    QTest::newRow("Anki's error") << QByteArray(R"({"result": null, "error": "collection is not available"})")
                                  << QStringList()
                                  << u"Anki refused the request: collection is not available"_s;
    // An error that is not text still counts as a refusal, but its value is left out, so the
    // sentence ends without a reason.
    QTest::newRow("error of no text")
        << QByteArray(R"({"result": null, "error": 5})") << QStringList() << u"Anki refused the request."_s;
    QTest::newRow("not JSON") << QByteArray("<html>") << QStringList()
                              << u"Anki's answer could not be read."_s;
    // A result alone is not enough: the error field has to be present, even when it is null.
    QTest::newRow("no error field") << QByteArray(R"({"result": []})") << QStringList()
                                    << u"Anki's answer could not be read."_s;
    QTest::newRow("an older protocol's bare list")
        << QByteArray(R"(["Default"])") << QStringList() << u"Anki's answer could not be read."_s;
    // One name of the wrong type makes the whole answer unreadable. The good name before it is not
    // returned as a partial list.
    QTest::newRow("a name that is no text") << QByteArray(R"({"result": ["a", 1], "error": null})")
                                            << QStringList() << u"Anki's answer could not be read."_s;
}

void TestAnkiConnect::deckNamesAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    const auto read = dorvanik::readDeckNames(answer);
    // Checks first that success or failure is as expected, so the branch below compares the right
    // side of the result.
    QCOMPARE(read.ok(), error.isEmpty());
    if (read) {
        QCOMPARE(read.value(), names);
    } else {
        QCOMPARE(read.error().message, error);
    }
}

namespace {

// What an answer about two notes was read as, in words: "new,in deck", "added,refused", or the error.
QString readAs(const QString& action, const QByteArray& answer)
{
    QStringList words;
    if (action == u"addNotes"_s) {
        // The 2 is the number of notes the answer is supposed to be about; the reader needs it to
        // notice an answer of another length.
        const auto added = dorvanik::readAddNotes(answer, 2);
        if (!added) {
            return added.error().message;
        }
        for (const bool one : added.value()) {
            words.append(one ? u"added"_s : u"refused"_s);
        }
        return words.join(u',');
    }
    // Both readers give the same type, which lets one loop handle their results. Any action other
    // than addNotes and canAddNotes is read as the detailed check, so a misspelt action in a row
    // would end up here.
    const auto checks = action == u"canAddNotes"_s ? dorvanik::readCanAddNotes(answer, 2)
                                                   : dorvanik::readNoteChecks(answer, 2);
    if (!checks) {
        return checks.error().message;
    }
    for (const dorvanik::NoteCheck& check : checks.value()) {
        // There is no default on purpose of coverage: a kind not listed here would add no word,
        // and the row's comparison would then come out one word short.
        switch (check.kind) {
        case dorvanik::NoteCheck::Kind::New:
            words.append(u"new"_s);
            break;
        case dorvanik::NoteCheck::Kind::InDeck:
            words.append(u"in deck"_s);
            break;
        case dorvanik::NoteCheck::Kind::Refused:
            words.append(u"refused: "_s + check.reason);
            break;
        }
    }
    return words.join(u',');
}

} // namespace

void TestAnkiConnect::noteAnswers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("read");
    const QString unreadable = u"Anki's answer could not be read."_s;
    // Answers belong to notes by position. This action says only yes or no, so a no is read as the
    // note being in the deck already.
    QTest::newRow("can add one of two")
        << u"canAddNotes"_s << QByteArray(R"({"result": [false, true], "error": null})") << u"in deck,new"_s;
    // One answer for two notes cannot be matched to them, so nothing is read from it.
    QTest::newRow("can add: too few")
        << u"canAddNotes"_s << QByteArray(R"({"result": [true], "error": null})") << unreadable;
    // Numbers are not taken for booleans, even 1 and 0.
    QTest::newRow("can add: not booleans")
        << u"canAddNotes"_s << QByteArray(R"({"result": [1, 0], "error": null})") << unreadable;
    // Both notes have canAdd false, and the error text decides between them. The one about a
    // duplicate becomes "in deck"; any other is a refusal that keeps Anki's own words as its
    // reason.
    QTest::newRow("checks: a duplicate and a note type Anki lacks")
        << u"canAddNotesWithErrorDetail"_s
        << QByteArray(
               R"({"result": [{"canAdd": false, "error": "cannot create note because it is a duplicate"},)"
               R"( {"canAdd": false, "error": "model was not found: Basic"}], "error": null})")
        << u"in deck,refused: model was not found: Basic"_s;
    // A note that can be added needs no error field of its own, unlike the answer as a whole.
    QTest::newRow("checks: both new")
        << u"canAddNotesWithErrorDetail"_s
        << QByteArray(R"({"result": [{"canAdd": true}, {"canAdd": true}], "error": null})") << u"new,new"_s;
    // The second note is complete, but the missing canAdd of the first makes the entire answer
    // unreadable.
    QTest::newRow("checks: no canAdd")
        << u"canAddNotesWithErrorDetail"_s
        << QByteArray(R"({"result": [{}, {"canAdd": true}], "error": null})") << unreadable;
    // A number is the id of a note that was added, and null is a note that was refused. The id
    // does not fit in 32 bits, so a reader that went through int would lose it.
    QTest::newRow("added one, refused one")
        << u"addNotes"_s << QByteArray(R"({"result": [1496198395707, null], "error": null})")
        << u"added,refused"_s;
    // An id has to be a number; text that merely looks like one is not accepted.
    QTest::newRow("added: an id that is text")
        << u"addNotes"_s << QByteArray(R"({"result": ["1", 2], "error": null})") << unreadable;
    // Here the error is for the request as a whole and the result is null, so the mention of a
    // duplicate is not turned into a word for each note.
    QTest::newRow("added: Anki's error")
        << u"addNotes"_s
        << QByteArray(R"({"result": null, "error": "cannot create note because it is a duplicate"})")
        << u"Anki refused the request: cannot create note because it is a duplicate"_s;
}

void TestAnkiConnect::noteAnswers()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(QString, read);
    QCOMPARE(readAs(action, answer), read);
}

void TestAnkiConnect::unsupportedAction_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("unsupported");
    QTest::newRow("an older AnkiConnect")
        << QByteArray(R"({"result": null, "error": "unsupported action"})") << true;
    // Only the one error text counts, not every answer that carries an error.
    QTest::newRow("another error") << QByteArray(
                                          R"({"result": null, "error": "collection is not available"})")
                                   << false;
    QTest::newRow("an answer") << QByteArray(R"({"result": [], "error": null})") << false;
    // The right words outside JSON do not count, since the error has to be read from its field.
    QTest::newRow("not JSON") << QByteArray("unsupported action") << false;
}

void TestAnkiConnect::unsupportedAction()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, unsupported);
    QCOMPARE(dorvanik::isUnsupportedAction(answer), unsupported);
}

void TestAnkiConnect::wordFacts_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<WordFacts>("facts");
    // Shared by two rows below. The columns are direct and oblique, the rows singular and plural,
    // and some cells hold a romanization after the form. The plural wanted is the linked form in
    // the direct cell of the plural row, ښځې, without its romanization and without the oblique ښځو
    // beside it.
    const QByteArray table =
        R"(<table class="inflection" data-table="Noun"><caption>Noun</caption><tr><td></td><th scope="col">direct</th>)"
        R"(<th scope="col">oblique</th></tr><tr><th scope="row">singular</th><td><a class="form" href="/a">ښځه</a> )"
        R"(<span class="romanization">x̌ədzá</span></td><td><a class="form">ښځې</a></td></tr><tr class="more">)"
        R"(<th scope="row">plural</th><td><a class="form" href="/b">ښځې</a> <span class="romanization">x̌ədzé</span>)"
        R"(</td><td><a class="form">ښځو</a></td></tr></table>)";
    // "(f.)" in the gloss becomes "feminine". The table lies inside a details element, and being
    // folded away must not hide it from the reader.
    QTest::newRow("to Pashto: gender of the first note, plural folded away")
        << QByteArray(
               R"(<body data-result="hit"><div class="entry"><p class="headword">woman</p>)"
               R"(<div class="pashto-line"><p class="translation">ښځه</p></div><p class="gloss">noun (f.)</p>)"
               R"(<details class="inflection"><summary>Forms</summary>)") +
               table + R"(</details></div></body>)"
        << WordFacts{u"ښځه"_s, u"feminine"_s, u"ښځې"_s};
    // Two translations are joined as "house; home", while the gender comes from the first gloss
    // alone, so the later "(f.)" changes nothing. The sense after the semicolon is not part of the
    // gender, and without a table the plural stays empty.
    QTest::newRow("from Pashto: masculine, note with a sense")
        << QByteArray(
               R"(<body data-result="hit"><div class="entry"><div class="pashto-line"><p class="headword">کور</p>)"
               R"(</div><p class="translation">house</p><p class="gloss">noun (m.); a home</p>)"
               R"(<p class="translation">home</p><p class="gloss">noun (f.)</p></div></body>)")
        << WordFacts{u"house; home"_s, u"masculine"_s, u""_s};
    // A gloss without a gender in brackets leaves the gender empty rather than guessed.
    QTest::newRow("a verb: no gender")
        << QByteArray(R"(<body data-result="hit"><div class="entry"><p class="translation">تلل</p>)"
                      R"(<p class="gloss">verb</p></div></body>)")
        << WordFacts{u"تلل"_s, u""_s, u""_s};
    // Only the first entry is read. It has neither gloss nor table, and must not borrow the
    // feminine gender or the plural of the entry after it.
    QTest::newRow("the second entry's table is not the first's")
        << QByteArray(R"(<body data-result="hit"><div class="entry"><p class="translation">a</p></div>)"
                      R"(<div class="entry"><p class="translation">b</p><p class="gloss">noun (f.)</p>)") +
               table + R"(</div></body>)"
        << WordFacts{u"a"_s, u""_s, u""_s};
    // The result mark on the body decides: the page has an entry with a translation and a gender,
    // and still nothing is taken from it.
    QTest::newRow("a miss tells nothing")
        << QByteArray(R"(<body data-result="miss"><div class="entry"><p class="translation">a</p>)"
                      R"(<p class="gloss">noun (m.)</p></div></body>)")
        << WordFacts{};
    // &#1690; is the letter ښ, so the plural is the text "ښ&". It has to be plain text here
    // because ankiNote escapes it afterwards; left as it stood, the ampersand would be escaped
    // twice on the card.
    QTest::newRow("entities in the plural")
        << QByteArray(R"(<body data-result="hit"><div class="entry"><p class="translation">x</p>)"
                      R"(<table class="inflection" data-table="Noun"><tr><th scope="row">plural</th>)"
                      R"(<td><a class="form">&#1690;&amp;</a></td></tr></table></div></body>)")
        << WordFacts{u"x"_s, u""_s, u"ښ&"_s};
    // The direct cell is found by its place in the row. When it is empty the plural is empty too,
    // and the oblique form must not move up to fill it.
    QTest::newRow("a plural row with an empty direct cell")
        << QByteArray(R"(<body data-result="hit"><div class="entry"><p class="translation">x</p>)"
                      R"(<table class="inflection" data-table="Noun"><tr><th scope="row">plural</th>)"
                      R"(<td></td><td><a class="form">oblique</a></td></tr></table></div></body>)")
        << WordFacts{u"x"_s, u""_s, u""_s};
}

void TestAnkiConnect::wordFacts()
{
    QFETCH(QByteArray, page);
    QFETCH(WordFacts, facts);
    const WordFacts read = dorvanik::wordFactsFromSearchPage(page);
    QCOMPARE(read.translation, facts.translation);
    QCOMPARE(read.gender, facts.gender);
    QCOMPARE(read.plural, facts.plural);
}

QTEST_GUILESS_MAIN(TestAnkiConnect)
#include "tst_anki_connect.moc"
