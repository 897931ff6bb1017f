// The core vocabulary: its reader on broken lines, the shipped records themselves, and what the
// importer makes of them in a database the store reads.
#include "core/normalize.h"
#include "core/schema.h"
#include "core/service.h"
#include "core/store.h"
#include "import/files.h"
#include "import/vocabulary.h"
#include "import/writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// Takes vocabulary text through the parser, the database writer, the store and the service, and
// compares what comes out at each stage. The parser tests work on strings in memory, and one test
// reads the shipped file. The two database tests each build the same small SQLite file anew in a
// temporary directory of their own. The last test runs the importer as a separate process. The
// tests share only constants and helpers, so none depends on another having run first.
class VocabularyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs a test with its table by name: the slot with _data added runs first and fills
    // the rows. Renaming one of the two alone would leave QFETCH without its columns.
    void malformedLineIsReportedWithItsNumber_data();
    void malformedLineIsReportedWithItsNumber();
    void wellFormedLinesAreRead();
    void shippedVocabularyIsWhole();
    void foundBothWaysRankedFirstWithNotes();
    void pagesNameTheSourceAndShowNotes();
    void buildRefusesMalformedVocabulary();
};

namespace {

const std::string header = "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n";
// All six tabs are there although note, plural and forms are empty: an empty column still counts
// towards the seven.
const std::string good = "water\tn\tاوبه\t\tf\t\t\n";

// Our records beside another source's pairs, as the build writes them: the other source's pairs
// come first here, so the ranking, not the order of rows, must put ours first.
dorvanik::Result<std::string> write_database(const std::string& dir)
{
    // Failures here travel as an error in the Result. QVERIFY and QCOMPARE leave by a bare return,
    // which a function that returns a value cannot contain; the calling test does the checking.
    const std::string path = dir + "/vocabulary.sqlite";
    dorvanik::DbWriter db;
    if (auto created = db.create(path); !created) {
        return created.error();
    }
    db.set_language("en", "English", 0);
    // Each pair is written with the source it came from, so water and house end up with
    // translations from two sources, while woman and bank have ours alone.
    const auto cldr = db.source("unicode-cldr-core", "CLDR emoji names", "Unicode-DFS-2016");
    db.add_pair("en", "water", "د اوبو څاڅکی", cldr);
    db.add_pair("en", "house", "ودانۍ", cldr);
    // Covers a cell with two translations (woman), a plural that is also listed as a form (woman),
    // a plural alone (house), and one headword on two lines told apart by their notes (bank).
    const auto book = dorvanik::vocabulary::parse(header + good +
                                                  "woman\tn\tښځه|مېرمن\t\tf\tښځې\tښځې\n"
                                                  "house\tn\tکور\t\tm\tکورونه\t\n"
                                                  "bank\tn\tغاړه\tof a river\tf\t\t\n"
                                                  "bank\tn\tبانک\tfor money\tm\t\t\n");
    if (!book.problems.empty()) {
        return dorvanik::Error{book.problems.front().message};
    }
    const auto core =
        db.source("Dorvanik core vocabulary", dorvanik::schema::core_vocabulary_category, "CC0-1.0");
    const auto counts = dorvanik::vocabulary::import(db, book, core);
    // Five lines give five records, bank counting twice. Translations are 1 + 2 + 1 + 1 + 1 = 6.
    // The plural and forms cells hold three items, but the two of woman are the same word and
    // count once, so with the plural of house there are 2 forms.
    if (counts.records != 5 || counts.translations != 6 || counts.forms != 2) {
        return dorvanik::Error{"unexpected counts"};
    }
    // The path is handed out only after finish has succeeded, so the store does not open a
    // database that is still being written.
    if (auto finished = db.finish(); !finished) {
        return finished.error();
    }
    return path;
}

// Flattens entries into one list, in entry order and then translation order, so that a single
// comparison checks both ranking and notes. A note goes in brackets and an empty one adds nothing:
// "اوبه [noun (f.)]" beside a plain "د اوبو څاڅکی". Where one entry ends and the next begins is
// lost.
std::vector<std::string> texts(const std::vector<dorvanik::Entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries) {
        for (const auto& t : e.translations) {
            out.push_back(t.text + (t.note.empty() ? "" : " [" + t.note + "]"));
        }
    }
    return out;
}

// The fixture's database, written into dir and opened.
dorvanik::Result<std::unique_ptr<dorvanik::Store>> open_database(const QTemporaryDir& dir)
{
    const auto path = write_database(dir.path().toStdString());
    if (!path) {
        return path.error();
    }
    // The opened file lies inside dir, which deletes its contents when it is destroyed, so the
    // caller has to keep dir for as long as it uses the store.
    return dorvanik::Store::open(*path);
}

} // namespace

