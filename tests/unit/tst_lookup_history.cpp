// The history of lookups: where the user stands as lookups come and steps go back and forward, the
// addresses that are lookups, the file's text (and what a damaged file still gives), and the file
// itself, written whole and private.
#include "core/HistorySaver.h"
#include "core/LookupHistory.h"
#include "core/SearchAddress.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace dorvanik;

// QTest stores column values by metatype, so both types must be declared before addColumn and
// QFETCH use them.
Q_DECLARE_METATYPE(dorvanik::HistoryEntries)
Q_DECLARE_METATYPE(std::optional<dorvanik::HistoryEntry>)

namespace {

// Bytes of a literal, NULs and all.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the NUL that closes the literal, hence the 1 taken off: "a\0b" has N = 4 and gives
    // 3 bytes. Building the array from the pointer alone would stop at the first NUL.
    return QByteArray(text, N - 1);
}

// Gives the word a fixed dictionary, so entries made this way differ in their word alone.
HistoryEntry en(const QString& word)
{
    return {word, QStringLiteral("EnglishToPashto")};
}

HistoryEntries words(const QStringList& list)
{
    HistoryEntries entries;
    for (const QString& word : list) {
        entries.push_back(en(word));
    }
    return entries;
}

// Leaves the dictionaries out, which keeps the expected lists in standing_data() to plain words.
QStringList wordsOf(const HistoryEntries& entries)
{
    QStringList list;
    for (const HistoryEntry& entry : entries) {
        list.append(entry.word);
    }
    return list;
}

// Words from text, split at blanks: "a b" is {"a", "b"}.
QStringList list(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// standing() and limitDropsTheOldest() work on LookupHistory in memory, fileText() on the parser
// without a file, and the last two slots on real files in a temporary folder. Slots with a _data
// twin run once per row of its table.
class TestLookupHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standing_data();
    void standing();
    void limitDropsTheOldest();
    void lookupOfAddress_data();
    void lookupOfAddress();
    void caption_data();
    void caption();
    void fileText_data();
    void fileText();
    void fileIsWrittenWholeAndPrivate();
    void saverWritesTheNewestAndTellsFailures();
};

// Each step: "+w" a lookup of w shown in the main window, "~w" one shown in the popup, "<" and ">"
// a step back or forward whose page is then shown, "[" and "]" a step whose page has not come
// yet, "=w" a page of w shown, "!" the history cleared.
void TestLookupHistory::standing_data()
{
    // Entries the history is built with, as if read from the file at the start.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("entries");
    // The words one step back and one step forward from where the steps end; empty means there is
    // no such step.
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("forward");

    const QStringList none;
    // Empty parts are kept here, so steps("") would be one empty step, and standing() would read
    // its missing first character. A row without steps uses list(""), which is an empty list.
    auto steps = [](const char* text) {
        return QString::fromUtf8(text).split(QLatin1Char(' '));
    };
    QTest::newRow("in order") << none << steps("+house +moon +sun") << list("house moon sun") << text("moon")
                              << text("");
    // A lookup equal to the entry the user stands at adds nothing. The next row shows that just
    // this neighbour counts: with "moon" between, "house" is entered again.
    QTest::newRow("same word twice in a row")
        << none << steps("+house +house") << list("house") << text("") << text("");
    QTest::newRow("same word again later")
        << none << steps("+house +moon +house") << list("house moon house") << text("moon") << text("");
    QTest::newRow("back adds nothing")
        << none << steps("+house +moon +sun <") << list("house moon sun") << text("house") << text("sun");
    // Two steps from c already stand at a when the page of b arrives. That late page has to be
    // known as part of the steps taken: recorded as a lookup it would add a second b. After a's
    // page the user still stands at a, with b ahead.
    QTest::newRow("steps faster than their pages")
        << none << steps("+a +b +c [ [ =b =a") << list("a b c") << text("") << text("b");
    QTest::newRow("back then forward")
        << none << steps("+a +b +c < < >") << list("a b c") << text("a") << text("c");
    // A step past either end does nothing and is not saved up: three steps back from b stop at a,
    // and the first step forward reaches b again.
    QTest::newRow("past either end") << none << steps("+a +b < < < > > >") << list("a b") << text("a")
                                     << text("");
    // Unlike in a web browser's history, a lookup after going back does not cut off what lay
    // ahead. d goes after c, and the step back from it leads to c, not to b, where the user stood.
    QTest::newRow("a lookup after going back is the newest")
        << none << steps("+a +b +c < +d") << list("a b c d") << text("c") << text("");
    QTest::newRow("the page gone back to shown again")
        << none << steps("+a +b < =a =a") << list("a b") << text("") << text("b");
    // The popup's word goes to the end of the list while the user stays at a, so forward still
    // leads to b.
    QTest::newRow("popup lookup joins, the main window stays")
        << none << steps("+a +b < ~p") << list("a b p") << text("") << text("b");
    QTest::newRow("popup lookup at the newest")
        << none << steps("+a ~p") << list("a p") << text("") << text("p");
    // After a start the user stands behind the newest entry, as no page is shown yet, so the first
    // step back gives b itself rather than the entry before it.
    QTest::newRow("kept from the last start: back is the newest")
        << list("a b") << list("") << list("a b") << text("b") << text("");
    QTest::newRow("kept from the last start, then a lookup")
        << list("a b") << steps("+c") << list("a b c") << text("b") << text("");
    // Staying put behind the newest holds here too: p is added, the user is still behind it, and
    // back leads to p.
    QTest::newRow("popup lookup at a fresh start")
        << list("a") << steps("~p") << list("a p") << text("p") << text("");
    // The step back to b never got its page. The lookup of d ends the wait for it, so the b that
    // follows is a new lookup and is added at the end, not mistaken for the late page.
    QTest::newRow("a step whose page never came, then other lookups")
        << none << steps("+a +b +c [ +d +b") << list("a b c d b") << text("d") << text("");
    QTest::newRow("cleared") << none << steps("+a +b !") << list("") << text("") << text("");
    QTest::newRow("cleared, then a lookup")
        << none << steps("+a +b ! +c") << list("c") << text("") << text("");
}

