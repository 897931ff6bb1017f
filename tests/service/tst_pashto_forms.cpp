// Pashto inflection: the reader on broken lines, the shipped inflection files read whole, and the
// forms the generator makes of them — every class of noun and adjective, the irregular and
// compound verbs, the pronouns' own tables, the spellings of real text — and forms it must not
// make.
#include "core/normalize.h"
#include "core/text.h"
#include "import/pashto_forms.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace pf = dorvanik::pashto_forms;

// Runs Qt Test cases against the inflection reader, the form generator and the text that describes
// a form. initTestCase reads the shipped folder once into m_book and generates from its lines into
// m_forms; the tests of made and unmade forms look their headwords up there, so they need that
// step to have run. The tests of reading errors build their own books from strings or temporary
// files and leave the shared ones alone. The romanization test picks its line from m_book but
// generates afresh, because m_forms is made with an empty romanization. Four tests are driven by
// rows from a companion method whose name ends in _data.
class PashtoFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the private slots through the meta-object and runs this one by its reserved
    // name, once, before the test methods. A slot added to this section therefore becomes a test,
    // while a helper does not belong here.
    void initTestCase();
    // Qt Test pairs a test with its rows by name: the method called X_data runs first and fills
    // the table, then X runs once for each row. Renaming one of the two without the other breaks
    // the link, and QFETCH in X would find no data.
    void malformedLineIsReportedWithFileAndNumber_data();
    void malformedLineIsReportedWithFileAndNumber();
    void folderProblemsNameTheFile();
    void shippedFilesAreWellFormed();
    void formComesFromItsHeadword_data();
    void formComesFromItsHeadword();
    void formIsNotMade_data();
    void formIsNotMade();
    void romanizationFollowsTheStem_data();
    void romanizationFollowsTheStem();
    void pageLinesReadAsTheyShould();

private:
    // Filled once and then only read. The romanization test keeps a pointer to one of its lines
    // while generating, so the lines must not be changed or reallocated during a test.
    pf::Book m_book;
    // One headword may have several lines, for example as noun and as adjective, and their forms
    // are joined in one list here. A lookup by headword alone therefore cannot tell which line a
    // form came from; the description has to do that.
    std::map<std::string, dorvanik::forms::Forms> m_forms; // by headword, of all its lines
};

namespace {

const std::string header = "# pashto\tpos\tclass\tstems\tnote\n";

// The reader and generator work on UTF-8 in std::string, while the columns of the test tables are
// QString. Values pass through here before they are compared with or handed to that code.
std::string utf8(const QString& s)
{
    // toStdString encodes as UTF-8 whatever the locale is, so Pashto letters come out as the same
    // bytes as in the literals of this source.
    return s.toStdString();
}

} // namespace

// Nothing is checked here, not even the problems found while reading: shippedFilesAreWellFormed
// does that. If the folder gave no lines, m_forms would stay empty and the rows of
// formComesFromItsHeadword would fail with "the headword has no inflection line".
void PashtoFormsTest::initTestCase()
{
    // The folder path is a macro that this source does not define, so it has to come from the
    // build; without it the test does not compile.
    m_book = pf::read_folder(DORVANIK_INFLECTION);
    for (const auto& line : m_book.lines) {
        // The third argument is the headword's romanization. It is left empty because the tests
        // that use m_forms compare spelling, description and detail, not the romanized text.
        auto forms = pf::generate(m_book, line, {});
        // operator[] creates the entry at the first line of a headword and returns the same list
        // at the next one, so the insert below appends. For پښتون this brings together the noun's
        // "plural" and the adjective's "masculine plural", both of which are expected later.
        auto& all = m_forms[line.lemma];
        all.insert(all.end(), forms.begin(), forms.end());
    }
}

// Each row is a broken line and a piece of the message it must give. The message is matched as a
// substring, so the wording around that piece may change without touching the table.
void PashtoFormsTest::malformedLineIsReportedWithFileAndNumber_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    // Two fields where the header has five. The message has to say how many were found.
    QTest::newRow("too few columns") << "کور\tn"
                                     << "2 columns";
    QTest::newRow("unknown part of speech") << "کور\tnoun\tm-c\t\t"
                                            << "unknown part of speech \"noun\"";
    QTest::newRow("unknown class") << "کور\tn\tm-x\t\t"
                                   << "unknown class \"m-x\"";
    // a-c is a class the reader knows, but for adjectives, so with the part of speech n the
    // complaint must be about the pairing. The row above it, with m-x, covers a class that is not
    // known at all.
    QTest::newRow("class of another part of speech") << "کور\tn\ta-c\t\t"
                                                     << "is not one for part of speech";
    // لار ends in ر, so there is no final ه for a class in -ه to replace. The headword's last
    // letter is checked against the class, not just the class name. folderProblemsNameTheFile uses
    // the same word and compares the message in full.
    QTest::newRow("feminine -a class without -ه") << "لار\tn\tf-a\t\t"
                                                  << "ends in ه";
    QTest::newRow("verb without -ل") << "کوم\tv\tv\t\t"
                                     << "ends in ل";
    // The headword is in Latin letters while the rest of the line is in order, so the script of
    // the word alone must be enough to reject it.
    QTest::newRow("Latin headword") << "kor\tn\tm-c\t\t"
                                    << "is not Pashto";
    // The item is well formed, Pashto and romanization on the two sides of the slash, but pres= is
    // not something the class m-c takes. A stem given to the wrong class must be reported, or it
    // would be ignored in silence.
    QTest::newRow("item of another class") << "کور\tn\tm-c\tpres=کو/kaw\t"
                                           << "takes no item \"pres\"";
    QTest::newRow("item without =") << "کور\tn\tm-c\tکورونه\t"
                                    << "is not key=pashto/roman";
    // There is no slash here, and the value after pl= is Latin. An item may not give a
    // romanization alone: the Pashto spelling is the part a form is built from.
    QTest::newRow("item without Pashto") << "کور\tn\tm-c\tpl=koroona\t"
                                         << "has no Pashto text";
    // The reverse of the row above: both sides of the slash are Pashto. Letting it through would
    // put Pashto letters into the romanized forms.
    QTest::newRow("Pashto in the romanization") << "کور\tn\tm-c\tpl=کورونه/کورونه\t"
                                                << "Pashto letters in its romanization";
    QTest::newRow("irregular noun without its plural") << "زوی\tn\tm-irr\t\t"
                                                       << "needs its plural";
    // f= is given and m_pl= is not, so this shows that one of the two stems is not enough. The
    // message names both, whichever is missing.
    QTest::newRow("stem-changing adjective without its stems") << "سور\tadj\ta-ch\tf=سره\t"
                                                               << "needs m_pl= and f=";
    QTest::newRow("prefixed verb without its prefix") << "راوړل\tv\tv-sep\t\t"
                                                      << "needs its prefix";
    // لیکل is a single word, and the phrase class is for a verb with another word before it, as in
    // کار کول. With one word there would be nothing to separate from the verb.
    QTest::newRow("phrase class for one word") << "لیکل\tv\tv-phr\t\t"
                                               << "a verb of several words";
    // The line is well formed in itself; what fails is its tie to another line. چیغې وهل takes its
    // verb forms from وهل, and this text holds no line for وهل.
    QTest::newRow("compound on a verb with no line") << "چیغې وهل\tv\tv-phr\t\t"
                                                     << "builds on \"وهل\"";
    // This row holds two lines, and the first is correct. The problem belongs to the second, so
    // the expected line number is one higher than in the other rows.
    QTest::newRow("two lines for one headword") << "کور\tn\tm-c\t\t\nکور\tn\tm-c\t\t"
                                                << "already has a line";
    // 0xff cannot occur in UTF-8, and here it is read as Latin-1, which makes it the letter ÿ.
    // Encoded again that would be valid, so the test method does not use this cell and puts in the
    // raw byte itself. The empty message is found in any string, so for this row only the file and
    // the line number are really checked.
    QTest::newRow("invalid UTF-8") << QString::fromLatin1("\xff\tn\tm-c\t\t") << "";
}