void VocabularyTest::malformedLineIsReportedWithItsNumber_data()
{
    // The second column is only a fragment of the expected message, so the wording around it is
    // free to change.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("why");
    QTest::newRow("six columns") << QByteArray("book\tn\tکتاب\t\tm\t\n")
                                 << QStringLiteral("6 columns, not 7");
    QTest::newRow("eight columns") << QByteArray("book\tn\tکتاب\t\tm\t\t\tx\n")
                                   << QStringLiteral("8 columns");
    QTest::newRow("unknown part of speech")
        << QByteArray("book\tnoun\tکتاب\t\tm\t\t\n") << QStringLiteral("unknown part of speech");
    QTest::newRow("no translation") << QByteArray("book\tn\t\t\tm\t\t\n")
                                    << QStringLiteral("no Pashto translation");
    // The two bars split the cell into "کتاب" and two empty items. An empty item is an error
    // rather than something to skip.
    QTest::newRow("empty item") << QByteArray("book\tn\tکتاب||\t\tm\t\t\n") << QStringLiteral("empty item");
    QTest::newRow("latin translation")
        << QByteArray("book\tn\tketab\t\tm\t\t\n") << QStringLiteral("has no Pashto letter");
    QTest::newRow("latin plural") << QByteArray("book\tn\tکتاب\t\tm\tbooks\t\n")
                                  << QStringLiteral("plural item");
    QTest::newRow("gender") << QByteArray("book\tn\tکتاب\t\tx\t\t\n") << QStringLiteral("gender");
    // Five items against a limit of four. The empty gender is not what is wrong here: the good
    // line for "eat" leaves it empty too.
    QTest::newRow("five translations")
        << QByteArray("book\tn\tا|ب|پ|ت|ټ\t\t\t\t\n") << QStringLiteral("at most 4");
    // The headword is a single blank, which has to count as no headword at all.
    QTest::newRow("no headword") << QByteArray(" \tn\tکتاب\t\t\t\t\n")
                                 << QStringLiteral("no English headword");
    // The byte D9 opens a two-byte UTF-8 sequence, but a tab follows where the continuation byte
    // belongs.
    QTest::newRow("invalid utf-8") << QByteArray("book\tn\t\xD9\t\t\t\t\n") << QStringLiteral("UTF-8");
    // A \x escape takes in every hex digit that follows it. It ends here because "o" is not one; a
    // letter from a to f in that place would change the byte.
    QTest::newRow("control character")
        << QByteArray("bo\x01ok\tn\tکتاب\t\t\t\t\n") << QStringLiteral("control character");
}

void VocabularyTest::malformedLineIsReportedWithItsNumber()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, why);
    // Line 1 the header, 2 a good record, 3 the broken one, 4 a good one after it.
    const std::string text = header + good + line.toStdString() + "eat\tv\tخوړل\t\t\t\t\n";
    const auto book = dorvanik::vocabulary::parse(text);
    // One broken line has to give exactly one problem. The check also guards the calls to front()
    // below, since a failed QCOMPARE leaves the test before they are reached.
    QCOMPARE(book.problems.size(), std::size_t(1));
    QCOMPARE(book.problems.front().line, 3);
    QVERIFY2(QString::fromStdString(book.problems.front().message).contains(why),
             book.problems.front().message.c_str());
    // The lines around it are still read.
    QCOMPARE(book.records.size(), std::size_t(2));
    QCOMPARE(book.records.back().line, 4);
}

void VocabularyTest::wellFormedLinesAreRead()
{
    // A byte order mark, CRLF line ends, comments, blank lines and blanks around items are
    // what editors leave; none of them is an error.
    const std::string text = "\xEF\xBB\xBF" + header +
                             "\r\n"
                             "woman\tn\tښځه | مېرمن\t\tf\tښځې\tښځې\r\n"
                             "# a comment\n"
                             "bank\tn\tغاړه\tof a river\tf\t\t";
    // The last line has no line end and must still be read as a full record of seven columns.
    const auto book = dorvanik::vocabulary::parse(text);
    QVERIFY(book.problems.empty());
    QCOMPARE(book.records.size(), std::size_t(2));
    const auto& woman = book.records[0];
    QCOMPARE(woman.line, 3);
    // The extra parentheses keep the comma inside the braces from being taken as a separator of
    // macro arguments. A list of one item, as below, does without them.
    QCOMPARE(woman.pashto, (std::vector<std::string>{"ښځه", "مېرمن"}));
    QCOMPARE(woman.plural, std::vector<std::string>{"ښځې"});
    // The gloss is made from the part of speech and the gender: "n" with "f" gives "noun (f.)". A
    // note, where there is one, follows after a semicolon.
    QCOMPARE(dorvanik::vocabulary::gloss(woman), std::string("noun (f.)"));
    QCOMPARE(dorvanik::vocabulary::gloss(book.records[1]), std::string("noun (f.); of a river"));
}

