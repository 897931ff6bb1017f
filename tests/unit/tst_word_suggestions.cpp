// The words under a word field: which answer is read, which question is current, when a list shows.
#include "core/WordSuggestions.h"

#include <QSignalSpy>
#include <QTest>

using dorvanik::WordSuggestions;

// Slots that build a WordSuggestions stand in for both the field and the network: textEdited plays
// the typing, requestWanted yields the ticket, and answerArrived hands a body back under that
// ticket. The signal spies count what the rule did in between.
class TestWordSuggestions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAnswer_data();
    void readsAnswer();
    void asksOncePerBurstOfKeys();
    void olderAnswerNeverShownOverNewer();
    void answerAfterCloseIsNotShown();
    void failedAnswerShowsNoList_data();
    void failedAnswerShowsNoList();
    void nothingAskedWithoutText_data();
    void nothingAskedWithoutText();
    void answerKeptForBackspace();
};

namespace {

// Only compared as text inside the expected URLs, which spell it out again in
// asksOncePerBurstOfKeys; change both together.
constexpr auto kBase = "http://127.0.0.1:8428";

// Joins the parts without escaping, so the prefix must hold no quote or backslash. wordsJson goes
// in raw, which lets a row pass something that is no list of texts, such as ["water",7].
QByteArray answer(const QByteArray& prefix, const QByteArray& wordsJson)
{
    return "{\"prefix\":\"" + prefix + "\",\"words\":" + wordsJson + "}";
}

// The ticket of the question asked last, once the event loop has asked it.
quint64 askedTicket(QSignalSpy& asked, qsizetype count)
{
    // Runs the event loop until enough questions were asked, for a second at most. More than count
    // also passes, so tests that forbid extra questions compare asked.size() themselves.
    if (!QTest::qWaitFor([&] { return asked.size() >= count; }, 1000)) {
        // 0 marks that no such question came; callers test for it, and pendingTicket() gives the
        // same value when nothing is pending.
        return 0;
    }
    // count starts at 1, so 2 reads the signal at index 1. Argument 0 is the ticket, argument 1
    // the URL.
    return asked.at(count - 1).at(0).toULongLong();
}

} // namespace

void TestWordSuggestions::readsAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    // Kept apart from the words because an accepted answer without words and a refused answer both
    // come with an empty list.
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("words, best first") << answer("wat", R"(["water","watch"])") << true
                                       << QStringList{QStringLiteral("water"), QStringLiteral("watch")};
    QTest::newRow("no words") << answer("wat", "[]") << true << QStringList{};
    // Twelve words go in and a to j are expected, so this row depends on kMaxWords being 10.
    QTest::newRow("more than ten: the first ten")
        << answer("wat", R"(["a","b","c","d","e","f","g","h","i","j","k","l"])") << true
        << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                       QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
                       QStringLiteral("i"), QStringLiteral("j")};
    QTest::newRow("empty texts left out")
        << answer("wat", R"(["","water"])") << true << QStringList{QStringLiteral("water")};
    QTest::newRow("Pashto") << QByteArray(R"({"prefix":"wat","words":["کور"]})") << true
                            << QStringList{QStringLiteral("کور")};
    // The question in readsAnswer is for "wat"; a prefix that is shorter or differs in case makes
    // the whole answer count as unread.
    QTest::newRow("another prefix's answer") << answer("wa", R"(["water"])") << false << QStringList{};
    QTest::newRow("prefix differs in case") << answer("Wat", R"(["water"])") << false << QStringList{};
    QTest::newRow("no prefix") << QByteArray(R"({"words":["water"]})") << false << QStringList{};
    QTest::newRow("words not a list") << answer("wat", R"("water")") << false << QStringList{};
    // One entry of the wrong type refuses the whole answer; "water" before it is not saved. An
    // empty text, by contrast, is merely skipped.
    QTest::newRow("a word not a text") << answer("wat", R"(["water",7])") << false << QStringList{};
    QTest::newRow("an HTML page") << QByteArray("<html><body>Not found</body></html>") << false
                                  << QStringList{};
    // The body ends in ["water","wa, inside the second text. The first word is complete, yet
    // nothing is taken from a broken body.
    QTest::newRow("cut off") << answer("wat", R"(["water","wat)").chopped(2) << false << QStringList{};
    QTest::newRow("a list, not an object") << QByteArray(R"(["water"])") << false << QStringList{};
}