// Puts the row into a small text behind a header, a comment and an empty line, reads it, and
// compares the last problem with the expected file, number and message. The lines before it show
// that skipped lines still count.
void PashtoFormsTest::malformedLineIsReportedWithFileAndNumber()
{
    QFETCH(QString, line);
    QFETCH(QString, message);
    std::string text = header + "# a comment\n\n" + utf8(line) + "\n";
    // The row is recognised by its tag, so the tag in the table and the text here have to stay the
    // same.
    if (QTest::currentDataTag() == QByteArray("invalid UTF-8")) {
        text = header + "# a comment\n\n\xff\tn\tm-c\t\t\n";
    }
    pf::Book book;
    // The file name is only a label here: nothing is opened, and the name must come back unchanged
    // in the problem.
    pf::parse(text, "inflection/test.tsv", book);
    // Runs after parse on the same book, so a problem from either step lands in the one list. A
    // line that builds on another can be judged only when the lines it may refer to have been
    // read.
    pf::check_references(book);
    // Must come before the call to back(), which is undefined on an empty list. On failure
    // QVERIFY2 leaves the method, so the code below is reached only with a problem at hand.
    QVERIFY2(!book.problems.empty(), "the line was taken");
    const auto& p = book.problems.back();
    QCOMPARE(p.file, std::string("inflection/test.tsv"));
    QCOMPARE(p.number, line.contains(QLatin1Char('\n')) ? 5 : 4);
    QVERIFY2(p.message.find(utf8(message)) != std::string::npos, pf::to_string(p).c_str());
    // rfind with position 0 can match only at the very start, so this tests a prefix: the printed
    // problem opens with the file name and a colon.
    QVERIFY(pf::to_string(p).rfind("inflection/test.tsv:", 0) == 0);
}