void TestLookupHistory::standing()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(QString, back);
    QFETCH(QString, forward);

    // Entries handed to the constructor play the part of a history kept from the last start.
    LookupHistory history(words(before));
    for (const QString& step : steps) {
        const QString word = step.mid(1);
        switch (step.at(0).unicode()) {
        case '+':
        case '=':
            // A new lookup and the page of a step come in by the same call, so record() itself has
            // to tell them apart from where the user stands and which steps await their pages.
            history.record(en(word));
            break;
        case '~':
            // StaysPut adds the entry without moving the user to it.
            history.record(en(word), LookupHistory::Standing::StaysPut);
            break;
        case '<':
        case '>':
            // At either end the step gives an empty optional; no page would then be shown, so
            // nothing is recorded.
            if (const auto to = step == u"<" ? history.back() : history.forward()) {
                history.record(*to);
            }
            break;
        case '[':
            // The entry is thrown away on purpose: the step is taken, but its page has not been
            // shown.
            history.back();
            break;
        case ']':
            history.forward();
            break;
        case '!':
            history.clear();
            break;
        }
    }
    QCOMPARE(wordsOf(history.entries()), entries);
    QCOMPARE(history.canGoBack(), !back.isEmpty());
    QCOMPARE(history.canGoForward(), !forward.isEmpty());
    // Looked at from where the user stands, without moving: one step and back again.
    if (const auto previous = history.back()) {
        QCOMPARE(previous->word, back);
        // Undoes the step just taken, so that the forward check below starts from the same place
        // as the back check.
        history.forward();
    }
    if (const auto after = history.forward()) {
        QCOMPARE(after->word, forward);
    }
}

void TestLookupHistory::limitDropsTheOldest()
{
    LookupHistory history;
    QSignalSpy changed(&history, &LookupHistory::changed);
    // Records "0" up to kHistoryLimit + 4, five more than fit. The words all differ, so none is
    // skipped as a repeat.
    for (std::size_t i = 0; i < kHistoryLimit + 5; ++i) {
        history.record(en(QString::number(i)));
    }
    QCOMPARE(history.entries().size(), kHistoryLimit);
    // "0" to "4" were dropped to make room, which leaves "5" as the oldest.
    QCOMPARE(history.entries().front().word, QStringLiteral("5"));
    // One signal per lookup, including the last five, where an entry goes as another comes and the
    // size stays the same.
    QCOMPARE(changed.size(), static_cast<int>(kHistoryLimit + 5));
    const HistoryEntries listed = history.newest();
    QCOMPARE(listed.size(), kHistoryListed);
    QCOMPARE(listed.front().word, QString::number(kHistoryLimit + 4));
    // newest() runs from the newest down. With kHistoryLimit + 4 in first place, the entry at
    // place kHistoryListed is kHistoryLimit + 4 - (kHistoryListed - 1).
    QCOMPARE(listed.back().word, QString::number(kHistoryLimit + 5 - kHistoryListed));
    // Standing at the newest after the oldest went, back is the one before it.
    QCOMPARE(history.back()->word, QString::number(kHistoryLimit + 3));
}