void VocabularyTest::shippedVocabularyIsWhole()
{
    const auto text = dorvanik::files::read(DORVANIK_VOCABULARY);
    QVERIFY(text.has_value());
    const auto book = dorvanik::vocabulary::parse(*text);
    // Every problem is printed before the check fails, so one run shows all the lines that need
    // mending.
    for (const auto& p : book.problems) {
        qWarning("core-en-ps.tsv:%d: %s", p.line, p.message.c_str());
    }
    QVERIFY(book.problems.empty());
    // A lower bound and not an exact count, so records can be added freely while a file cut short
    // is still noticed.
    QVERIFY(book.records.size() >= 3000);
    // The words a learner looks up first are there, both ways round.
    std::set<std::string> english;
    // Sets, because a word may stand in several records, as a headword with two meanings does.
    // count() is then 0 or 1, and comparing it with 1 asks whether the word is there.
    std::set<std::string> pashto;
    for (const auto& r : book.records) {
        english.insert(r.english);
        pashto.insert(r.pashto.begin(), r.pashto.end());
    }
    for (const char* w :
         {"water", "mother", "father", "book", "village", "good", "eat", "one", "the", "of"}) {
        QVERIFY2(english.count(w) == 1, w);
    }
    for (const char* w : {"اوبه", "مور", "پلار", "کتاب", "کلی", "ښه", "خوړل", "یو", "د"}) {
        QVERIFY2(pashto.count(w) == 1, w);
    }
    // Pashto letters, not their Persian or Arabic stand-ins.
    for (const auto& w : pashto) {
        // Gaf, Arabic kaf and alef maksura; Pashto writes the first two as ګ and ک. Searching
        // bytes is enough, as a UTF-8 character cannot match in the middle of another. Only
        // translations are in the set, so plurals and forms are not looked at.
        for (const char* stand_in : {"\u06AF", "\u0643", "\u0649"}) {
            QVERIFY2(w.find(stand_in) == std::string::npos, w.c_str());
        }
    }
}

void VocabularyTest::foundBothWaysRankedFirstWithNotes()
{
    // Declared before the store so that it is destroyed after it, and the database file outlives
    // its reader.
    QTemporaryDir dir;
    const auto opened = open_database(dir);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    dorvanik::Direction to;
    dorvanik::Direction from;
    QVERIFY(store->parse_direction("EnglishToPashto", to));
    QVERIFY(store->parse_direction("PashtoToEnglish", from));
    // lookup takes a key and not the word as typed, so the word is normalised first.
    const auto find = [&](const dorvanik::Direction& d, const std::string& word) {
        return texts(store->lookup(d, dorvanik::normalise_key(word), 12));
    };
    // Ours first, though the other source's pair was written before it.
    QCOMPARE(find(to, "water"), (std::vector<std::string>{"اوبه [noun (f.)]", "د اوبو څاڅکی"}));
    QCOMPARE(find(to, "house"), (std::vector<std::string>{"کور [noun (m.)]", "ودانۍ"}));
    // Both translations are ours, so the source cannot rank them. They are expected in the order
    // of their lines, each with the note of its own record.
    QCOMPARE(find(to, "bank"),
             (std::vector<std::string>{"غاړه [noun (f.); of a river]", "بانک [noun (m.); for money]"}));
    // The same records, the other way round.
    QCOMPARE(find(from, "اوبه"), std::vector<std::string>{"water [noun (f.)]"});
    // The second item of a cell has to be a headword of its own from the Pashto side, with the
    // gloss of the record it shares.
    QCOMPARE(find(from, "مېرمن"), std::vector<std::string>{"woman [noun (f.)]"});
    // A plural or an oblique form typed from Pashto finds its headword, saying what form it is;
    // forms are never offered from English.
    const auto as_form = [&](const dorvanik::Direction& d, const std::string& word) {
        std::vector<std::string> out;
        for (const auto& e : store->find_word(d, dorvanik::normalise_key(word), word, 12).entries) {
            for (const auto& f : e.form_of) {
                out.push_back(dorvanik::describe(f, e.headword) + " = " + e.translations.front().text);
            }
        }
        return out;
    };
    QCOMPARE(as_form(from, "کورونه"), std::vector<std::string>{"کورونه: plural of کور = house"});
    // The word stands in both the plural and the forms column of its record, yet one line is
    // expected, naming it as the plural.
    QCOMPARE(as_form(from, "ښځې"), std::vector<std::string>{"ښځې: plural of ښځه = woman"});
    // lookup answers for headwords only, so the word that find_word has just traced to ښځه gives
    // nothing here.
    QVERIFY(find(from, "ښځې").empty());
    QVERIFY(as_form(to, "ښځې").empty());
    QCOMPARE(find(to, "woman"), (std::vector<std::string>{"ښځه [noun (f.)]", "مېرمن [noun (f.)]"}));
}