// Goes through the real folder reader, first with an empty folder, then with one good file and one
// that is half good. It checks that a bad line costs only itself, not its file or the other file.
void PashtoFormsTest::folderProblemsNameTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = utf8(dir.path());
    // An empty folder has to be reported as a problem. Otherwise a wrong path would look like a
    // book that merely has no words.
    QVERIFY(!pf::read_folder(path).problems.empty()); // no file at all
    QFile good(dir.filePath(QStringLiteral("a.tsv")));
    QVERIFY(good.open(QIODevice::WriteOnly));
    good.write((header + "کور\tn\tm-c\t\t\n").c_str());
    // Closing writes out what QFile still holds in its buffer. Without it read_folder could find
    // the file empty or cut short.
    good.close();
    QFile bad(dir.filePath(QStringLiteral("b.tsv")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write((header + "ښځه\tn\tf-a\t\t\nلار\tn\tf-a\t\t\n").c_str());
    bad.close();
    const auto book = pf::read_folder(path);
    // کور from a.tsv and ښځه from b.tsv. The rejected لار must not be among the lines, so a
    // reported line is also a line left out.
    QCOMPARE(book.lines.size(), std::size_t(2));
    QCOMPARE(book.problems.size(), std::size_t(1));
    // The whole text is compared here. The file appears as b.tsv without the temporary folder,
    // whose name differs from run to run.
    QCOMPARE(pf::to_string(book.problems.front()),
             std::string("b.tsv:3: a headword of class \"f-a\" ends in ه"));
}

// Checks general rules over the whole of the shipped data, where the row tests below check chosen
// words. A new line in the files is covered here without any change to this code.
void PashtoFormsTest::shippedFilesAreWellFormed()
{
    // The problems are printed before the check, because QVERIFY leaves the method at the first
    // failure. This way one run shows the full list instead of a bare "not empty".
    for (const auto& p : m_book.problems) {
        qWarning("%s", pf::to_string(p).c_str());
    }
    QVERIFY(m_book.problems.empty());
    // A floor, not an exact count: the files may grow freely, but a reader that drops most of the
    // lines without a word is noticed.
    QVERIFY(m_book.lines.size() > 2000);
    for (const auto& line : m_book.lines) {
        const auto forms = pf::generate(m_book, line, {});
        // A line that yields no form would be useless in the book, so even an invariable word must
        // give at least one.
        QVERIFY2(!forms.empty(), line.lemma.c_str());
        for (const auto& f : forms) {
            const std::string where = line.lemma + ": " + f.text;
            // The emptiness check has to stay ahead of the next one, which calls front() and
            // back(); both are undefined on an empty string. A failure here returns before they
            // are reached.
            QVERIFY2(!f.text.empty() && dorvanik::is_valid_utf8(f.text), where.c_str());
            // Forms of several words are joined with single spaces, as in "جوړ کړ". An empty part
            // would show up as two spaces in a row or as a space at one end.
            QVERIFY2(f.text.find("  ") == std::string::npos && f.text.front() != ' ' && f.text.back() != ' ',
                     where.c_str());
            // The description is what a reader sees beside the form and what the row tests match
            // on, so a form without one could not be told apart from others of the same spelling.
            QVERIFY2(!f.description.empty(), where.c_str());
            // a form in a table has its whole place there; one in none has none of it
            QVERIFY2(f.table.empty() == f.row.empty() && f.row.empty() == f.column.empty(), where.c_str());
        }
    }
}

// Rows that must be made. One spelling may need several rows, since it can stand in several
// places: کړه of کول is listed as the perfective past, 3rd person singular, feminine, and again as
// the perfective imperative singular. Both have to be there, so merging forms of equal spelling
// would fail here.
void PashtoFormsTest::formComesFromItsHeadword_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("headword");
    QTest::addColumn<QString>("description");
    // Person, number and gender of a verb's form, such as "3rd person singular, feminine". Rows
    // for nouns, adjectives and pronouns leave it empty, and the empty value is compared too.
    QTest::addColumn<QString>("detail");
    // form|headword|description|detail
    const char* const rows[] = {
        // masculine consonant-final, inanimate: -ونه
        "کورونه|کور|plural|",
        "کورونو|کور|plural, oblique case|",
        "کور|کور|singular, oblique case|",
        "کتابونه|کتاب|plural|",
        "کتابونو|کتاب|plural, oblique case|",
        "لاسونه|لاس|plural|",
        "لاسونو|لاس|plural, oblique case|",
        "ښارونو|ښار|plural, oblique case|",
        // after له and تر, and a measure counted after a number: -ه (له کوره, درې ځله)
        "کوره|کور|singular, after له or تر (ablative)|",
        "لاسه|لاس|singular, after له or تر (ablative)|",
        "ځایه|ځای|singular, after له or تر (ablative)|",
        "ځله|ځل|singular, after له or تر (ablative)|",
        "پلاره|پلار|singular, after له or تر (ablative)|",
        // masculine animate: -ان
        "هلکان|هلک|plural|",
        "هلکانو|هلک|plural, oblique case|",
        "هلکه|هلک|singular, vocative case|",
        "هلکانو|هلک|plural, vocative case|",
        "ماشومان|ماشوم|plural|",
        "ماشومانو|ماشوم|plural, oblique case|",
        "مدیران|مدیر|plural|",
        "سوداګرانو|سوداګر|plural, oblique case|",
        "پوهان|پوه|plural|",
        "سویان|سوی|plural|",
        // plurals written out where no class gives them, and the oblique of a plural in a vowel
        "ودونه|واده|plural|",
        "سپرلیو|سپرلی|plural, oblique case|",
        // feminine in -ي: -ۍ in the oblique and the plural
        "ازادۍ|ازادي|singular, oblique case|",
        "ازادۍ|ازادي|plural|",
        "ازادیو|ازادي|plural, oblique case|",
        "ناروغیو|ناروغي|plural, oblique case|",
        "علماوو|عالم|plural, oblique case|",
        "قوانین|قانون|plural|",
        "نمایندګان|نماینده|plural|",
        // nouns in -اوی and -یوی take the oblique in -ي
        "درناوي|درناوی|singular, oblique case|",
        "مخنیوي|مخنیوی|singular, oblique case|",
        // masculine in stressed -ی
        "سړي|سړی|plural|",
        "سړي|سړی|singular, oblique case|",
        "سړیو|سړی|plural, oblique case|",
        "سړیه|سړی|singular, vocative case|",
        "ښوونځي|ښوونځی|plural|",
        "ښوونځیو|ښوونځی|plural, oblique case|",
        // masculine in unstressed -ی
        "سړو|سړی|plural, oblique case|",
        "غړو|غړی|plural, oblique case|",
        "غړیو|غړی|plural, oblique case|",
        "ملګري|ملګری|plural|",
        "ملګرو|ملګری|plural, oblique case|",
        "ملګریه|ملګری|singular, vocative case|",
        // feminine -ه
        "ښځې|ښځه|plural|",
        "ښځې|ښځه|singular, oblique case|",
        "ښځو|ښځه|plural, oblique case|",
        "ښځې|ښځه|singular, vocative case|",
        "شپې|شپه|plural|",
        "شپو|شپه|plural, oblique case|",
        "سترګې|سترګه|plural|",
        "سترګو|سترګه|plural, oblique case|",
        "کوټو|کوټه|plural, oblique case|",
        "ستونزې|ستونزه|plural|",
        "ستونزو|ستونزه|plural, oblique case|",
        "پښو|پښه|plural, oblique case|",
        // feminine consonant-final
        "ورځې|ورځ|plural|",
        "ورځو|ورځ|plural, oblique case|",
        "ورځې|ورځ|singular, oblique case|",
        "میاشتې|میاشت|plural|",
        "میاشتو|میاشت|plural, oblique case|",
        // feminine -ۍ
        "ډوډۍ|ډوډۍ|plural|",
        "ډوډیو|ډوډۍ|plural, oblique case|",
        "کورنیو|کورنۍ|plural, oblique case|",
        // feminine in a vowel
        "اړتیاوې|اړتیا|plural|",
        "اړتیاوو|اړتیا|plural, oblique case|",
        // masculine in a vowel
        "قاضیان|قاضي|plural|",
        "قاضیانو|قاضي|plural, oblique case|",
        // stem-changing and irregular plurals written out
        "ورونه|ورور|plural|",
        "وروڼه|ورور|plural|",
        "ورونو|ورور|plural, oblique case|",
        "وروڼو|ورور|plural, oblique case|",
        "وروره|ورور|singular, vocative case|",
        "خویندې|خور|plural|",
        "خوېندې|خور|plural|",
        "خوېندو|خور|plural, oblique case|",
        "میندې|مور|plural|",
        "میندو|مور|plural, oblique case|",
        "زامن|زوی|plural|",
        "زامنو|زوی|plural, oblique case|",
        "لوڼې|لور|plural|",
        "لوڼو|لور|plural, oblique case|",
        "پښتانه|پښتون|plural|",
        "پښتانه|پښتون|singular, oblique case|",
        "پښتنو|پښتون|plural, oblique case|",
        "مېلمانه|مېلمه|plural|",
        "مېلمنو|مېلمه|plural, oblique case|",
        "نجونې|نجلۍ|plural|",
        "نجونو|نجلۍ|plural, oblique case|",
        "کلونه|کال|plural|",
        "کاله|کال|plural|",
        "کلونو|کال|plural, oblique case|",
        "کلو|کال|plural, oblique case|",
        "پلرونه|پلار|plural|",
        "پلرونو|پلار|plural, oblique case|",
        // plural only
        "خلکو|خلک|plural, oblique case|",
        "اوبو|اوبه|plural, oblique case|",
        "پیسو|پیسې|plural, oblique case|",
        "جامو|جامې|plural, oblique case|",
        // adjectives: consonant-final
        "غټه|غټ|feminine|",
        "غټې|غټ|feminine, oblique case|",
        "غټې|غټ|feminine plural|",
        "غټو|غټ|masculine plural, oblique case|",
        "غټو|غټ|feminine plural, oblique case|",
        "لویه|لوی|feminine|",
        "لویو|لوی|masculine plural, oblique case|",
        "اوږده|اوږد|feminine|",
        "ډکه|ډک|feminine|",
        "ډکې|ډک|feminine plural|",
        // unstressed -ی
        "ښکلې|ښکلی|feminine|",
        "ښکلي|ښکلی|masculine plural|",
        "ښکلي|ښکلی|masculine singular, oblique case|",
        "ښکلو|ښکلی|masculine plural, oblique case|",
        "ستړې|ستړی|feminine|",
        "ستړي|ستړی|masculine plural|",
        "نوې|نوی|feminine|",
        "نوي|نوی|masculine plural|",
        // stressed -ی
        "لومړۍ|لومړی|feminine|",
        "لومړي|لومړی|masculine plural|",
        "لومړیو|لومړی|masculine plural, oblique case|",
        "کوچنۍ|کوچنی|feminine|",
        "کوچنیو|کوچنی|feminine plural, oblique case|",
        // stem-changing
        "سره|سور|masculine plural|",
        "سره|سور|feminine|",
        "سرې|سور|feminine, oblique case|",
        "سرو|سور|masculine plural, oblique case|",
        "پاخه|پوخ|masculine plural|",
        "پاسته|پوست|masculine plural|",
        "پسته|پوست|feminine|",
        "ښۍ|ښی|feminine|",
        "پخه|پوخ|feminine|",
        "پخو|پوخ|feminine plural, oblique case|",
        "تاوده|تود|masculine plural|",
        "توده|تود|feminine|",
        "خواږه|خوږ|masculine plural|",
        "خوږه|خوږ|feminine|",
        "ساړه|سوړ|masculine plural|",
        "سړه|سوړ|feminine|",
        "ړانده|ړوند|masculine plural|",
        "درانه|دروند|masculine plural|",
        "زاړه|زوړ|masculine plural|",
        "زړې|زوړ|feminine, oblique case|",
        "تراخه|تریخ|masculine plural|",
        "پښتانه|پښتون|masculine plural|",
        "پښتنه|پښتون|feminine|",
        // -ه, and a function word with an adjective's forms
        "ښو|ښه|masculine plural, oblique case|",
        "ټوله|ټول|feminine|",
        "ټولو|ټول|masculine plural, oblique case|",
        "خپله|خپل|feminine|",
        "خپلو|خپل|feminine plural, oblique case|",
        "دویمه|دویم|feminine|",
        // pronouns, determiners, numbers
        "ما|زه|oblique case|",
        "زما|زه|possessive|",
        "مې|زه|enclitic form|",
        "تا|ته|oblique case|",
        "ستا|ته|possessive|",
        "دې|ته|enclitic form|",
        "زموږ|موږ|possessive|",
        "زمونږ|مونږ|possessive|",
        "مو|موږ|enclitic form|",
        "ستاسو|تاسو|possessive|",
        "هغې|هغه|feminine, oblique case|",
        "هغو|هغه|plural, oblique case|",
        "یې|هغه|enclitic form|",
        "ده|دی|oblique case|",
        "دې|دا|feminine, oblique case|",
        "دغې|دغه|feminine, oblique case|",
        "دغو|دغه|plural, oblique case|",
        "یې|دوی|enclitic form|",
        "چا|څوک|oblique case|",
        "کومه|کوم|feminine|",
        "کومې|کوم|feminine, oblique case|",
        "یوه|یو|feminine|",
        "یوه|یو|oblique case|",
        "یوې|یو|feminine, oblique case|",
        "دوو|دوه|oblique case|",
        "دواړو|دواړه|oblique case|",
        // numbers from three up: their oblique in -و; the ordinals as adjectives
        "دریو|درې|oblique case|",
        "درېیو|درې|oblique case|",
        "لسو|لس|oblique case|",
        "اوو|اووه|oblique case|",
        "دریمه|دریم|feminine|",
        "هېچا|هېڅوک|oblique case|",
        // کول
        "کوم|کول|present|1st person singular",
        "کوې|کول|present|2nd person singular",
        "کوي|کول|present|3rd person singular",
        "کوي|کول|present|3rd person plural",
        "کوو|کول|present|1st person plural",
        "کوئ|کول|present|2nd person plural",
        "وکړم|کول|perfective present|1st person singular",
        "وکړي|کول|perfective present|3rd person singular",
        "کړي|کول|perfective present|3rd person singular",
        // a second perfective stem written out: کښې- beside کې-, the southern راس- beside راش-
        "کښېږدي|ایښودل|perfective present|3rd person singular",
        "کېږدي|ایښودل|perfective present|3rd person singular",
        "راسي|راتلل|perfective present|3rd person singular",
        "کولم|کول|imperfective past|1st person singular",
        "کاوه|کول|imperfective past|3rd person singular, masculine",
        "کوله|کول|imperfective past|3rd person singular, feminine",
        "کول|کول|imperfective past|3rd person plural",
        "وکړ|کول|perfective past|3rd person singular, masculine",
        "کړ|کول|perfective past|3rd person singular, masculine",
        "وکړه|کول|perfective past|3rd person singular, feminine",
        "کړه|کول|perfective past|3rd person singular, feminine",
        "وکړل|کول|perfective past|3rd person plural",
        "کړل|کول|perfective past|3rd person plural",
        "و کړل|کول|perfective past|3rd person plural",
        "و کړ|کول|perfective past|3rd person singular, masculine",
        "وکړې|کول|perfective past|3rd person plural, feminine",
        "کوه|کول|imperative|singular",
        "وکړه|کول|perfective imperative|singular",
        "کړه|کول|perfective imperative|singular",
        "وکړئ|کول|perfective imperative|plural",
        "کړی|کول|past participle|masculine singular",
        "کړي|کول|past participle|masculine plural",
        "کړې|کول|past participle|feminine singular",
        "کوونکی|کول|agent noun|masculine singular",
        "کولو|کول|infinitive, oblique case|",
        // کېدل
        "کېږي|کېدل|present|3rd person singular",
        "کیږي|کېدل|present|3rd person singular",
        "کېږم|کېدل|present|1st person singular",
        "کېږو|کېدل|present|1st person plural",
        "شي|کېدل|perfective present|3rd person singular",
        "شم|کېدل|perfective present|1st person singular",
        "کېده|کېدل|imperfective past|3rd person singular, masculine",
        "کېدل|کېدل|imperfective past|3rd person plural",
        "شو|کېدل|perfective past|3rd person singular, masculine",
        "شوه|کېدل|perfective past|3rd person singular, feminine",
        "شول|کېدل|perfective past|3rd person plural",
        "شوې|کېدل|perfective past|3rd person plural, feminine",
        "شوم|کېدل|perfective past|1st person singular",
        "شه|کېدل|perfective imperative|singular",
        // with و in the sense happen, be done: جګړه وشوه
        "وشو|کېدل|perfective past|3rd person singular, masculine",
        "وشوه|کېدل|perfective past|3rd person singular, feminine",
        "وشي|کېدل|perfective present|3rd person singular",
        "کېږه|کېدل|imperative|singular",
        "شوی|کېدل|past participle|masculine singular",
        "شوي|کېدل|past participle|masculine plural",
        "شوې|کېدل|past participle|feminine singular",
        "کېدلو|کېدل|infinitive, oblique case|",
        // تلل and its prefixed kin
        "ځي|تلل|present|3rd person singular",
        "ځم|تلل|present|1st person singular",
        "لاړ شي|تلل|perfective present|3rd person singular",
        "لاړ شم|تلل|perfective present|1st person singular",
        "لاړ|تلل|perfective past|3rd person singular, masculine",
        "لاړه|تلل|perfective past|3rd person singular, feminine",
        "لاړل|تلل|perfective past|3rd person plural",
        "لاړم|تلل|perfective past|1st person singular",
        "تلل|تلل|imperfective past|3rd person plural",
        "ځه|تلل|imperative|singular",
        "لاړ شه|تلل|perfective imperative|singular",
        "تللی|تلل|past participle|masculine singular",
        "راځي|راتلل|present|3rd person singular",
        "راشي|راتلل|perfective present|3rd person singular",
        "راشم|راتلل|perfective present|1st person singular",
        "راغی|راتلل|perfective past|3rd person singular, masculine",
        "راغله|راتلل|perfective past|3rd person singular, feminine",
        "راغلل|راتلل|perfective past|3rd person plural",
        "راغلم|راتلل|perfective past|1st person singular",
        "راشه|راتلل|perfective imperative|singular",
        "راځه|راتلل|imperative|singular",
        "راغلی|راتلل|past participle|masculine singular",
        "راغلي|راتلل|past participle|masculine plural",
        "راتلونکی|راتلل|agent noun|masculine singular",
        "درځي|درتلل|present|3rd person singular",
        "درشي|درتلل|perfective present|3rd person singular",
        "درغی|درتلل|perfective past|3rd person singular, masculine",
        "ورځي|ورتلل|present|3rd person singular",
        "ورغی|ورتلل|perfective past|3rd person singular, masculine",
        "ورغلل|ورتلل|perfective past|3rd person plural",
        // a simple verb in -ېدل: its perfective present also without -ېږ-
        "وګرځي|ګرځېدل|perfective present|3rd person singular",
        "واوسي|اوسېدل|perfective present|3rd person singular",
        "واوسېږي|اوسېدل|perfective present|3rd person singular",
        // ویل, لیدل, خوړل, اخیستل
        "وایي|ویل|present|3rd person singular",
        "وایم|ویل|present|1st person singular",
        "ووایي|ویل|perfective present|3rd person singular",
        "ووایم|ویل|perfective present|1st person singular",
        "وویل|ویل|perfective past|3rd person plural",
        "و ویل|ویل|perfective past|3rd person plural",
        "ووایه|ویل|perfective past|3rd person singular, masculine",
        "ووایه|ویل|perfective imperative|singular",
        "وایه|ویل|imperative|singular",
        "ویلی|ویل|past participle|masculine singular",
        "ویني|لیدل|present|3rd person singular",
        "ووینم|لیدل|perfective present|1st person singular",
        "ولید|لیدل|perfective past|3rd person singular, masculine",
        "ولیدل|لیدل|perfective past|3rd person plural",
        "و لیدل|لیدل|perfective past|3rd person plural",
        "ولیدله|لیدل|perfective past|3rd person singular, feminine",
        "لید|لیدل|imperfective past|3rd person singular, masculine",
        "ووینه|لیدل|perfective imperative|singular",
        "لیدلی|لیدل|past participle|masculine singular",
        "خوري|خوړل|present|3rd person singular",
        "وخوري|خوړل|perfective present|3rd person singular",
        "وخوړ|خوړل|perfective past|3rd person singular, masculine",
        "وخوړل|خوړل|perfective past|3rd person plural",
        "خوړ|خوړل|imperfective past|3rd person singular, masculine",
        "وخوره|خوړل|perfective imperative|singular",
        "اخلي|اخیستل|present|3rd person singular",
        "واخلي|اخیستل|perfective present|3rd person singular",
        "واخلم|اخیستل|perfective present|1st person singular",
        "واخیست|اخیستل|perfective past|3rd person singular, masculine",
        "واخیستل|اخیستل|perfective past|3rd person plural",
        "اخیست|اخیستل|imperfective past|3rd person singular, masculine",
        "واخله|اخیستل|perfective imperative|singular",
        "اخیستی|اخیستل|past participle|masculine singular",
        // more irregular verbs
        "ورکوي|ورکول|present|3rd person singular",
        "ورکړي|ورکول|perfective present|3rd person singular",
        "ورکړ|ورکول|perfective past|3rd person singular, masculine",
        "ورکړل|ورکول|perfective past|3rd person plural",
        "ورکاوه|ورکول|imperfective past|3rd person singular, masculine",
        "ورکړه|ورکول|perfective imperative|singular",
        "ورکړی|ورکول|past participle|masculine singular",
        "ورکوونکی|ورکول|agent noun|masculine singular",
        "راوړي|راوړل|present|3rd person singular",
        "راوړي|راوړل|perfective present|3rd person singular",
        "راوړ|راوړل|perfective past|3rd person singular, masculine",
        "وړي|وړل|present|3rd person singular",
        "یوسي|وړل|perfective present|3rd person singular",
        "یوړ|وړل|perfective past|3rd person singular, masculine",
        "یوړل|وړل|perfective past|3rd person plural",
        "یوسه|وړل|perfective imperative|singular",
        "یووړ|وړل|perfective past|3rd person singular, masculine",
        "راووړ|راوړل|perfective past|3rd person singular, masculine",
        "خېژي|ختل|present|3rd person singular",
        "وخېژي|ختل|perfective present|3rd person singular",
        "وخوت|ختل|perfective past|3rd person singular, masculine",
        "وختل|ختل|perfective past|3rd person plural",
        "ږدي|ایښودل|present|3rd person singular",
        "کېږدي|ایښودل|perfective present|3rd person singular",
        "کېښود|ایښودل|perfective past|3rd person singular, masculine",
        "کېښودل|ایښودل|perfective past|3rd person plural",
        "کېږده|ایښودل|perfective imperative|singular",
        "ایښی|ایښودل|past participle|masculine singular",
        "کښېښود|ایښودل|perfective past|3rd person singular, masculine",
        "ونیو|نیول|perfective past|3rd person singular, masculine",
        // ویشتل: imperfective ولي, perfective وولي; وتل: ووت in both aspects
        "ولي|ویشتل|present|3rd person singular",
        "وولي|ویشتل|perfective present|3rd person singular",
        "ووت|وتل|imperfective past|3rd person singular, masculine",
        "ووت|وتل|perfective past|3rd person singular, masculine",
        "ووتل|وتل|perfective past|3rd person plural",
        "پرېږدي|پرېښودل|present|3rd person singular",
        "پرېښود|پرېښودل|perfective past|3rd person singular, masculine",
        "پرېږده|پرېښودل|imperative|singular",
        "کښېني|کښېناستل|present|3rd person singular",
        "کښېناست|کښېناستل|perfective past|3rd person singular, masculine",
        "کښېناستل|کښېناستل|perfective past|3rd person plural",
        "نیسي|نیول|present|3rd person singular",
        "ونیسي|نیول|perfective present|3rd person singular",
        "ونیوه|نیول|perfective past|3rd person singular, masculine",
        "ونیول|نیول|perfective past|3rd person plural",
        "مومي|موندل|present|3rd person singular",
        "وموند|موندل|perfective past|3rd person singular, masculine",
        "پېژني|پېژندل|present|3rd person singular",
        "وپېژانده|پېژندل|perfective past|3rd person singular, masculine",
        "وژني|وژل|present|3rd person singular",
        "وواژه|وژل|perfective past|3rd person singular, masculine",
        "ووژل|وژل|perfective past|3rd person plural",
        "وهي|وهل|present|3rd person singular",
        "وواهه|وهل|perfective past|3rd person singular, masculine",
        "لولي|لوستل|present|3rd person singular",
        "ولوست|لوستل|perfective past|3rd person singular, masculine",
        "ژاړي|ژړل|present|3rd person singular",
        "خاندي|خندل|present|3rd person singular",
        "اغوندي|اغوستل|present|3rd person singular",
        "واغوست|اغوستل|perfective past|3rd person singular, masculine",
        "ګوري|کتل|present|3rd person singular",
        "وګوره|کتل|perfective imperative|singular",
        "وکوت|کتل|perfective past|3rd person singular, masculine",
        "غواړي|غوښتل|present|3rd person singular",
        "وغوښتل|غوښتل|perfective past|3rd person plural",
        "اوري|اورېدل|present|3rd person singular",
        "واوري|اورېدل|perfective present|3rd person singular",
        "ښیي|ښودل|present|3rd person singular",
        "وښود|ښودل|perfective past|3rd person singular, masculine",
        "الوزي|الوتل|present|3rd person singular",
        "والوت|الوتل|perfective past|3rd person singular, masculine",
        // regular simple verbs, -ول and -ېدل
        "لیکي|لیکل|present|3rd person singular",
        "ولیکي|لیکل|perfective present|3rd person singular",
        "ولیکه|لیکل|perfective past|3rd person singular, masculine",
        "ولیکل|لیکل|perfective past|3rd person plural",
        "لیکلی|لیکل|past participle|masculine singular",
        "لیکلې|لیکل|past participle|feminine singular",
        "لیکونکی|لیکل|agent noun|masculine singular",
        "لیکلو|لیکل|infinitive, oblique case|",
        "اچوي|اچول|present|3rd person singular",
        "واچوي|اچول|perfective present|3rd person singular",
        "اچاوه|اچول|imperfective past|3rd person singular, masculine",
        "واچاوه|اچول|perfective past|3rd person singular, masculine",
        "واچول|اچول|perfective past|3rd person plural",
        "رسېږي|رسېدل|present|3rd person singular",
        "رسیږي|رسېدل|present|3rd person singular",
        "ورسېږي|رسېدل|perfective present|3rd person singular",
        "ورسېد|رسېدل|perfective past|3rd person singular, masculine",
        "ورسېده|رسېدل|perfective past|3rd person singular, masculine",
        "ورسېدل|رسېدل|perfective past|3rd person plural",
        "ورسیدل|رسېدل|perfective past|3rd person plural",
        "ګرځېږي|ګرځېدل|present|3rd person singular",
        "وګرځېد|ګرځېدل|perfective past|3rd person singular, masculine",
        // verbs of an adjective and کول or کېدل
        "جوړوي|جوړول|present|3rd person singular",
        "جوړ کړي|جوړول|perfective present|3rd person singular",
        "جوړ کړ|جوړول|perfective past|3rd person singular, masculine",
        "جوړ کړل|جوړول|perfective past|3rd person plural",
        "جوړاوه|جوړول|imperfective past|3rd person singular, masculine",
        "جوړ کړه|جوړول|perfective imperative|singular",
        "جوړ کړی|جوړول|past participle|masculine singular",
        "پاکوي|پاکول|present|3rd person singular",
        "پاک کړل|پاکول|perfective past|3rd person plural",
        "ستړی کوي|ستړی کول|present|3rd person singular",
        "ستړی کړ|ستړی کول|perfective past|3rd person singular, masculine",
        "پوهېږي|پوهېدل|present|3rd person singular",
        "پوهیږي|پوهېدل|present|3rd person singular",
        "پوه شي|پوهېدل|perfective present|3rd person singular",
        "پوه شو|پوهېدل|perfective past|3rd person singular, masculine",
        "پوه شول|پوهېدل|perfective past|3rd person plural",
        "پوه شوه|پوهېدل|perfective past|3rd person singular, feminine",
        "پوه شوی|پوهېدل|past participle|masculine singular",
        "پوهېده|پوهېدل|imperfective past|3rd person singular, masculine",
        "ښکاره شو|ښکارېدل|perfective past|3rd person singular, masculine",
        "پاتې کېږي|پاتې کېدل|present|3rd person singular",
        "پاتې کیږي|پاتې کېدل|present|3rd person singular",
        "پاتې شي|پاتې کېدل|perfective present|3rd person singular",
        "پاتې شو|پاتې کېدل|perfective past|3rd person singular, masculine",
        "ورک شو|ورکېدل|perfective past|3rd person singular, masculine",
        "راټول کړل|راټولول|perfective past|3rd person plural",
        "راټولوي|راټولول|present|3rd person singular",
        // verbs of a noun and a verb
        "کار کوي|کار کول|present|3rd person singular",
        "کار وکړي|کار کول|perfective present|3rd person singular",
        "کار وکړ|کار کول|perfective past|3rd person singular, masculine",
        "کار و کړ|کار کول|perfective past|3rd person singular, masculine",
        "کار وکړل|کار کول|perfective past|3rd person plural",
        "کار کاوه|کار کول|imperfective past|3rd person singular, masculine",
        "ځواب ورکوي|ځواب ورکول|present|3rd person singular",
        "ځواب ورکړ|ځواب ورکول|perfective past|3rd person singular, masculine",
        "چیغې وهي|چیغې وهل|present|3rd person singular",
        "خبرې کوي|خبرې کول|present|3rd person singular",
        "خبرې وکړې|خبرې کول|perfective past|3rd person plural, feminine",
        "ډوډۍ خوري|ډوډۍ خوړل|present|3rd person singular",
        "ډوډۍ وخوړه|ډوډۍ خوړل|perfective past|3rd person singular, feminine",
        // the potential participle
        "کولای|کول|potential participle|",
        "کړای|کول|perfective potential participle|",
        "وکړای|کول|perfective potential participle|",
        "کېدای|کېدل|potential participle|",
        "کیدای|کېدل|potential participle|",
        "شوای|کېدل|perfective potential participle|",
        "لیکلای|لیکل|potential participle|",
        "ولیکلای|لیکل|perfective potential participle|",
        // southern spellings of کېدل's perfective
        "سو|کېدل|perfective past|3rd person singular, masculine",
        "سي|کېدل|perfective present|3rd person singular",
        "سوه|کېدل|perfective past|3rd person singular, feminine",
        "پوه سو|پوهېدل|perfective past|3rd person singular, masculine",
        // a past from another stem, and a present from another stem
        "درلود|لرل|imperfective past|3rd person singular, masculine",
        "درلوده|لرل|imperfective past|3rd person singular, feminine",
        "درلودل|لرل|imperfective past|3rd person plural",
        "لري|لرل|present|3rd person singular",
        "ولري|لرل|perfective present|3rd person singular",
        "هرې|هر|feminine, oblique case|",
        "شویو|کېدل|past participle|plural, oblique case",
        "کړیو|کول|past participle|plural, oblique case",
        "لیکلو|لیکل|past participle|plural, oblique case",
        "بولي|بلل|present|3rd person singular",
        "وباله|بلل|perfective past|3rd person singular, masculine",
        "ووې|ویل|perfective past|3rd person singular, masculine",
        // را-, در-, ور- before a simple verb: the perfective also with و after the prefix
        "راوګرځېد|راګرځېدل|perfective past|3rd person singular, masculine",
        "راګرځېد|راګرځېدل|perfective past|3rd person singular, masculine",
        "راوبلل|رابلل|perfective past|3rd person plural",
        "راووست|راوستل|perfective past|3rd person singular, masculine",
        "راوست|راوستل|perfective past|3rd person singular, masculine",
        // the negative joined where real text joins it
        "نشي|کېدل|negative perfective present|3rd person singular",
        "نسي|کېدل|negative perfective present|3rd person singular",
        "نشو|کېدل|negative perfective past|3rd person singular, masculine",
        "پوه نشو|پوهېدل|negative perfective past|3rd person singular, masculine",
        "نکړ|کول|negative perfective past|3rd person singular, masculine",
        "نلري|لرل|negative present|3rd person singular",
        // the adjective agrees in the perfective past (and is found as it stands too)
        "پاکه کړه|پاکول|perfective past|3rd person singular, feminine",
        "پاک کړه|پاکول|perfective past|3rd person singular, feminine",
        "جوړه کړه|جوړول|perfective past|3rd person singular, feminine",
        "ستړي کړل|ستړی کول|perfective past|3rd person plural",
        "ستړې شوه|ستړی کېدل|perfective past|3rd person singular, feminine",
        // numbers
        "سلو|سل|oblique case|",
        "زرو|زر|oblique case|",
        "زره|زر|plural|",
    };
    // Turns the packed strings into table rows. The string itself serves as the row's name, so a
    // failing case shows its complete expectation.
    for (const char* row : rows) {
        // split keeps empty parts by default. "کورونه|کور|plural|" gives four parts, the last one
        // empty; without the closing bar there would be three, and parts[3] below would be out of
        // range.
        const QStringList parts = QString::fromUtf8(row).split(QLatin1Char('|'));
        QTest::newRow(row) << parts[0] << parts[1] << parts[2] << parts[3];
    }
}

