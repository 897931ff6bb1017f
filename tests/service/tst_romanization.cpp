// Pashto in Latin letters: the folded keys learners' spellings meet, the reader of romanization
// files and the build that refuses a broken one, and the pages and suggestions over a small
// database written by the importer code.
#include "core/normalize.h"
#include "core/romanization.h"
#include "core/schema.h"
#include "core/service.h"
#include "core/store.h"
#include "import/forms.h"
#include "import/romanization_file.h"
#include "import/writer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

// Tests Latin spellings of Pashto from the folding of single words up to whole pages. initTestCase
// runs first: it writes a small database, opens it as a store and puts a service over it, and the
// tests of pages and suggestions read that shared fixture without changing it. They send targets
// through page and search the body it returns, with headwords picking out the entries. The tests
// of folding and of the file reader use plain function calls and no database. The build test runs
// the importer program in a temporary folder of its own, and the cache test puts a second service
// over the shared store.
class RomanizationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void learnersSpellingsMeet_data();
    void learnersSpellingsMeet();
    void malformedLineIsReportedWithItsNumber_data();
    void malformedLineIsReportedWithItsNumber();
    void wellFormedLinesAreRead();
    void buildRefusesMalformedRomanization();
    void latinSpellingFindsItsWord_data();
    void latinSpellingFindsItsWord();
    void pagesShowRomanizations();
    void wordOfTheOtherDirectionKeepsItsLink();
    void cacheKeepsLatinSpellingsApart();
    void suggestionsFromLatinLetters_data();
    void suggestionsFromLatinLetters();

private:
    QString page(const QByteArray& target) const;
    QStringList headwords(const QByteArray& word, const QByteArray& lang = "PashtoToEnglish") const;

    QTemporaryDir dir_;
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
};

namespace {

// The word goes into the target as given, so callers write blanks as "+" and may send letters
// outside ASCII as escapes.
QByteArray search(const QByteArray& word, const QByteArray& lang)
{
    return "/dorvanik/searchDesktop.php?word=" + word + "&lang=" + lang + "&code=2016";
}

// Holds the markup expected around a romanization in one place. The text is inserted unescaped, so
// it suits only spellings without characters that HTML escapes.
QString roman_span(const QString& roman)
{
    return QStringLiteral("<span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">") + roman +
           QStringLiteral("</span>");
}

// Gives false if the file can't be opened or takes fewer bytes than given. Truncating lets a test
// replace an earlier file, and the file is closed on return, before another process reads it.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

} // namespace

void RomanizationTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    const std::string path = dir_.path().toStdString() + "/romanized.sqlite";
    {
        // The block ends the writer's life before the store opens the same path.
        dorvanik::DbWriter db;
        const auto created = db.create(path);
        QVERIFY2(created, created.error_message().c_str());
        db.set_language("en", "English", 0);
        db.set_language("de", "German", 1);
        // The two sources let tests set an exact match against a better rank: the core vocabulary
        // gives کار, the CLDR names give کر.
        const auto core =
            db.source("Dorvanik core vocabulary", dorvanik::schema::core_vocabulary_category, "CC0-1.0");
        const auto cldr = db.source("unicode-cldr-core", "CLDR language names", "Unicode-DFS-2016");
        db.add_pair("en", "house", "کور", core);
        db.add_pair("en", "home", "کور", core);
        db.add_pair("en", "sister", "خور", core);
        db.add_pair("en", "woman", "ښځه", core);
        db.add_pair("en", "water", "اوبه", core);
        db.add_pair("en", "man", "سړی", core);
        db.add_pair("en", "street", "کوڅه", core);
        db.add_pair("en", "work", "کار", core);
        db.add_pair("en", "farming", "کر", cldr);
        db.add_pair("en", "house with garden", "کور د باغ سره", core);
        // The plural gets an entry of its own here, while کورونو below exists only as a generated
        // form. Searches for "koroona" and "koroono" therefore end at different headwords.
        db.add_pair("en", "house", "کورونه", core, dorvanik::schema::from_pashto, "noun; plural of کور");
        // "bar" is both an English headword and a folded spelling of "baar", which is the case
        // where a page needs the entry and the link to the other direction.
        db.add_pair("en", "bar", "بار", cldr);
        db.add_pair("en", "day", "ورځ", cldr); // no romanization
        // The only German pair, so suggestions from Pashto to German may offer no other word.
        db.add_pair("de", "Haus", "کور", cldr);
        // Thirteen pairs for twelve Pashto spellings, since کور has two. Adding a spelling here
        // changes the count checked below and the one expected on the help page.
        for (const auto& [ps, roman] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"کور", "kor"},
                 {"کور", "kur"}, // a second one: found by, never shown
                 {"بار", "baar"},
                 {"خور", "khor"},
                 {"ښځه", "x̌ədzá"},
                 {"اوبه", "oobə́"},
                 {"سړی", "saṛáy"},
                 {"کوڅه", "kootsá"},
                 {"کار", "kaar"},
                 {"کر", "kar"},
                 {"کورونه", "korúna"},
                 {"کور د باغ سره", "kor də baagh sara"},
                 {"ونه", "wəná"}, // no entry: never found
             }) {
            QVERIFY(db.add_romanization(ps, roman));
        }
        QVERIFY(!db.add_romanization("کور", "kor")); // the same pair again adds nothing
        // A generated form with its romanization, in the headword's table.
        const auto form = [](const char* text, const char* roman, const char* row, const char* column) {
            return dorvanik::forms::Form{text, roman, std::string(row) + ", " + column + " case", "", "Noun",
                                         row,  column};
        };
        QVERIFY(db.add_form(dorvanik::schema::pashto_forms, "کور", "n",
                            form("کور", "kor", "singular", "direct")));
        // This spelling has neither an entry nor a line in the list above, so whatever finds it
        // must have gone through the table of forms.
        QVERIFY(db.add_form(dorvanik::schema::pashto_forms, "کور", "n",
                            form("کورونو", "korúno", "plural", "oblique")));
        const auto finished = db.finish();
        QVERIFY2(finished, finished.error_message().c_str());
    }
    auto opened = dorvanik::Store::open(path);
    QVERIFY2(opened, opened.error_message().c_str());
    // The store is moved into the member because the service built over it below is used by the
    // later tests.
    store_ = std::move(*opened);
    QCOMPARE(store_->romanization_count(), std::size_t{12}); // the form کورونو has its own in its table
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
}