void TestWordSuggestions::readsAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(QStringList, words);
    const auto got = dorvanik::suggestedWords(body, QStringLiteral("wat"), WordSuggestions::kMaxWords);
    QCOMPARE(got.has_value(), read);
    // QCOMPARE leaves the function on a mismatch, so *got is reached only when there is a value.
    if (read) {
        QCOMPARE(*got, words);
    }
}

void TestWordSuggestions::asksOncePerBurstOfKeys()
{
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    // Keys that arrive together: one question, for the text they leave.
    for (const char* text : {"w", "wa", "wat", "wate", "water"}) {
        rule.textEdited(QString::fromLatin1(text), QStringLiteral("EnglishToPashto"));
    }
    QVERIFY(askedTicket(asked, 1) != 0);
    // askedTicket returns as soon as the first question is out; this turn of the event loop gives
    // a second one the chance to show up before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(1).toString(),
             QStringLiteral("http://127.0.0.1:8428/dorvanik/suggest.php?prefix=water&lang=EnglishToPashto"));

    // The text is sent as typed, percent-encoded.
    rule.textEdited(QStringLiteral("کو &"), QStringLiteral("PashtoToEnglish"));
    QVERIFY(askedTicket(asked, 2) != 0);
    // The two letters become their UTF-8 bytes DA A9 and D9 88, the blank %20 and the ampersand
    // %26. A bare ampersand would end the prefix and begin another parameter.
    QCOMPARE(asked.at(1).at(1).toString(),
             QStringLiteral("http://127.0.0.1:8428/dorvanik/"
                            "suggest.php?prefix=%DA%A9%D9%88%20%26&lang=PashtoToEnglish"));
}

// The ticket decides, not the text: the first and third questions are both for "wa", so comparing
// prefixes alone would let the late first answer through.
void TestWordSuggestions::olderAnswerNeverShownOverNewer()
{
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    QSignalSpy dropped(&rule, &WordSuggestions::requestDropped);
    QSignalSpy shown(&rule, &WordSuggestions::wordsReady);
    const QString lang = QStringLiteral("EnglishToPashto");

    rule.textEdited(QStringLiteral("wa"), lang);
    const quint64 first = askedTicket(asked, 1);
    QVERIFY(first != 0);
    // The next key supersedes the question on the way at once, before its own is asked.
    rule.textEdited(QStringLiteral("wat"), lang);
    // No event loop runs between the edit and this check, so the drop has to be signalled from
    // within textEdited.
    QCOMPARE(dropped.size(), 1);
    const quint64 second = askedTicket(asked, 2);
    // Backspace: the same text as the first question, asked anew.
    rule.textEdited(QStringLiteral("wa"), lang);
    QCOMPARE(dropped.size(), 2);
    const quint64 third = askedTicket(asked, 3);
    QVERIFY(first != second && second != third && first != third);

    // The older answers come late, the first even with the text now in the field: never shown.
    rule.answerArrived(first, 200, answer("wa", R"(["wait"])"));
    rule.answerArrived(second, 200, answer("wat", R"(["watch"])"));
    // The late answers must not use up the pending question either, since the third ticket is
    // still accepted right after them.
    QCOMPARE(shown.size(), 0);
    rule.answerArrived(third, 200, answer("wa", R"(["water","wait"])"));
    QCOMPARE(shown.size(), 1);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    QCOMPARE(shown.at(0).at(0).toStringList(),
             (QStringList{QStringLiteral("water"), QStringLiteral("wait")}));
    // The same answer twice is shown once.
    rule.answerArrived(third, 200, answer("wa", R"(["water","wait"])"));
    // The first answer settled the ticket, so a repeat under the same number finds no question
    // waiting.
    QCOMPARE(shown.size(), 1);
}

void TestWordSuggestions::answerAfterCloseIsNotShown()
{
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    QSignalSpy dropped(&rule, &WordSuggestions::requestDropped);
    QSignalSpy shown(&rule, &WordSuggestions::wordsReady);
    rule.textEdited(QStringLiteral("wa"), QStringLiteral("EnglishToPashto"));
    const quint64 ticket = askedTicket(asked, 1);
    QVERIFY(ticket != 0);
    rule.dismiss(); // Escape, a search, or the field left
    QCOMPARE(dropped.size(), 1);
    rule.answerArrived(ticket, 200, answer("wa", R"(["water"])"));
    QCOMPARE(shown.size(), 0);

    // Closed before the question was even asked: it is not asked.
    rule.textEdited(QStringLiteral("wat"), QStringLiteral("EnglishToPashto"));
    rule.dismiss();
    // Lets a question that is still scheduled come out. The wait has to outlast the rule's own
    // delay before asking, or the count below would prove nothing.
    QTest::qWait(20);
    QCOMPARE(asked.size(), 1);
}