// Searches the headword's forms for one that agrees in spelling, description and detail at once.
// On a miss it reports what the spelling was made as instead, which usually shows whether the stem
// or the label is off.
void PashtoFormsTest::formComesFromItsHeadword()
{
    QFETCH(QString, form);
    QFETCH(QString, headword);
    QFETCH(QString, description);
    QFETCH(QString, detail);
    // find rather than operator[], which would add an empty entry and so hide that the headword
    // has no line.
    const auto it = m_forms.find(utf8(headword));
    QVERIFY2(it != m_forms.end(), "the headword has no inflection line");
    std::string made;
    for (const auto& f : it->second) {
        if (f.text == utf8(form)) {
            // A form of the right spelling with another label does not end the search. کوي is both
            // 3rd person singular and 3rd person plural of the present, so the wanted one may come
            // later in the list.
            if (f.description == utf8(description) && f.detail == utf8(detail)) {
                return;
            }
            // Collected for the failure text only. If nothing follows "made: " in the output, the
            // spelling was not made at all; otherwise it was made under another label.
            made += dorvanik::forms::describe(f, it->first) + "; ";
        }
    }
    QFAIL(("not made as that; made: " + made).c_str());
}

// Rows that must not be made, the counterpart to the table above: a generator that made too much
// would pass that one and fail here. Many rows stand against a required one: هلکان is wanted for
// هلک, and کوران is refused for کور, which takes کورونه.
void PashtoFormsTest::formIsNotMade_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("headword");
    // A description narrows the refusal to one place in the paradigm. کوي is refused for کول as
    // "perfective present" while the other table requires it as "present"; with the field empty
    // this row would contradict that one.
    QTest::addColumn<QString>("description"); // empty: not as any form of the headword
    // Three fields per row, not four: person and number are not part of a refusal. The last bar
    // must be there even when the description is empty, because the loop below reads three parts.
    const char* const rows[] = {
        // no و before a perfective made with an adjective, a separable prefix or کېدل
        "وپاکول|پاکول|",
        "پاک وکړ|پاکول|",
        "وجوړ کړ|جوړول|",
        "وپوه شو|پوهېدل|",
        "وراغی|راتلل|",
        "وراتلل|راتلل|",
        "وورکړ|ورکول|",
        "وراوړ|راوړل|",
        "وکښېناست|کښېناستل|",
        "وکېږي|کېدل|",
        "ولاړ|تلل|",
        "وځي|تلل|",
        "وواخیست|اخیستل|",
        "ووړ|وړل|",
        "وپرېښود|پرېښودل|",
        // months, and nouns used in the plural only, make no plural of their own
        "مارچونه|مارچ|",
        "ازاديګانې|ازادي|",
        "ناروغۍو|ناروغي|",
        "شیانونه|شیان|",
        "خواړونه|خواړه|",
        "عالمونه|عالم|",
        "شرمېدنونه|شرمېدنه|",
        "ووولي|ویشتل|",
        "وت|وتل|",
        // no short feminine of a past that ends in a vowel
        "ووېه|ویل|",
        // no short present of a verb of an adjective and کېدل
        "پوهي|پوهېدل|",
        "اوس شي|اوسېدل|",
        // no -ه after a final -ه, nor on an animate noun, whose -ه is its vocative
        "زړهه|زړه|",
        "وادهه|واده|",
        "هلکه|هلک|singular, after له or تر (ablative)",
        "سپرلیه|سپرلی|", // -ay and -oo are vowels here, not the consonant of ځای and پلو
        "کچالوه|کچالو|",
        // endings of another class
        "ښځهو|ښځه|",
        "ښځهګانې|ښځه|",
        "کورونې|کور|",
        "کوران|کور|",
        "سړیان|سړی|",
        "هلکونه|هلک|",
        "ملګریو|ملګری|",
        "ډوډۍو|ډوډۍ|",
        "غټي|غټ|",
        "ښکلۍ|ښکلی|",
        "لومړې|لومړی|",
        "سوره|سور|feminine", // the noun سور (breadth) has سوره after له
        "پوخه|پوخ|",
        "وروره|ورور|plural",
        "خورې|خور|",
        "مورې|مور|",
        // past stems kept apart
        "درلودل|لرل|perfective past",
        "سمېرل|شمېرل|",
        "سو|کول|",
        "وروکړ|ورکول|",
        "راوکړ|ورکول|",
        "نوکړ|کول|",
        "نکوي|کول|",
        "نلیکي|لیکل|",
        "کولل|کول|",
        "کړلل|کول|",
        "تللل|تلل|",
        "لاړلل|تلل|",
        "شوول|کېدل|",
        // a form in the wrong place
        "کوي|کول|perfective present",
        "وکړل|کول|imperfective past",
        "شو|کېدل|imperfective past",
        "پاک کړل|پاکول|imperfective past",
        "کاوه|کول|perfective past",
        "کړل|کار کول|",
        // invariable words stay as they are
        "تکړې|تکړه|",
        "خوشحالې|خوشحاله|",
    };
    for (const char* row : rows) {
        const QStringList parts = QString::fromUtf8(row).split(QLatin1Char('|'));
        // "کوران|کور|" splits into the form, the headword and an empty description, which the test
        // method takes to mean any description.
        QTest::newRow(row) << parts[0] << parts[1] << parts[2];
    }
}