void VocabularyTest::pagesNameTheSourceAndShowNotes()
{
    QTemporaryDir dir;
    const auto opened = open_database(dir);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    // Requests go straight to handle(), so no port is opened. The service and each request are
    // given the same host and port.
    const dorvanik::Service service(*store, "127.0.0.1:8428");
    const auto page = [&](const std::string& target) {
        return QString::fromStdString(
            service.handle(dorvanik::Request{"GET", target, "127.0.0.1:8428"}).body);
    };
    const QString bank = page("/dorvanik/searchDesktop.php?word=bank&lang=EnglishToPashto&code=1234");
    QVERIFY(bank.contains(QStringLiteral("data-result=\"hit\"")));
    // The whole element is compared, with its language and direction, because the English note
    // appears among right-to-left text.
    QVERIFY(bank.contains(
        QStringLiteral("<p class=\"gloss\" lang=\"en\" dir=\"ltr\">noun (f.); of a river</p>")));
    QVERIFY(bank.contains(QStringLiteral("<p class=\"source\">Dorvanik core vocabulary")));
    // Name and licence are those write_database gave to source(), so this page and the next show
    // what the database holds.
    const QString notices = page("/alerts/index.php?version=1&software=PC");
    QVERIFY(notices.contains(QStringLiteral("Sources: Dorvanik core vocabulary (CC0-1.0)")));
    const QString help = page("/j/help.php?product=PCSoftware&version=2016");
    QVERIFY(help.contains(QStringLiteral("<td>Dorvanik core vocabulary</td><td>CC0-1.0</td>")));
}

void VocabularyTest::buildRefusesMalformedVocabulary()
{
    // The real importer over a tiny CLDR: a malformed line stops the build with the file and
    // line named, and leaves no database behind; the mended file builds.
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("cldr/main")) && QDir(root).mkpath(QStringLiteral("locale")));
    QFile ps(root + QStringLiteral("/cldr/main/ps.xml"));
    QVERIFY(ps.open(QIODevice::WriteOnly));
    ps.write("<ldml><identity><language type=\"ps\"/></identity></ldml>\n");
    // Closing writes out what is buffered; the importer is another process and sees only what has
    // reached the file.
    ps.close();
    QFile tsv(root + QStringLiteral("/core.tsv"));
    const auto write_tsv = [&](const std::string& text) {
        // Inside a lambda a failed QVERIFY marks the test as failed but returns from the lambda
        // alone, so the calling test goes on.
        QVERIFY(tsv.open(QIODevice::WriteOnly | QIODevice::Truncate));
        tsv.write(text.data(), static_cast<qint64>(text.size()));
        tsv.close();
    };
    const QString out = root + QStringLiteral("/out.sqlite");
    const auto build = [&] {
        QProcess p;
        p.start(QStringLiteral(DORVANIK_IMPORT_BINARY),
                {QStringLiteral("build"), QStringLiteral("--out"), out, QStringLiteral("--cldr"),
                 root + QStringLiteral("/cldr"), QStringLiteral("--locale"), root + QStringLiteral("/locale"),
                 QStringLiteral("--dpkg-info"), root, QStringLiteral("--vocabulary"), tsv.fileName()});
        p.waitForFinished(60000);
        // The two streams are kept apart because a refusal is looked for on standard error and the
        // summary on standard output.
        return std::make_tuple(p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError());
    };
    write_tsv(header + good + "book\tn\tکتاب\t\tm\n");
    const auto [refused, refused_out, refused_err] = build();
    QCOMPARE(refused, 1);
    // The book line ends after its gender, which makes 5 columns, and it comes third, after the
    // header and the water line.
    QVERIFY2(refused_err.contains("core.tsv:3: 5 columns, not 7"), refused_err.constData());
    // Has to be checked before the second build, which writes to the same path.
    QVERIFY(!QFile::exists(out));
    write_tsv(header + good + "book\tn\tکتاب\t\tm\tکتابونه\t\n");
    const auto [built, built_out, built_err] = build();
    QVERIFY2(built == 0, built_err.constData());
    // Water and book are the 2 records with one translation each, and کتابونه is the 1 plural.
    QVERIFY2(built_out.contains("core vocabulary: 2 records, 2 translations, 1 plural and other forms"),
             built_out.constData());
}

// Gives the tests an application object without a GUI, so they run with no display.
QTEST_GUILESS_MAIN(VocabularyTest)
#include "tst_vocabulary.moc"