// Only the body is kept, so a test tells a hit from a miss by the data-result attribute and not by
// a status. The host sent equals the address the service was given.
QString RomanizationTest::page(const QByteArray& target) const
{
    return QString::fromStdString(
        service_->handle(dorvanik::Request{"GET", target.toStdString(), "127.0.0.1:8428"}).body);
}

// The headwords of a result page's entries, in order.
QStringList RomanizationTest::headwords(const QByteArray& word, const QByteArray& lang) const
{
    QStringList out;
    // The capture stops at the first "<", so a headword counts only if its element holds plain
    // text. A romanization placed inside that element would make the entry vanish from the list.
    static const QRegularExpression headword(QStringLiteral("<p class=\"headword\"[^>]*>([^<]*)</p>"));
    for (auto it = headword.globalMatch(page(search(word, lang))); it.hasNext();) {
        out << it.next().captured(1);
    }
    return out;
}

void RomanizationTest::learnersSpellingsMeet_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("meet");
    // The names and spellings are UTF-8 literals, so both columns are converted explicitly.
    const auto row = [](const char* name, const char* typed, const char* stored, bool meet) {
        QTest::newRow(name) << QString::fromUtf8(typed) << QString::fromUtf8(stored) << meet;
    };
    row("as stored", "x̌ədzá", "x̌ədzá", true);
    row("accents and dots left out", "xədza", "x̌ədzá", true);
    // Three differences at once: kh for x̌, a for ə and z for dz. The next row reads the same x̌
    // as sh, so one stored spelling needs several readings.
    row("ə as a, ښ as kh", "khaza", "x̌ədzá", true);
    row("ښ as sh", "shadza", "x̌ədzá", true);
    row("ə as e, final h", "xedzah", "x̌ədzá", true);
    row("ə left out", "xdza", "x̌ədzá", true);
    row("upper case", "XADZA", "x̌ədzá", true);
    row("long vowel single", "oba", "oobə́", true);
    row("o for oo, u for ə, final h", "obuh", "oobə́", true);
    // This row and the next go opposite ways: a stored "ee" is met by "i", and a stored "i" by
    // "ee".
    row("ee as i", "likal", "leekə́l", true);
    row("i as ee", "leekul", "likə́l", true);
    row("oo as u", "maashum", "maashóom", true);
    row("aa as a", "kitab", "kitáab", true);
    row("ay as ai", "sarai", "saṛáy", true);
    row("ay as ey", "sarey", "saṛáy", true);
    row("əy as ai", "njelai", "njələ́y", true);
    row("oy as oi", "zoi", "zoy", true);
    row("retroflex t as t", "topak", "ṭopák", true);
    row("retroflex d as d", "dodai", "ḍoḍə́y", true);
    row("ږ as g", "gwand", "ǵwand", true);
    row("ږ as zh", "zhwand", "ǵwand", true);
    row("ts as s", "salor", "tsalór", true);
    row("dz as z", "zaay", "dzaay", true);
    row("ch as c", "cai", "chaay", true);
    row("apostrophe left out", "ilm", "'ilm", true);
    row("hyphen and blank left out", "kor-ta", "kor ta", true);
    row("v for w", "vror", "wror", true);
    row("double consonant", "kitaab", "kittáab", true);
    // From here on the pairs must stay apart. They guard against folding so much that different
    // words, such as kor and khor, share a key.
    row("gh is not g", "gar", "ghar", false);
    row("o is not a", "kar", "kor", false);
    row("k is not kh", "kor", "khor", false);
    row("l is not r", "kol", "kor", false);
}