// Passes when no form of the headword has the given spelling, or none with the given description
// if there is one.
void PashtoFormsTest::formIsNotMade()
{
    QFETCH(QString, form);
    QFETCH(QString, headword);
    QFETCH(QString, description);
    const auto it = m_forms.find(utf8(headword));
    // A headword with no forms on record cannot have made the unwanted one, so the row passes.
    // formComesFromItsHeadword fails in the same situation, which means a misspelt headword is
    // noticed there but not here. The check asks the book itself for an adjective line, so that
    // m_forms and the lookup in m_book agree that the word is absent.
    if (it == m_forms.end()) {
        QVERIFY2(m_book.find(utf8(headword), "adj") == nullptr, "no such headword");
        return;
    }
    for (const auto& f : it->second) {
        // The detail is left out of the comparison: شو as "imperfective past" of کېدل is refused
        // in whatever person it might appear.
        if (f.text == utf8(form) && (description.isEmpty() || f.description == utf8(description))) {
            // The message describes the form that was found, so the place from which the wrong
            // form came can be read from the output.
            QFAIL(("made: " + dorvanik::forms::describe(f, it->first)).c_str());
        }
    }
}

// Each row gives a headword, the romanization it is generated with, and the romanized form that
// must result. The acute accent marks stress, so most rows are about whether it stays, moves to
// the ending or prefix, or is missing.
void PashtoFormsTest::romanizationFollowsTheStem_data()
{
    QTest::addColumn<QString>("headword");
    // Passed to the generator as it stands here, not taken from the inflection files. A row can
    // thus choose a romanization with or without a stress mark.
    QTest::addColumn<QString>("roman");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("expected");
    // The stressed -á falls away with the final ه, and the ending that replaces it takes the
    // stress: x̌ədz + ó gives x̌ədzó.
    QTest::newRow("stress moves onto -o") << "ښځه"
                                          << "x̌ədzá"
                                          << "ښځو"
                                          << "plural, oblique case"
                                          << "x̌ədzó";
    // The romanization ends in w, so the final و counts as a consonant and -a can follow: pəláw +
    // a, with the stress left in place. کچالو, whose و is a vowel, is refused the same form in the
    // table above.
    QTest::newRow("ablative of a noun in a consonant w") << "پلو"
                                                         << "pəláw"
                                                         << "پلوه"
                                                         << "singular, after له or تر (ablative)"
                                                         << "pəláwa";
    QTest::newRow("stress moves onto -e") << "ښځه"
                                          << "x̌ədzá"
                                          << "ښځې"
                                          << "plural"
                                          << "x̌ədzé";
    // The whole -áy is replaced, not just its last letter: saṛ + íyo. The accent moves to the i
    // that takes its place.
    QTest::newRow("stressed -ay") << "سړی"
                                  << "saṛáy"
                                  << "سړیو"
                                  << "plural, oblique case"
                                  << "saṛíyo";
    // kor carries no accent, but with one syllable there is no doubt where the stress was. The
    // ending can therefore be given it: kor + óona.
    QTest::newRow("one syllable: its stress moves on") << "کور"
                                                       << "kor"
                                                       << "کورونه"
                                                       << "plural"
                                                       << "koróona";
    // maashoom has two syllables and no accent, so its stress is not known. The ending must not be
    // given one by guess, unlike after the single syllable of kor, and maashoomaan stays unmarked.
    QTest::newRow("unknown stress stays unknown") << "ماشوم"
                                                  << "maashoom"
                                                  << "ماشومان"
                                                  << "plural"
                                                  << "maashoomaan";
    // -a gives way to -e and the result has one syllable again, shpe, so no accent is written,
    // although a stressed ending would carry one in a longer word.
    QTest::newRow("one syllable before a vowel ending") << "شپه"
                                                        << "shpa"
                                                        << "شپې"
                                                        << "plural"
                                                        << "shpe";
    // The accent of kitáab has to be taken off when the ending receives its own. Leaving it would
    // give a word with two stresses; the result is kitaab + óona.
    QTest::newRow("stressed last syllable") << "کتاب"
                                            << "kitáab"
                                            << "کتابونه"
                                            << "plural"
                                            << "kitaabóona";
    // The stress lies before the part that changes, so only -ay becomes -e: x̌kúlay, x̌kúle.
    // Compare the stressed -áy of لومړی below, where the accent moves along.
    QTest::newRow("stress before the ending stays") << "ښکلی"
                                                    << "x̌kúlay"
                                                    << "ښکلې"
                                                    << "feminine"
                                                    << "x̌kúle";
    // Like kor this is one syllable without an accent, but here the stress goes on the stem, ḍáka,
    // and not on the ending. Nouns and adjectives need different treatment at this point.
    QTest::newRow("adjective of one syllable keeps its stress") << "ډک"
                                                                << "ḍak"
                                                                << "ډکه"
                                                                << "feminine"
                                                                << "ḍáka";
    // wróoṇo cannot be derived from wror by adding an ending. The changed stem must come, with its
    // own romanization, from the plural written out in the headword's line.
    QTest::newRow("written-out stem") << "ورور"
                                      << "wror"
                                      << "وروڼو"
                                      << "plural, oblique case"
                                      << "wróoṇo";
    // The perfective prefix takes the stress, so the accent on the -ə́l of the infinitive is
    // dropped: wə́ + likəl, with a single accent.
    QTest::newRow("perfective prefix stressed") << "لیکل"
                                                << "likə́l"
                                                << "ولیکل"
                                                << "perfective past"
                                                << "wə́likəl";
    // The present stem is what remains without -ə́l: lik + i. The accent goes with the dropped
    // syllable and none is set in its place.
    QTest::newRow("present stem by rule") << "لیکل"
                                          << "likə́l"
                                          << "لیکي"
                                          << "present"
                                          << "liki";
    // The infinitive is declined like a noun here, so it is kept whole with its accent, and -o is
    // added: likə́l + o. The past participle can have the same spelling لیکلو, hence the
    // description in the row.
    QTest::newRow("infinitive keeps its stress") << "لیکل"
                                                 << "likə́l"
                                                 << "لیکلو"
                                                 << "infinitive, oblique case"
                                                 << "likə́lo";
    // The perfective stem has ṛ where the infinitive has w, so it cannot be found by rule from
    // kawə́l and has to come from the stems of the verb's line. The prefix is then added as in a
    // regular verb: wə́ + kṛəl.
    QTest::newRow("irregular stem") << "کول"
                                    << "kawə́l"
                                    << "وکړل"
                                    << "perfective past"
                                    << "wə́kṛəl";
    // The past is built on the full infinitive, with the personal ending after its l: kawəl + əm.
    // The accent is not carried over.
    QTest::newRow("imperfective past by rule") << "کول"
                                               << "kawə́l"
                                               << "کولم"
                                               << "imperfective past"
                                               << "kawələm";
    // The prefix runs together with the first vowel: wə́ and a become wáa, and و is written
    // directly before the ا. No extra و appears, which is why وواخیست is among the refused forms.
    QTest::newRow("وا before alef") << "اخیستل"
                                    << "akhistə́l"
                                    << "واخیست"
                                    << "perfective past"
                                    << "wáakhist";
    // The accent moves to the prefix raa, which takes the place of wə́ in the perfective: ráa +
    // ghay. وراغی, with both, is refused in the table above.
    QTest::newRow("separable prefix takes the stress") << "راتلل"
                                                       << "raatlə́l"
                                                       << "راغی"
                                                       << "perfective past"
                                                       << "ráaghay";
    // The prefix war stands before the perfective stem of کول, kəṛ, and takes the stress: wár +
    // kəṛ. No wə́ is put in; وورکړ and وروکړ are both refused.
    QTest::newRow("prefix on a written-out base") << "ورکول"
                                                  << "warkawə́l"
                                                  << "ورکړ"
                                                  << "perfective past"
                                                  << "wárkəṛ";
    // Only the verb after the noun is inflected: kaar stays as it is, and kawə́l turns into
    // wə́kəṛ. The prefix goes before the verb, not before the whole phrase.
    QTest::newRow("compound of a noun") << "کار کول"
                                        << "kaar kawə́l"
                                        << "کار وکړ"
                                        << "perfective past"
                                        << "kaar wə́kəṛ";
    // When و is written apart, the romanization is divided at the same place: wə́ kəṛ beside the
    // wə́kəṛ of the row above. Both spellings have to be in the list, each with its own text.
    QTest::newRow("two-word spelling") << "کار کول"
                                       << "kaar kawə́l"
                                       << "کار و کړ"
                                       << "perfective past"
                                       << "kaar wə́ kəṛ";
    // The verb divides into the adjective poh and the perfective of کېدل, shu. Unlike the phrase
    // with a noun above, it takes no wə́; وپوه شو is refused.
    QTest::newRow("adjective and کېدل") << "پوهېدل"
                                        << "pohedə́l"
                                        << "پوه شو"
                                        << "perfective past"
                                        << "poh shu";
    QTest::newRow("stress moves onto -əy") << "لومړی"
                                           << "lumṛáy"
                                           << "لومړۍ"
                                           << "feminine"
                                           << "lumṛə́y";
    // Here a stressed -í is replaced: aazaad + ə́y. The feminine of لومړی in the row above gets
    // the same -ə́y from a stressed -áy, so two different endings must lead to one.
    QTest::newRow("feminine in -i: its oblique in -əy") << "ازادي"
                                                        << "aazaadí"
                                                        << "ازادۍ"
                                                        << "singular, oblique case"
                                                        << "aazaadə́y";
    // The lengthened vowel shows in both scripts: ګټ becomes ګاټ, and gaṭ becomes gaaṭ. Spelling
    // and romanization must change together, or the two would describe different words. With the
    // prefix and the ending -ə the result is wə́gaaṭə.
    QTest::newRow("short a of a one-syllable root lengthened") << "ګټل"
                                                               << "gaṭə́l"
                                                               << "وګاټه"
                                                               << "perfective past"
                                                               << "wə́gaaṭə";
    // The same lengthening when the short a is followed by two consonants, nd: ghand, ghaandə.
    // This is the imperfective past, so the change does not depend on the perfective prefix.
    QTest::newRow("short a lengthened after two consonants") << "غندل"
                                                             << "ghandə́l"
                                                             << "غانده"
                                                             << "imperfective past"
                                                             << "ghaandə";
    // The vowel of chich is i, not a short a, so nothing is lengthened and no ا enters the
    // spelling: wə́ + chich + ə.
    QTest::newRow("no lengthening of another vowel") << "چیچل"
                                                     << "chichə́l"
                                                     << "وچیچه"
                                                     << "perfective past"
                                                     << "wə́chichə";
    // The perfective stem differs from the present ږدي by its own first syllable, which carries
    // the stress: kéǵdi. As the stem already marks the perfective, no wə́ is added.
    QTest::newRow("perfective on its own stem, stressed") << "ایښودل"
                                                          << "ix̌odə́l"
                                                          << "کېږدي"
                                                          << "perfective present"
                                                          << "kéǵdi";
    // The stem itself begins with w, and the prefix comes before it all the same: wə́ + watəl,
    // written with two و. Dropping one as a doubled letter would give back the infinitive وتل.
    QTest::newRow("perfective past of a stem with و") << "وتل"
                                                      << "watə́l"
                                                      << "ووتل"
                                                      << "perfective past"
                                                      << "wə́watəl";
}