void TestLookupHistory::lookupOfAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<HistoryEntry>>("lookup");

    const QString base = QStringLiteral("http://127.0.0.1:8428");
    // Part of a search address but not of a history entry, so it must not show in the result.
    const QString code = QStringLiteral("1234");
    const QString pashto = QStringLiteral("\u069A\u0681\u0647");
    // Built by searchAddress() and read back by lookupOfAddress(), so the two have to agree on
    // path, field names and escapes.
    QTest::newRow("a search") << searchAddress(base, QStringLiteral("house"),
                                               QStringLiteral("EnglishToPashto"), code)
                              << std::optional(en(QStringLiteral("house")));
    // "#", "&" and "=" have meanings of their own in an address; unless they are escaped, the word
    // would end early or run into the next field.
    QTest::newRow("a word with query marks")
        << searchAddress(base, QStringLiteral("C# & x=1"), QStringLiteral("EnglishToPashto"), code)
        << std::optional(en(QStringLiteral("C# & x=1")));
    QTest::newRow("a Pashto word") << searchAddress(base, pashto, QStringLiteral("PashtoToEnglish"), code)
                                   << std::optional(HistoryEntry{pashto, QStringLiteral("PashtoToEnglish")});
    // searchAddress() is not used here, so that the escapes can be written with small hexadecimal
    // digits, which must decode to the same word.
    QTest::newRow("escapes in lower case")
        << base + QStringLiteral(
                      "/dorvanik/searchDesktop.php?word=%da%9a%da%81%d9%87&lang=PashtoToEnglish&code=1")
        << std::optional(HistoryEntry{pashto, QStringLiteral("PashtoToEnglish")});
    // Only the port differs from the service's own address, and that is enough to make it no
    // lookup.
    QTest::newRow("another service") << searchAddress(QStringLiteral("http://127.0.0.1:9999"),
                                                      QStringLiteral("house"),
                                                      QStringLiteral("EnglishToPashto"), code)
                                     << std::optional<HistoryEntry>();
    QTest::newRow("another page of the service")
        << languageListAddress(base) << std::optional<HistoryEntry>();
    QTest::newRow("no dictionary") << base + QStringLiteral("/dorvanik/searchDesktop.php?word=house")
                                   << std::optional<HistoryEntry>();
    // %0A decodes to a line break, which no dictionary name may hold; the field being present is
    // not enough.
    QTest::newRow("a dictionary that is no name")
        << base + QStringLiteral("/dorvanik/searchDesktop.php?word=house&lang=%0A")
        << std::optional<HistoryEntry>();
    QTest::newRow("no word") << base +
                                    QStringLiteral("/dorvanik/searchDesktop.php?word=&lang=EnglishToPashto")
                             << std::optional<HistoryEntry>();
    // The byte FF does not occur in UTF-8. The address is refused as a whole instead of giving an
    // entry with a replacement character.
    QTest::newRow("a word that is no UTF-8")
        << base + QStringLiteral("/dorvanik/searchDesktop.php?word=%FF&lang=EnglishToPashto")
        << std::optional<HistoryEntry>();
}

void TestLookupHistory::lookupOfAddress()
{
    QFETCH(QString, address);
    QFETCH(std::optional<HistoryEntry>, lookup);
    // The namespace must be spelled out: inside the class, the slot of the same name hides the
    // free function despite the using directive.
    QCOMPARE(dorvanik::lookupOfAddress(QStringLiteral("http://127.0.0.1:8428"), address), lookup);
}