void RomanizationTest::learnersSpellingsMeet()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, meet);
    // The two sides are treated differently: what was typed folds to a single key, while the
    // stored spelling yields a list of readings. They meet if the key is anywhere in that list.
    const std::string folded = dorvanik::roman_fold(dorvanik::normalise_key(typed.toStdString()));
    const auto readings = dorvanik::roman_fold_readings(dorvanik::normalise_key(stored.toStdString()));
    const bool found = std::find(readings.begin(), readings.end(), folded) != readings.end();
    QVERIFY2(found == meet, (folded + (meet ? " not among the readings" : " among the readings")).c_str());
}

void RomanizationTest::malformedLineIsReportedWithItsNumber_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    const QByteArray good = "# pashto\troman\nکور\tkor\n";
    // A blank stands where the tab belongs, so the whole line is one column.
    QTest::newRow("one column") << good + "ښځه x̌ədzá\n" << 3 << QStringLiteral("1 column, not 2");
    QTest::newRow("four columns") << good + "ښځه\tx̌ədzá\twoman\tf\n"
                                  << 3 << QStringLiteral("4 columns, not 2");
    // The second column exists but holds only a blank, so this is a missing romanization and not a
    // wrong number of columns.
    QTest::newRow("no romanization") << good + "ښځه\t \n" << 3 << QStringLiteral("no romanization");
    QTest::newRow("Latin in the Pashto")
        << QByteArray("kor\tkor\n") << 1 << QStringLiteral("is not in Pashto script");
    QTest::newRow("Pashto in the romanization") << good + "ښځه\tښځه\n" << 3 << QStringLiteral("not in Latin");
    QTest::newRow("a digit") << good + "ښځه\tx̌ədzá2\n" << 3 << QStringLiteral("has \"2\"");
    // "a" followed by U+0301 has the composed form á, so NFC forbids the pair. The x̌ in the same
    // word has no composed form and may stay as two code points.
    QTest::newRow("decomposed accent") << good + "ښځه\tx̌ədza\xCC\x81\n" << 3 << QStringLiteral("not in NFC");
    QTest::newRow("invalid UTF-8") << good + "ښځه\tx\xFF\n" << 3 << QStringLiteral("not UTF-8");
    QTest::newRow("a control character") << good + "ښځه\tx\x01\n" << 3 << QStringLiteral("control character");
}

void RomanizationTest::malformedLineIsReportedWithItsNumber()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, message);
    const auto book = dorvanik::romanization_file::parse(text.toStdString());
    // One broken line must give exactly one problem, not a chain of them. The check also protects
    // the calls of front() below.
    QCOMPARE(book.problems.size(), std::size_t{1});
    QCOMPARE(book.problems.front().line, line);
    QVERIFY2(QString::fromStdString(book.problems.front().message).contains(message),
             book.problems.front().message.c_str());
}