// Generates anew with the romanization of the row and compares the first form that agrees in
// spelling and description. The detail is not looked at, so the choice of spelling has to single
// out the person meant.
void PashtoFormsTest::romanizationFollowsTheStem()
{
    QFETCH(QString, headword);
    QFETCH(QString, roman);
    QFETCH(QString, form);
    QFETCH(QString, description);
    QFETCH(QString, expected);
    const pf::Line* line = nullptr;
    for (const auto& l : m_book.lines) {
        // A line that is not an adjective's is preferred, since a word may be both noun and
        // adjective and the two form their plurals and stress differently.
        if (l.lemma == utf8(headword) && l.pos != "adj") {
            line = &l;
            break;
        }
    }
    if (line == nullptr) {
        // Reached for words that have an adjective line alone. If this finds nothing either, the
        // pointer stays null and the check below stops the test before it is used.
        line = m_book.find(utf8(headword), "adj");
    }
    QVERIFY(line != nullptr);
    // The romanization is composed first, so that a letter with its accent is one code point
    // wherever Unicode has one. á may be typed in two ways in this source, and the generator
    // should be handed one.
    for (const auto& f : pf::generate(m_book, *line, utf8(roman.normalized(QString::NormalizationForm_C)))) {
        if (f.text == utf8(form) && f.description == utf8(description)) {
            // The expected text is brought to the same normal form as the input. Without that, two
            // strings that look alike could differ in their code points and fail.
            QCOMPARE(QString::fromStdString(f.roman), expected.normalized(QString::NormalizationForm_C));
            return;
        }
    }
    QFAIL("form not made");
}