void TestLookupHistory::caption_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("caption");
    // In a Qt menu, text after a tab goes into the shortcut column, which sets the dictionary
    // apart from the word. Its name is parted at the capitals: EnglishToPashto becomes "English to
    // Pashto".
    QTest::newRow("English") << text("house") << text("EnglishToPashto") << text("house\tEnglish to Pashto");
    QTest::newRow("from Pashto") << text("\u06A9\u0648\u0631") << text("PashtoToGerman")
                                 << text("\u06A9\u0648\u0631\tPashto to German");
    // A single "&" in menu text marks the next letter as the access key and is not shown itself,
    // so it is doubled.
    QTest::newRow("an ampersand is no access key")
        << text("R&B") << text("EnglishToPashto") << text("R&&B\tEnglish to Pashto");
}

void TestLookupHistory::caption()
{
    QFETCH(QString, word);
    QFETCH(QString, dictionary);
    QFETCH(QString, caption);
    QCOMPARE(historyCaption({word, dictionary}), caption);
}

void TestLookupHistory::fileText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<HistoryEntries>("entries");

    // Words holding the characters the file itself uses: a tab parts dictionary and word, a line
    // break ends an entry, and "%" begins an escape. Each must come back from the file unchanged.
    const HistoryEntries awkward{
        en(QStringLiteral("tab\there")),
        en(QStringLiteral("line\nbreak")),
        en(QStringLiteral("100%")),
        {QStringLiteral("\u067E\u069A\u062A\u0648"), QStringLiteral("PashtoToEnglish")}};
    const QByteArray written = historyFileText(awkward);
    QTest::newRow("as written, awkward words too") << written << awkward;
    QTest::newRow("empty") << QByteArray() << HistoryEntries{};
    // Losing its last five bytes costs the last entry as a whole; it must not come back as a
    // shortened word. The three entries before it are kept.
    QTest::newRow("cut short inside a line")
        << written.left(written.size() - 5) << HistoryEntries(awkward.begin(), awkward.end() - 1);
    // "%2" is half an escape, so the line gives neither "mo" nor "mo%2". The title line at the top
    // is passed over without becoming an entry.
    QTest::newRow("cut short inside an escape")
        << QByteArray("dorvanik history 1\nEnglishToPashto\thouse\nEnglishToPashto\tmo%2")
        << words({QStringLiteral("house")});
    // A damaged line costs itself alone, and reading goes on at the next line break. The tabs
    // among the binary bytes do not make them entries, and the title line may be absent. bytes()
    // is needed because the literal holds a NUL.
    QTest::newRow("binary between lines") << bytes("EnglishToPashto\thouse\n\x00\xff\xfe\x01\t\x80\x81\n"
                                                   "\xde\xad\tbe\xef\nEnglishToPashto\tmoon\n")
                                          << words({QStringLiteral("house"), QStringLiteral("moon")});
    QTest::newRow("all binary") << bytes("\x7f\x45\x4c\x46\x02\x01\x01\x00\t\x00\x00\n\x03\x00\x3e")
                                << HistoryEntries{};
    QTest::newRow("escapes that are no UTF-8")
        << QByteArray("EnglishToPashto\t%FF%FE\nEnglishToPashto\tsun\n") << words({QStringLiteral("sun")});
    // The first name has a blank in it and the second is empty; both lines are dropped and the
    // third is still read.
    QTest::newRow("a dictionary that is no name")
        << QByteArray("English To\thouse\n\tmoon\nEnglishToPashto\tsun\n") << words({QStringLiteral("sun")});
    // A bare blank in the word drops the line. Taking the text up to the blank would have turned
    // "red house" into "red".
    QTest::newRow("lines written by hand, with blanks in them")
        << QByteArray("EnglishToPashto\tred house\nEnglishToPashto\tsun\n") << words({QStringLiteral("sun")});
    // Starts from the text of an empty history, so the lines added below follow whatever the
    // writer puts before the first entry.
    QByteArray many = historyFileText({});
    for (std::size_t i = 0; i < kHistoryLimit + 2; ++i) {
        many += "EnglishToPashto\tw" + QByteArray::number(qulonglong(i)) + '\n';
    }
    HistoryEntries newest;
    // Starts at 2 because two lines too many were written: w0 and w1, the oldest, are the ones
    // left out.
    for (std::size_t i = 2; i < kHistoryLimit + 2; ++i) {
        newest.push_back(en(QStringLiteral("w") + QString::number(i)));
    }
    QTest::newRow("more than the limit: the newest") << many << newest;
}