void RomanizationTest::wellFormedLinesAreRead()
{
    // A byte-order mark, comments, blank lines, CRLF ends, blanks around a column, a name's capital,
    // an apostrophe and a frame's ellipsis are all as the scheme allows.
    const auto book =
        dorvanik::romanization_file::parse("\xEF\xBB\xBF# pashto\troman\r\nکور\tkor\r\n\n  ښځه \t x̌ədzá "
                                           "\nکابل\tKaabúl\nعلم\t'ilm\nد ... ملکیت\tdə ... mulkiyát\n");
    QVERIFY(book.problems.empty());
    // Seven lines go in; the comment and the blank one yield no entry.
    QCOMPARE(book.lines.size(), std::size_t{5});
    // This line ended in CRLF, so a carriage return left in the column would show up here.
    QCOMPARE(book.lines[0].roman, std::string("kor"));
    QCOMPARE(book.lines[1].pashto, std::string("ښځه"));
    QCOMPARE(book.lines[1].roman, std::string("x̌ədzá"));
    QCOMPARE(book.lines[1].line, 4);
}

void RomanizationTest::buildRefusesMalformedRomanization()
{
    // The real importer over a tiny CLDR: a malformed line in any romanization file stops the
    // build with the file and line named and leaves no database; the mended folder builds.
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir(root).mkpath(QStringLiteral("cldr/main")) && QDir(root).mkpath(QStringLiteral("locale")) &&
            QDir(root).mkpath(QStringLiteral("romanization")));
    QVERIFY(write_file(root + QStringLiteral("/cldr/main/ps.xml"),
                       "<ldml><identity><language type=\"ps\"/></identity></ldml>\n"));
    QVERIFY(write_file(root + QStringLiteral("/romanization/a-core.tsv"), "کور\tkor\nښځه\tx̌ədzá\n"));
    QVERIFY(write_file(root + QStringLiteral("/romanization/b-more.tsv"), "# pashto\troman\nاوبه oobə́\n"));
    const QString out = root + QStringLiteral("/out.sqlite");
    // Both runs use the same arguments; only the contents of the romanization folder differ
    // between them.
    const auto build = [&] {
        QProcess p;
        p.start(QStringLiteral(DORVANIK_IMPORT_BINARY),
                {QStringLiteral("build"), QStringLiteral("--out"), out, QStringLiteral("--cldr"),
                 root + QStringLiteral("/cldr"), QStringLiteral("--locale"), root + QStringLiteral("/locale"),
                 QStringLiteral("--dpkg-info"), root, QStringLiteral("--romanization"),
                 root + QStringLiteral("/romanization")});
        // Waits up to 60000 ms for the importer to end, so that the exit code and both outputs are
        // read after it has finished.
        p.waitForFinished(60000);
        return std::make_tuple(p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError());
    };
    const auto [refused, refused_out, refused_err] = build();
    QCOMPARE(refused, 1);
    QVERIFY2(refused_err.contains("b-more.tsv:2: 1 column, not 2"), refused_err.constData());
    QVERIFY(!QFile::exists(out));
    // Only the tab is mended. The folder now holds two good lines in the first file and one in the
    // second, hence the three romanizations reported below.
    QVERIFY(write_file(root + QStringLiteral("/romanization/b-more.tsv"), "# pashto\troman\nاوبه\toobə́\n"));
    const auto [built, built_out, built_err] = build();
    QVERIFY2(built == 0, built_err.constData());
    QVERIFY2(built_out.contains("romanizations: 3"), built_out.constData());
    const auto store = dorvanik::Store::open(out.toStdString());
    QVERIFY2(store, store.error_message().c_str());
    QCOMPARE((*store)->romanization("اوبه"), std::string_view("oobə́"));
}

