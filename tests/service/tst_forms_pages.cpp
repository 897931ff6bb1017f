// Words found through their forms, exact spellings before folded ones, and inflection tables, on
// the result pages over the fixture database.
#include "core/schema.h"
#include "core/service.h"
#include "core/store.h"
#include "fixture.h"
#include "import/forms.h"
#include "import/writer.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

// Asks services running in this process for result pages and checks the HTML they return.
// initTestCase opens two stores in one temporary directory, the common fixture and a small one
// around سور, and builds a service on each, so the page tests depend on it having run first.
// page() turns a word and a direction into a request and hands back the body, which the free
// helpers cut into entries, form lines and table names to compare with expected lists. The last
// test needs no page: it holds two description functions against each other.
class FormsPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test pairs a slot with its data slot by name, running the one ending in _data first and
    // then the other once for each row. Rename both together, or the QFETCH calls find no data.
    void formLineAboveHeadword_data();
    void formLineAboveHeadword();
    void exactSpellingBeforeFolded_data();
    void exactSpellingBeforeFolded();
    void cacheKeepsSpellingsApart();
    void inflectionTable();
    void inflectionUnderToPashtoEntry();
    void tablesOfTheRecordsOwnPartOfSpeech_data();
    void tablesOfTheRecordsOwnPartOfSpeech();
    void lineIsTheGeneratorsDescription();

private:
    // A null service means service_, the one over the fixture store.
    QString page(const QString& word, const QString& lang, const dorvanik::Service* service = nullptr);

    // Members are destroyed in reverse order, so each service goes before the store it was built
    // from, and both stores go before the directory is removed. Keep this order when adding
    // members.
    QTemporaryDir dir_;
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
    std::unique_ptr<dorvanik::Store> homograph_store_;
    std::unique_ptr<dorvanik::Service> homograph_service_;
};