void TestLookupHistory::fileText()
{
    QFETCH(QByteArray, text);
    QFETCH(HistoryEntries, entries);
    QCOMPARE(parseHistory(text), entries);
}

void TestLookupHistory::fileIsWrittenWholeAndPrivate()
{
    QTemporaryDir home;
    // Neither "data" nor "dorvanik" exists yet, so writeHistory() has to make both on the way.
    const QString folder = home.path() + QStringLiteral("/data/dorvanik");
    const QString path = folder + QStringLiteral("/history");
    // No file yet: no lookups, no error.
    const auto missing = readHistory(path);
    QVERIFY(missing.ok());
    QVERIFY(missing.value().empty());

    const HistoryEntries entries = words({QStringLiteral("house"), QStringLiteral("moon")});
    QVERIFY(writeHistory(path, entries).ok());
    QCOMPARE(readHistory(path).value(), entries);
    struct stat file
    {
    };
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &file), 0);
    // The mask drops the file type bits of st_mode and keeps the permissions: 0600 lets the owner
    // read and write and gives others nothing.
    QCOMPARE(file.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &file), 0);
    // A folder needs the execute bit to be entered, hence 0700 and not 0600.
    QCOMPARE(file.st_mode & 0777, 0700u);
    // The file is replaced whole: no new file is left beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("history")});

    // A link at the name is replaced, and what it led to is left alone.
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("not the history");
    other.close();
    // QFile::link() does not replace an existing name, so the history written above has to go
    // first.
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::link(elsewhere, path));
    QVERIFY(writeHistory(path, entries).ok());
    QVERIFY(!QFileInfo(path).isSymLink());
    // Opened again for reading after the write. Had writeHistory() followed the link, this would
    // give the history's text.
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("not the history"));
}

void TestLookupHistory::saverWritesTheNewestAndTellsFailures()
{
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/history");
    {
        // The inner block ends the saver before the file is read. No event loop runs in between,
        // so its destructor has to see the newest save through to the disk.
        HistorySaver saver(path);
        for (int i = 1; i <= 50; ++i) {
            saver.save(words({QStringLiteral("house"), QString::number(i)}));
        }
    }
    // The last of the fifty saves is what counts; whether earlier ones reached the disk is left
    // open.
    QCOMPARE(readHistory(path).value(), words({QStringLiteral("house"), QStringLiteral("50")}));

    // A folder that is a file: the save fails, and says where, on standard error as well.
    QFile blocker(home.path() + QStringLiteral("/blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path that goes through a plain file cannot be opened whoever runs the test, whereas a
    // folder without write permission would not stop root.
    const QString blocked = blocker.fileName() + QStringLiteral("/history");
    // The path is escaped because characters such as "." have a meaning in the pattern. What
    // follows the full stop is left open, as it may differ from system to system.
    const QRegularExpression told(QStringLiteral("^Cannot write file \"") +
                                  QRegularExpression::escape(blocked) + QStringLiteral("\"\\. "));
    // Has to be set before the save that causes the warning. It also acts as a check: the test
    // fails if the expected message does not come.
    QTest::ignoreMessage(QtWarningMsg, told);
    HistorySaver saver(blocked);
    QSignalSpy failed(&saver, &HistorySaver::saveFailed);
    saver.save(words({QStringLiteral("house")}));
    // Runs the event loop until the signal has arrived or the time is up; a plain QCOMPARE right
    // after save() could look too early.
    QTRY_COMPARE(failed.size(), 1);
    // The signal's first argument is the message for the user. The check stops before the closing
    // quote, because the path goes on with "/history".
    QVERIFY(failed.at(0).at(0).toString().startsWith(QStringLiteral("Cannot write file \"") +
                                                     blocker.fileName()));

    // A save that fails as the saver ends (the program's end, after its last lookup), when its signal
    // can no longer come, is still told.
    QTest::ignoreMessage(QtWarningMsg, told);
    {
        // There is no spy and no event loop here, so the expected warning is the whole check. It
        // was registered anew because one ignoreMessage() call answers for one message, and the
        // first was used up above.
        HistorySaver ending(blocked);
        ending.save(words({QStringLiteral("house")}));
    }
}

// The QCoreApplication made here also supplies the event loop that QTRY_COMPARE waits in.
QTEST_GUILESS_MAIN(TestLookupHistory)
#include "tst_lookup_history.moc"