void RomanizationTest::latinSpellingFindsItsWord_data()
{
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QStringList>("first");
    QTest::newRow("exact") << QByteArray("kor") << QStringList{QStringLiteral("کور")};
    // "kar" is stored for کر, while کار is stored as "kaar" and meets it only by folding. The
    // exact spelling must come first although its word is from the lesser source.
    QTest::newRow("exact beats a better-ranked folded match")
        << QByteArray("kar") << QStringList{QStringLiteral("کر"), QStringLiteral("کار")};
    QTest::newRow("folded") << QByteArray("khaza") << QStringList{QStringLiteral("ښځه")};
    // The escapes spell x with U+030C, then ə, dz and á, the same code points as the stored text.
    QTest::newRow("as stored, with its marks")
        << QByteArray("x%CC%8C%C9%99dz%C3%A1") << QStringList{QStringLiteral("ښځه")};
    QTest::newRow("ə typed") << QByteArray("x%C9%99dza") << QStringList{QStringLiteral("ښځه")};
    QTest::newRow("kh is khor first") << QByteArray("khor") << QStringList{QStringLiteral("خور")};
    QTest::newRow("final h") << QByteArray("obuh") << QStringList{QStringLiteral("اوبه")};
    // "kootsq" differs from "kootsá" in its last letter, so neither an exact nor a folded match
    // can find it.
    QTest::newRow("one slip") << QByteArray("kootsq") << QStringList{QStringLiteral("کوڅه")};
    QTest::newRow("a form finds its entry") << QByteArray("koroona") << QStringList{QStringLiteral("کورونه")};
    // A search answers a generated form with the headword it belongs to, as کورونو has no entry to
    // show.
    QTest::newRow("a generated form finds its headword")
        << QByteArray("koroono") << QStringList{QStringLiteral("کور")};
    QTest::newRow("a phrase") << QByteArray("kor+da+bagh+sara")
                              << QStringList{QStringLiteral("کور د باغ سره")};
    // "wana" meets the stored "wəná", but no pair was added for ونه, so a romanization alone must
    // not produce a hit.
    QTest::newRow("no entry for its Pashto") << QByteArray("wana") << QStringList{};
    QTest::newRow("nothing like it") << QByteArray("qqqqzzzz") << QStringList{};
}

void RomanizationTest::latinSpellingFindsItsWord()
{
    QFETCH(QByteArray, word);
    QFETCH(QStringList, first);
    const QString html = page(search(word, "PashtoToEnglish"));
    const QStringList found = headwords(word);
    // Only the leading headwords are fixed; others may follow. With an empty list this comparison
    // holds for any page, so the data-result check is what proves a miss.
    QCOMPARE(found.mid(0, first.size()), first);
    QVERIFY(html.contains(first.isEmpty() ? QStringLiteral("data-result=\"miss\"")
                                          : QStringLiteral("data-result=\"hit\"")));
    // The other panel's direction is untouched: Latin letters there are English.
    if (!first.isEmpty()) {
        // The expected piece ends in a blank because a romanization follows each known Pashto word
        // there.
        QVERIFY(
            !page(search(word, "EnglishToPashto"))
                 .contains(QStringLiteral("lang=\"ps\" dir=\"rtl\">") + first[0] + QStringLiteral("</p> ")));
    }
}