namespace {

// The texts of the page's entries (headword, then translations), each entry its own item.
// One entry: its closing tag ends a line (an entry holds divs of its own, such as a Pashto word with its
// romanization).
QStringList entries(const QString& html)
{
    QStringList out;
    // The lazy match stops at the first closing div that is followed by a newline, so inner divs
    // must not end a line. The dot has to match newlines too, since an entry may span several
    // lines.
    static const QRegularExpression entry(QStringLiteral("<div class=\"entry\".*?</div>\n"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Only text directly inside the paragraph counts: one with a tag in it does not match. Form
    // lines have another class and stay out, so the entry for children still reads "child ماشوم".
    static const QRegularExpression text(
        QStringLiteral("<p class=\"(headword|translation)\"[^>]*>([^<]*)</p>"));
    for (auto it = entry.globalMatch(html); it.hasNext();) {
        QStringList words;
        const QString e = it.next().captured(0);
        for (auto t = text.globalMatch(e); t.hasNext();) {
            words << t.next().captured(2);
        }
        out << words.join(QLatin1Char(' '));
    }
    return out;
}

// The names of the page's inflection tables, in page order.
QStringList tableNames(const QString& html)
{
    QStringList out;
    // Tables alone are matched; the details element around a table shares the class but is not
    // counted. A table under a translation is found like one under a headword.
    static const QRegularExpression table(
        QStringLiteral("<table class=\"inflection\" data-table=\"([^\"]*)\""));
    for (auto it = table.globalMatch(html); it.hasNext();) {
        out << it.next().captured(1);
    }
    return out;
}

// سور, a noun (sor, width) and an adjective (sur, red), with a table of each: the records say
// their part of speech in their notes, as our vocabulary's do; crimson's pair (another source's)
// says none, and is looked up to Pashto only.
dorvanik::Result<std::unique_ptr<dorvanik::Store>> openHomographStore(const std::string& dir)
{
    const std::string path = dir + "/homograph.sqlite";
    dorvanik::DbWriter db;
    // A failure to create or finish the database goes back to the caller as the result's error,
    // which initTestCase prints.
    if (auto created = db.create(path); !created) {
        return created.error();
    }
    db.set_language("en", "English", 0);
    const auto own = db.source("dorvanik-vocabulary", dorvanik::schema::core_vocabulary_category, "CC0-1.0");
    const auto other = db.source("unicode-cldr-core", "CLDR colour names", "Unicode-DFS-2016");
    // The notes spell the part of speech out, while the forms below are filed under "adj" and "n".
    // The tests for red and width rest on the two being matched, in the second note from its first
    // word alone.
    db.add_pair("en", "red", "سور", own, 3, "adjective");
    db.add_pair("en", "width", "سور", own, 3, "noun (m.); how wide a thing is");
    db.add_pair("en", "crimson", "سور", other, dorvanik::schema::to_pashto);
    // Builds a form that sits in a table cell. Its description is the row and column joined, so
    // the first call below gives "singular, direct".
    const auto add = [&](const char* pos, const char* text, const char* table, const char* row,
                         const char* column) {
        db.add_form(
            dorvanik::schema::pashto_forms, "سور", pos,
            dorvanik::forms::Form{text, "", std::string(row) + ", " + column, "", table, row, column});
    };
    // The noun's cells go in before the adjective's, and the tests expect Noun ahead of Adjective
    // wherever both tables show.
    add("n", "سور", "Noun", "singular", "direct");
    add("n", "سورونه", "Noun", "plural", "direct");
    add("adj", "سور", "Adjective", "masculine", "singular");
    // سره fills two cells of one table, masculine plural here and feminine singular on the next
    // line. No form is given for the feminine plural.
    add("adj", "سره", "Adjective", "masculine", "plural");
    add("adj", "سره", "Adjective", "feminine", "singular");
    // The adjective record's own forms, in no table: beside the table, not shown.
    db.add_form(dorvanik::schema::pashto_forms, "سور", "adj",
                dorvanik::forms::Form{"سرې", "", "plural", "", "", "", ""});
    // The writer has to finish before the same path is opened for reading.
    if (auto finished = db.finish(); !finished) {
        return finished.error();
    }
    return dorvanik::Store::open(path);
}

// Reduces each form line to its plain text by dropping the tags inside it, so expected lines can
// be written as a reader sees them. The dot does not match newlines here, so a form line must stay
// on one line of HTML to be found.
QStringList formLines(const QString& html)
{
    QStringList out;
    static const QRegularExpression line(QStringLiteral("<p class=\"form-of\"[^>]*>(.*?)</p>"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    for (auto it = line.globalMatch(html); it.hasNext();) {
        out << it.next().captured(1).remove(tags);
    }
    return out;
}

} // namespace

// Qt Test calls this once before the other tests and skips them if it fails. A failed QVERIFY
// returns at once, so a result is never dereferenced unless it holds a store.
void FormsPagesTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    auto opened = dorvanik::test::open_fixture_store(dir_.path().toStdString());
    QVERIFY2(opened, opened.error_message().c_str());
    store_ = std::move(*opened);
    // Pins the number of English forms in the fixture, so adding or removing one there means
    // changing this count. The braces give both sides of QCOMPARE the same type.
    QCOMPARE(store_->forms().size(dorvanik::FormsIndex::Side::English), std::size_t{6});
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
    auto homographs = openHomographStore(dir_.path().toStdString());
    QVERIFY2(homographs, homographs.error_message().c_str());
    homograph_store_ = std::move(*homographs);
    homograph_service_ = std::make_unique<dorvanik::Service>(*homograph_store_, "127.0.0.1:8428");
}

QString FormsPagesTest::page(const QString& word, const QString& lang, const dorvanik::Service* service)
{
    // The word is sent as percent-encoded UTF-8: ښځو becomes %DA%9A%DA%81%D9%88, the same text the
    // table tests look for in links. The direction goes in as it is, so it must be plain ASCII.
    const std::string target =
        "/dorvanik/searchDesktop.php?word=" + QUrl::toPercentEncoding(word).toStdString() +
        "&lang=" + lang.toStdString() + "&code=1234";
    const auto* s = service != nullptr ? service : service_.get();
    // Only the body is kept, so the tests tell a hit from a miss by the data-result attribute in
    // the page.
    return QString::fromStdString(s->handle(dorvanik::Request{"GET", target, "127.0.0.1:8428"}).body);
}

void FormsPagesTest::formLineAboveHeadword_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("entries"); // in page order
    QTest::addColumn<QStringList>("lines");   // the form lines, in page order
    const QString en = QStringLiteral("EnglishToPashto");
    const QString ps = QStringLiteral("PashtoToEnglish");
    QTest::newRow("plural") << QStringLiteral("children") << en << QStringList{QStringLiteral("child ماشوم")}
                            << QStringList{QStringLiteral("children: plural of child")};
    QTest::newRow("typed in capitals: the folded form")
        << QStringLiteral("Children") << en << QStringList{QStringLiteral("child ماشوم")}
        << QStringList{QStringLiteral("children: plural of child")};
    // The form line belongs to the second entry here: saw is a headword itself, and only see has
    // it as a form.
    QTest::newRow("a headword and a form: its own entry first")
        << QStringLiteral("saw") << en << QStringList{QStringLiteral("saw اره"), QStringLiteral("see لیدل")}
        << QStringList{QStringLiteral("saw: past tense of see")};
    QTest::newRow("a form of two headwords")
        << QStringLiteral("lives") << en
        << QStringList{QStringLiteral("life ژوند"), QStringLiteral("live اوسېدل")}
        << QStringList{QStringLiteral("lives: plural of life"),
                       QStringLiteral("lives: present tense of live, 3rd person singular")};
    QTest::newRow("pashto oblique plural")
        << QStringLiteral("ښځو") << ps << QStringList{QStringLiteral("ښځه woman")}
        << QStringList{QStringLiteral("ښځو: plural, oblique case of ښځه")};
    QTest::newRow("one spelling, two cells of one headword")
        << QStringLiteral("ښځې") << ps << QStringList{QStringLiteral("ښځه woman")}
        << QStringList{QStringLiteral("ښځې: singular, oblique case of ښځه"),
                       QStringLiteral("ښځې: plural of ښځه")};
    QTest::newRow("verb, with the detail after the headword")
        << QStringLiteral("وکړل") << ps << QStringList{QStringLiteral("کول do")}
        << QStringList{QStringLiteral("وکړل: perfective past of کول, 3rd person plural")};
    // سړي and سړی share a folded key, so the headword could be found by folding alone. The row
    // makes sure the entry still says which form was typed.
    QTest::newRow("a form that folds as its headword: the line on its entry")
        << QStringLiteral("سړي") << ps << QStringList{QStringLiteral("سړی man")}
        << QStringList{QStringLiteral("سړي: plural of سړی")};
    QTest::newRow("the headword itself")
        << QStringLiteral("سړی") << ps << QStringList{QStringLiteral("سړی man")} << QStringList{};
    QTest::newRow("a form that is its headword: no line")
        << QStringLiteral("کول") << ps << QStringList{QStringLiteral("کول do")} << QStringList{};
    QTest::newRow("no English forms from Pashto")
        << QStringLiteral("children") << ps << QStringList{} << QStringList{};
    // ښځو does lead to ښځه, as the Pashto to English row shows, but with no entry in this
    // direction the page is a miss and has no form line either.
    QTest::newRow("headword without an entry in the direction")
        << QStringLiteral("ښځو") << QStringLiteral("PashtoToGerman") << QStringList{} << QStringList{};
}

void FormsPagesTest::formLineAboveHeadword()
{
    QFETCH(QString, word);
    QFETCH(QString, lang);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, lines);
    const QString html = page(word, lang);
    // The fetched list hides the helper of the same name, so the helper is called through the
    // global scope.
    QCOMPARE(::entries(html), entries);
    QCOMPARE(formLines(html), lines);
    // Keeps an empty expected list honest: if the entry markup changed and the pattern found
    // nothing, the page would still say hit and the row would fail.
    QVERIFY(html.contains(entries.isEmpty() ? QStringLiteral("data-result=\"miss\"")
                                            : QStringLiteral("data-result=\"hit\"")));
    // The line sits in its headword's entry, before the headword.
    if (!lines.isEmpty()) {
        // The last headword is the one compared because an entry without a line may come first:
        // for saw, the line follows the first headword and precedes the second.
        QVERIFY(html.indexOf(QStringLiteral("class=\"form-of\"")) <
                html.lastIndexOf(QStringLiteral("class=\"headword\"")));
    }
}

void FormsPagesTest::exactSpellingBeforeFolded_data()
{
    // هیلۍ (duck) and هیلې (hopes, the plural of هیله) fold to one key.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("entries");
    // This row and the next expect the same two entries in opposite order, so a page that ignored
    // the exact spelling would fail one of them.
    QTest::newRow("duck, spelt exactly")
        << QStringLiteral("هیلۍ") << QStringList{QStringLiteral("هیلۍ duck"), QStringLiteral("هیله hope")};
    QTest::newRow("hopes, spelt exactly: the headword it is a form of, then what folds the same")
        << QStringLiteral("هیلې") << QStringList{QStringLiteral("هیله hope"), QStringLiteral("هیلۍ duck")};
    // Arabic yeh (U+064A) typed for the Pashto letters: every word of the key.
    QTest::newRow("folded only") << QStringLiteral("هيلي")
                                 << QStringList{QStringLiteral("هیلۍ duck"), QStringLiteral("هیله hope")};
    // Accents fold away too; decomposed input is the same spelling once composed.
    QTest::newRow("exact after NFC") << QStringLiteral("résumé").normalized(QString::NormalizationForm_D)
                                     << QStringList{QStringLiteral("résumé لنډیز"),
                                                    QStringLiteral("resume بیا پیلول")};
    QTest::newRow("the other spelling")
        << QStringLiteral("resume")
        << QStringList{QStringLiteral("resume بیا پیلول"), QStringLiteral("résumé لنډیز")};
}

void FormsPagesTest::exactSpellingBeforeFolded()
{
    QFETCH(QString, word);
    QFETCH(QStringList, entries);
    // The first character picks the direction, so a word must not be empty, and an English one
    // must begin with an ASCII letter. The decomposed résumé passes because it starts with r.
    const bool english = word.at(0).unicode() < 0x80;
    const QString html =
        page(word, english ? QStringLiteral("EnglishToPashto") : QStringLiteral("PashtoToEnglish"));
    QVERIFY(html.contains(QStringLiteral("data-result=\"hit\"")));
    QCOMPARE(::entries(html), entries);
}

void FormsPagesTest::cacheKeepsSpellingsApart()
{
    // One key, two spellings: a cached page of one is never served for the other.
    const dorvanik::Service cached(*store_, "127.0.0.1:8428", 64);
    // In the first round the second spelling is asked for after the first; the second round asks
    // for the first again after the second, so a mix-up shows in either direction.
    for (int round = 0; round < 2; ++round) {
        // value(0) gives an empty string when there are no entries, so an empty page fails the
        // comparison instead of reading past the list.
        QCOMPARE(entries(page(QStringLiteral("هیلۍ"), QStringLiteral("PashtoToEnglish"), &cached)).value(0),
                 QStringLiteral("هیلۍ duck"));
        QCOMPARE(entries(page(QStringLiteral("هیلې"), QStringLiteral("PashtoToEnglish"), &cached)).value(0),
                 QStringLiteral("هیله hope"));
    }
}

void FormsPagesTest::inflectionTable()
{
    const QString html = page(QStringLiteral("ښځه"), QStringLiteral("PashtoToEnglish"));
    static const QRegularExpression table(
        QStringLiteral("<table class=\"inflection\" data-table=\"Noun\".*?</table>"));
    // Empty when nothing matched, in which case the next check prints the whole page.
    const QString noun = table.match(html).captured(0);
    QVERIFY2(!noun.isEmpty(), qPrintable(html));
    // Columns and rows in the order first stored; a cell's spelling once; the first row alone
    // unmarked, so that a narrow view can show just it.
    const QStringList inOrder = {
        QStringLiteral("<th scope=\"col\">direct</th><th scope=\"col\">oblique</th>"),
        QStringLiteral("<tr><th scope=\"row\">singular</th>"),
        QStringLiteral(">ښځه</a> <span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">x̌ədzá</span>"),
        QStringLiteral(">ښځې</a>"),
        QStringLiteral("<tr class=\"more\"><th scope=\"row\">plural</th>"),
        QStringLiteral(">ښځې</a>"),
        QStringLiteral(
            "href=\"/dorvanik/searchDesktop.php?word=%DA%9A%DA%81%D9%88&amp;lang=PashtoToEnglish&amp;"
            "code=1234\">ښځو</a>"),
    };
    // Each text is looked for after the end of the one before, which checks the order and also
    // makes ښځې appear twice, once as singular oblique and once as plural direct.
    qsizetype at = 0;
    for (const QString& text : inOrder) {
        const qsizetype found = noun.indexOf(text, at);
        QVERIFY2(found >= 0, qPrintable(text + QStringLiteral(" in ") + noun));
        at = found + text.size();
    }
    // The header row, singular and plural.
    QCOMPARE(noun.count(QStringLiteral("<tr")), 3);
    QVERIFY(html.contains(QStringLiteral("@media (max-width:400px){table.inflection tr.more{display:none}")));
    // A page without forms goes without their style.
    QVERIFY(!page(QStringLiteral("day"), QStringLiteral("EnglishToPashto"))
                 .contains(QStringLiteral("table.inflection")));
    // A verb: one table per tense, in order; a form found through a table finds its headword.
    const QString verb = page(QStringLiteral("کول"), QStringLiteral("PashtoToEnglish"));
    // A missing table gives -1, which would pass the order check below, so Present is checked to
    // be there first.
    QVERIFY(verb.indexOf(QStringLiteral("data-table=\"Present\"")) >= 0);
    QVERIFY(verb.indexOf(QStringLiteral("data-table=\"Present\"")) <
            verb.indexOf(QStringLiteral("data-table=\"Past\"")));
    QVERIFY(page(QStringLiteral("کولم"), QStringLiteral("PashtoToEnglish"))
                .contains(QStringLiteral("data-result=\"hit\"")));
    // Forms in no table on a line of their own; no table for them, nor for an English headword.
    const QString saw = page(QStringLiteral("اره"), QStringLiteral("PashtoToEnglish"));
    QVERIFY(!saw.contains(QStringLiteral("<table")));
    QVERIFY2(
        saw.contains(QStringLiteral("<p class=\"forms\" lang=\"en\" dir=\"ltr\">plural: <a class=\"form\" "
                                    "lang=\"ps\" dir=\"rtl\" href=\"/dorvanik/searchDesktop.php?word=")),
        qPrintable(saw));
    QVERIFY(!noun.contains(QStringLiteral("class=\"forms\"")));
    QVERIFY(
        !page(QStringLiteral("child"), QStringLiteral("EnglishToPashto")).contains(QStringLiteral("<table")));
}

void FormsPagesTest::inflectionUnderToPashtoEntry()
{
    // Folded away under the translation; its links search from Pashto.
    const QString html = page(QStringLiteral("woman"), QStringLiteral("EnglishToPashto"));
    QVERIFY2(html.contains(QStringLiteral(
                 "<details class=\"inflection\"><summary>Forms of <bdi lang=\"ps\" "
                 "dir=\"rtl\">ښځه</bdi></summary><table class=\"inflection\" data-table=\"Noun\"")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("word=%DA%9A%DA%81%D9%88&amp;lang=PashtoToEnglish&amp;code=1234")));
}

void FormsPagesTest::tablesOfTheRecordsOwnPartOfSpeech_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("tables");
    const QString en = QStringLiteral("EnglishToPashto");
    QTest::newRow("the adjective's record")
        << QStringLiteral("red") << en << QStringList{QStringLiteral("Adjective")};
    QTest::newRow("the noun's record, its note saying more")
        << QStringLiteral("width") << en << QStringList{QStringLiteral("Noun")};
    QTest::newRow("no part of speech known: every table")
        << QStringLiteral("crimson") << en
        << QStringList{QStringLiteral("Noun"), QStringLiteral("Adjective")};
    QTest::newRow("from Pashto, an entry of both records")
        << QStringLiteral("سور") << QStringLiteral("PashtoToEnglish")
        << QStringList{QStringLiteral("Noun"), QStringLiteral("Adjective")};
}

void FormsPagesTest::tablesOfTheRecordsOwnPartOfSpeech()
{
    QFETCH(QString, word);
    QFETCH(QString, lang);
    QFETCH(QStringList, tables);
    // The words of these rows are in the homograph store, so its service has to be passed; the
    // default would search the fixture.
    const QString html = page(word, lang, homograph_service_.get());
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    // The whole list is compared, so a table shown twice or in another order fails as well as a
    // missing one.
    QCOMPARE(tableNames(html), tables);
    // A record's forms in no table stay unshown beside a table.
    QVERIFY(!html.contains(QStringLiteral("class=\"forms\"")));
}

void FormsPagesTest::lineIsTheGeneratorsDescription()
{
    // One form has an empty detail and the other a filled one, so both shapes are compared. FormOf
    // takes only text, description and detail, so the table, row and column of the second form
    // must not change the wording.
    for (const auto& f : {dorvanik::forms::Form{"children", "", "plural", "", "", "", ""},
                          dorvanik::forms::Form{"وکړل", "", "perfective past", "3rd person plural", "Past",
                                                "3rd person plural", "perfective"}}) {
        QCOMPARE(dorvanik::describe(dorvanik::FormOf{f.text, f.description, f.detail}, "head"),
                 dorvanik::forms::describe(f, "head"));
    }
}

// Makes a main function without an application object. The include after it brings in the
// meta-object code that Q_OBJECT needs when the class is declared in a .cpp file.
QTEST_APPLESS_MAIN(FormsPagesTest)
#include "tst_forms_pages.moc"