void TestWordSuggestions::failedAnswerShowsNoList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("no such address") << 404 << QByteArray("<html><body>Not found</body></html>");
    QTest::newRow("refused question") << 400 << QByteArray(R"({"error":"lang names no dictionary"})");
    // A request that ended without any answer is handed in as status 0 with an empty body.
    QTest::newRow("no answer in time") << 0 << QByteArray();
    // A good status is not enough: the body must also read as an answer to the question.
    QTest::newRow("status 200, another body") << 200 << QByteArray("<html><body>Notices</body></html>");
}

void TestWordSuggestions::failedAnswerShowsNoList()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    QSignalSpy shown(&rule, &WordSuggestions::wordsReady);
    QSignalSpy cleared(&rule, &WordSuggestions::wordsCleared);
    rule.textEdited(QStringLiteral("wat"), QStringLiteral("EnglishToPashto"));
    const quint64 ticket = askedTicket(asked, 1);
    QVERIFY(ticket != 0);
    rule.answerArrived(ticket, status, body);
    QCOMPARE(shown.size(), 0);
    // The spy has listened since before the edit, so one signal is the total for the edit and the
    // failure together.
    QCOMPARE(cleared.size(), 1);
    // A failure is not kept: the same text asks again.
    rule.textEdited(QStringLiteral("wat"), QStringLiteral("EnglishToPashto"));
    // Had the failure been remembered for "wat", no second question would come and askedTicket
    // would give 0 after its second of waiting.
    QVERIFY(askedTicket(asked, 2) != 0);
}

void TestWordSuggestions::nothingAskedWithoutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t");
    // 101 characters are treated like no text at all. The row does not show where the exact limit
    // lies.
    QTest::newRow("longer than a word") << QString(101, QLatin1Char('w'));
}

void TestWordSuggestions::nothingAskedWithoutText()
{
    QFETCH(QString, text);
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    QSignalSpy dropped(&rule, &WordSuggestions::requestDropped);
    QSignalSpy cleared(&rule, &WordSuggestions::wordsCleared);
    rule.textEdited(QStringLiteral("w"), QStringLiteral("EnglishToPashto"));
    // Waits until the question is really out, so that the next edit has something to drop.
    QVERIFY(askedTicket(asked, 1) != 0);
    // The field emptied while a question was on the way: it is dropped, the list goes.
    rule.textEdited(text, QStringLiteral("EnglishToPashto"));
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(cleared.size(), 1);
    QTest::qWait(20);
    QCOMPARE(asked.size(), 1);
    // The dropped question's ticket is forgotten as well, so an answer still coming in for it has
    // nothing to match.
    QCOMPARE(rule.pendingTicket(), quint64(0));
}

void TestWordSuggestions::answerKeptForBackspace()
{
    WordSuggestions rule(QString::fromLatin1(kBase));
    QSignalSpy asked(&rule, &WordSuggestions::requestWanted);
    QSignalSpy shown(&rule, &WordSuggestions::wordsReady);
    const QString lang = QStringLiteral("EnglishToPashto");
    rule.textEdited(QStringLiteral("wa"), lang);
    // The ticket is fetched inside the call, which runs the event loop first; the answer therefore
    // arrives while its question is the current one.
    rule.answerArrived(askedTicket(asked, 1), 200, answer("wa", R"(["water","wait"])"));
    rule.textEdited(QStringLiteral("wat"), lang);
    rule.answerArrived(askedTicket(asked, 2), 200, answer("wat", R"(["water"])"));
    QCOMPARE(shown.size(), 2);

    rule.textEdited(QStringLiteral("wa"), lang); // Backspace
    // Checked without running the event loop: the kept answer for "wa" has to be shown from within
    // textEdited, with no new question.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(2).at(0).toStringList(),
             (QStringList{QStringLiteral("water"), QStringLiteral("wait")}));
    // The other direction's dictionary is another question.
    rule.textEdited(QStringLiteral("wa"), QStringLiteral("PashtoToEnglish"));
    QVERIFY(askedTicket(asked, 3) != 0);
    QTest::qWait(20);
    // Three in all: "wa", "wat", and "wa" in the other direction. An answer is kept for text and
    // direction together, so the same letters do not share one across dictionaries.
    QCOMPARE(asked.size(), 3);
}

// The tests need an event loop for the delayed questions but no display. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestWordSuggestions)
#include "tst_word_suggestions.moc"