void RomanizationTest::pagesShowRomanizations()
{
    // After each Pashto word, in its own element: the headword from Pashto, each translation to
    // Pashto, phrases, and suggestions on a miss; the word's own element holds the word alone.
    const QString from = page(search("%DA%A9%D9%88%D8%B1", "PashtoToEnglish")); // کور
    QVERIFY(from.contains(
        QStringLiteral("<div class=\"pashto-line\" dir=\"rtl\"><p class=\"headword\" lang=\"ps\" "
                       "dir=\"rtl\">کور</p> ") +
        roman_span(QStringLiteral("kor")) + QStringLiteral("</div>")));
    QVERIFY(from.contains(QStringLiteral(">کور د باغ سره</span></a> ") +
                          roman_span(QStringLiteral("kor də baagh sara"))));
    const QString to = page(search("woman", "EnglishToPashto"));
    QVERIFY(to.contains(QStringLiteral("<p class=\"translation\" lang=\"ps\" dir=\"rtl\">ښځه</p> ") +
                        roman_span(QStringLiteral("x̌ədzá"))));
    // The phrase entry "house with garden" turns up on the page for "house", and its Pashto
    // carries a romanization like that of a single word.
    const QString phrase = page(search("house", "EnglishToPashto"));
    QVERIFY(phrase.contains(QStringLiteral(">کور د باغ سره</span> ") +
                            roman_span(QStringLiteral("kor də baagh sara"))));
    const QString miss = page(search("%DA%A9%D9%88%D9%84", "PashtoToEnglish")); // کول: near کور
    QVERIFY(miss.contains(QStringLiteral("data-result=\"miss\"")));
    QVERIFY(miss.contains(QStringLiteral(">کور</span></a> ") + roman_span(QStringLiteral("kor"))));
    // A word without a romanization has none, and nothing empty stands in for it.
    const QString plain = page(search("day", "EnglishToPashto"));
    // کور and ښځه are followed by a blank and a span. Here the next paragraph starts right after
    // "</p>", so not even the blank is left behind.
    QVERIFY(plain.contains(QStringLiteral("<p class=\"translation\" lang=\"ps\" dir=\"rtl\">ورځ</p><p")));
    QVERIFY(!plain.contains(QStringLiteral("class=\"romanization\"")));
    // Found by a romanization other than the one shown: a line names it; by the one shown, none.
    QVERIFY(page(search("kur", "PashtoToEnglish"))
                .contains(QStringLiteral("<p class=\"found-by\">Found by the romanization ") +
                          roman_span(QStringLiteral("kur")) + QStringLiteral("</p>")));
    // "kor" is the spelling shown beside the headword, so a line naming it would tell the reader
    // nothing new.
    QVERIFY(!page(search("kor", "PashtoToEnglish")).contains(QStringLiteral("class=\"found-by\"")));
    // A generated form: its romanization in the headword's table, and the entry it finds names it.
    QVERIFY(from.contains(QStringLiteral(">کورونو</a> ") + roman_span(QStringLiteral("korúno"))));
    // The page must name both steps: the typed spelling led to the form, and the form belongs to
    // the headword. The case wording is the description built in initTestCase.
    const QString form = page(search("koroono", "PashtoToEnglish"));
    QVERIFY(form.contains(
        QStringLiteral("<p class=\"form-of\" lang=\"en\" dir=\"ltr\"><bdi lang=\"ps\">کورونو</bdi>: "
                       "plural, oblique case of <bdi lang=\"ps\">کور</bdi></p>")));
    QVERIFY(form.contains(QStringLiteral("<p class=\"found-by\">Found by the romanization ") +
                          roman_span(QStringLiteral("korúno"))));
    // The help page explains them, with how many there are, and that the Pashto panel takes them.
    const QString help = page("/j/help.php?product=PCSoftware&version=2016");
    QVERIFY(help.contains(QStringLiteral("<h2 id=\"romanization\">Pashto in Latin letters</h2>")));
    // The line break is part of the page's text, so rewrapping the help page breaks this match.
    // The 12 is the store's count of romanizations.
    QVERIFY(help.contains(QStringLiteral("where\nthe dictionary knows it: 12 Pashto spellings have one")));
    QVERIFY(help.contains(QStringLiteral("type Latin letters into the Pashto panel")));
}

void RomanizationTest::wordOfTheOtherDirectionKeepsItsLink()
{
    // An English word typed into the Pashto panel still gets its link to English → Pashto.
    const auto link = [](const char* word) -> QString {
        return QStringLiteral("<p class=\"other-direction\"><a href=\"/dorvanik/searchDesktop.php?word=") +
               QString::fromLatin1(word) + QStringLiteral("&amp;lang=EnglishToPashto");
    };
    // These are headwords from English but match no Pashto spelling in the fixture, so the page is
    // a miss that still offers the link.
    for (const char* word : {"house", "sister", "day"}) {
        const QString html = page(search(word, "PashtoToEnglish"));
        QVERIFY2(html.contains(link(word)), word);
        QVERIFY2(html.contains(QStringLiteral("data-result=\"miss\"")), word);
    }
    // A Latin spelling of a Pashto word that is an English word too: the entry, and the link first.
    const QString both = page(search("bar", "PashtoToEnglish"));
    QVERIFY(both.contains(QStringLiteral("data-result=\"hit\"")));
    // indexOf gives -1 for a missing link, which would count as coming before the entry, so its
    // presence is checked first.
    QVERIFY(both.indexOf(link("bar")) >= 0 &&
            both.indexOf(link("bar")) < both.indexOf(QStringLiteral(">بار</p>")));
}