// Checks the finished line of text for a form, and how far the search key brings variant spellings
// together.
void PashtoFormsTest::pageLinesReadAsTheyShould()
{
    // Finds a form by its four parts and returns its description line, or an empty string when it
    // was not made. The empty string then fails the comparison, so a missing form needs no check
    // of its own.
    auto line_of = [&](const std::string& form, const std::string& headword, const std::string& description,
                       const std::string& detail) {
        // operator[] adds an empty list for a headword that is not there, so the loop simply does
        // not run. The lambda captures by reference and so changes m_forms itself in that case.
        for (const auto& f : m_forms[headword]) {
            if (f.text == form && f.description == description && f.detail == detail) {
                return dorvanik::forms::describe(f, headword);
            }
        }
        return std::string();
    };
    // With an empty detail the line ends at the headword, without a trailing comma. The next case
    // has a detail, and there ", 3rd person plural" follows.
    QCOMPARE(line_of("ښځو", "ښځه", "plural, oblique case", ""),
             std::string("ښځو: plural, oblique case of ښځه"));
    QCOMPARE(line_of("وکړل", "کول", "perfective past", "3rd person plural"),
             std::string("وکړل: perfective past of کول, 3rd person plural"));
    // The variants real text writes are found by the same key only where the keys fold them.
    QVERIFY(dorvanik::normalise_key("کیږي") == dorvanik::normalise_key("کېږي"));
    // The key keeps the space, so a search for "و کړل" cannot reach وکړل by way of the key. That
    // is why the generator has to make the divided spelling as a form of its own, which the table
    // of required forms checks. ی and ې, as in the line above, need no such double for the search.
    QVERIFY(dorvanik::normalise_key("و کړل") != dorvanik::normalise_key("وکړل"));
}

// Supplies main() with a QCoreApplication, so the test runs without a display. The include after
// it brings in the meta-object code for the class; as the class is declared in a source file and
// not in a header, that code has to be compiled here.
QTEST_GUILESS_MAIN(PashtoFormsTest)
#include "tst_pashto_forms.moc"