void RomanizationTest::cacheKeepsLatinSpellingsApart()
{
    // Latin spellings of different words never share a cached page; spellings of one key do.
    const dorvanik::Service cached(*store_, "127.0.0.1:8428", 64);
    // page() asks the shared service, so this helper sends the same kind of request to the caching
    // one.
    auto first_headword = [&](const QByteArray& word) {
        const QString html = QString::fromStdString(
            cached
                .handle(
                    dorvanik::Request{"GET", search(word, "PashtoToEnglish").toStdString(), "127.0.0.1:8428"})
                .body);
        static const QRegularExpression headword(QStringLiteral("<p class=\"headword\"[^>]*>([^<]*)</p>"));
        return headword.match(html).captured(1);
    };
    // The first round can fill the cache and the second can be answered from it; both must give
    // the same headwords.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(first_headword("kor"), QStringLiteral("کور"));
        QCOMPARE(first_headword("khor"), QStringLiteral("خور"));
        // The upper-case and the accented spelling come down to the same word as "kor", so they
        // may be served its page.
        QCOMPARE(first_headword("KOR"), QStringLiteral("کور"));
        QCOMPARE(first_headword("k%C3%B3r"), QStringLiteral("کور"));
        // "kar" and "kaar" meet when folded but have different first headwords. A cache keyed by
        // the folded spelling would answer the second with the page of the first.
        QCOMPARE(first_headword("kar"), QStringLiteral("کر"));
        QCOMPARE(first_headword("kaar"), QStringLiteral("کار"));
    }
}

void RomanizationTest::suggestionsFromLatinLetters_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("lang");
    QTest::addColumn<QString>("expected"); // the words of the answer, as JSON
    // "kor" is the whole romanization of the first word and only the beginning of the other two,
    // which is why کور leads.
    QTest::newRow("whole word first") << QByteArray("kor") << QByteArray("PashtoToEnglish")
                                      << QStringLiteral("[\"کور\",\"کورونه\",\"کور د باغ سره\"]");
    // The prefix stops inside the pair "dz", whose halves belong together in the stored spelling,
    // and must still lead to the word.
    QTest::newRow("the beginning of a pair")
        << QByteArray("x%C9%99d") << QByteArray("PashtoToEnglish") << QStringLiteral("[\"ښځه\"]");
    // "kh" begins "khor" as written and "x̌ədzá" in one of its readings, so both words are
    // offered.
    QTest::newRow("kh") << QByteArray("kh") << QByteArray("PashtoToEnglish")
                        << QStringLiteral("[\"خور\",\"ښځه\"]");
    QTest::newRow("a slip in a whole word")
        << QByteArray("kootsq") << QByteArray("PashtoToEnglish") << QStringLiteral("[\"کوڅه\"]");
    // Suggestions offer the form itself, whereas a search for the same letters leads to its
    // headword.
    QTest::newRow("a generated form, typed whole")
        << QByteArray("koroono") << QByteArray("PashtoToEnglish") << QStringLiteral("[\"کورونو\"]");
    // "koroon" begins both "korúna" and "korúno", but only the first belongs to a headword.
    QTest::newRow("the beginning of a generated form: headwords only")
        << QByteArray("koroon") << QByteArray("PashtoToEnglish") << QStringLiteral("[\"کورونه\"]");
    QTest::newRow("only words of the direction")
        << QByteArray("kor") << QByteArray("PashtoToGerman") << QStringLiteral("[\"کور\"]");
    QTest::newRow("English stays English")
        << QByteArray("hom") << QByteArray("EnglishToPashto") << QStringLiteral("[\"home\"]");
}

void RomanizationTest::suggestionsFromLatinLetters()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, lang);
    QFETCH(QString, expected);
    const QString json = page("/dorvanik/suggest.php?prefix=" + prefix + "&lang=" + lang);
    // Matching the end of the answer fixes the whole list and its order, so an extra word fails
    // the test too. The answer is printed on failure.
    QVERIFY2(json.endsWith(QStringLiteral(",\"words\":") + expected + QStringLiteral("}")), qPrintable(json));
}

// Creates a QCoreApplication but no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(RomanizationTest)
#include "tst_romanization.moc"
