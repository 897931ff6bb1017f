// Words spelt alike but said differently: a romanization line that names its record, read by the
// real importer from a small folder of records, romanizations and inflection lines, and the pages
// and forms of the database it builds, each record with its own romanization.
#include "core/service.h"
#include "core/store.h"
#include "import/romanization_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>

// Builds one database with the importer binary from a fixture folder, then checks in its pages and
// forms that each romanization stands beside the record it belongs to. initTestCase() fills dir_,
// store_ and service_, and the page and form tests read them through page() and store_->forms().
// Two groups stay apart from that database: the column test hands single lines straight to the
// parser, and the refusal test builds a fresh folder per row with one file replaced and expects
// the build to fail. The fixture texts are tied together by spelling and by line number, so a
// change to one of them reaches into the expected messages further down.
class HomographsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others and skips them when it fails, so they can use
    // store_ and service_ without checking them.
    void initTestCase();
    void recordColumnIsRead_data();
    void recordColumnIsRead();
    void eachRecordShowsItsOwnRomanization_data();
    void eachRecordShowsItsOwnRomanization();
    void fromPashtoEachSenseSaysHowItIsSaid();
    void formsTakeTheirRecordsRomanization();
    void lineNamingNoRecordIsRefused_data();
    void lineNamingNoRecordIsRefused();

private:
    QString page(const QString& word, const QByteArray& lang) const;

    // Declared first and so destroyed last: the service goes before the store it was built on, and
    // the store before the folder that holds its database file.
    QTemporaryDir dir_;
    std::unique_ptr<dorvanik::Store> store_;
    std::unique_ptr<dorvanik::Service> service_;
};

namespace {

// True when the file opened and took all the bytes. The folder must exist already, since QFile
// creates no folders.
bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The exact markup a page must contain, compared as plain text: another attribute order or quote
// sign in the page would fail the tests. The romanization goes in unescaped.
QString roman_span(const QString& roman)
{
    return QStringLiteral("<span class=\"romanization\" lang=\"ps-Latn\" dir=\"ltr\">") + roman +
           QStringLiteral("</span>");
}

// Two homographs of one part of speech (ملا: mullah, waist) told apart by the record's headword;
// two of different parts of speech (لیکل: to write, writing) by its part of speech too; two names
// that common words spell alike (خان, کرم), the common word's line in a file after names.tsv.
const char* const core_records = "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n"
                                 "write\tv\tلیکل\t\t\t\t\n"
                                 "writing\tn\tلیکل|لیکنه\tthe act of writing\tm\t\t\n"
                                 "mullah\tn\tملا\t\tm\tملایان\t\n"
                                 "waist\tn\tملا\t\tf\t\t\n";
const char* const names_records = "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n"
                                  "Khan\tn\tخان\ta title and a family name\tm\t\t\n"
                                  "Kurram\tn\tکرم\ta district of Pakistan\tm\t\t\n";
const char* const reading_records = "# english\tpos\tpashto\tnote\tgender\tplural\tforms\n"
                                    "nobleman\tn\tخان\t\tm\t\t\n"
                                    "cabbage\tn\tکرم\t\tm\t\t\n";
const char* const core_romanization = "# pashto\troman\n"
                                      "لیکل\tlikə́l\n"
                                      "لیکل\tlikál\twriting n\n"
                                      "ملا\tmulláa\n"
                                      "ملا\tmlaa\twaist\n"
                                      "ملایان\tmullaayáan\n";
const char* const names_romanization = "خان\tKhaan\nکرم\tKurám\n";
// The third line romanizes لیکنه, which is the second spelling of the record "writing" in the core
// vocabulary: a romanization file may serve a record of another vocabulary file.
const char* const reading_romanization = "خان\tkhaan\nکرم\tkarám\nلیکنه\tlikəná\n";
// One spelling inflected twice, as a verb and as a noun, so that the forms of both records come
// back mixed under لیکل.
const char* const inflection = "لیکل\tv\tv\t\t\nلیکل\tn\tm-c\t\t\n";

// The fixture folder under root, with file (relative to root) written as text where it is given.
bool write_fixture(const QString& root, const QString& file = {}, const QByteArray& text = {})
{
    // The locale folder gets no file below, but its path is still handed to the importer.
    for (const char* sub : {"cldr/main", "locale", "vocabulary", "romanization", "inflection"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub))) {
            return false;
        }
    }
    const std::pair<const char*, const char*> files[] = {
        {"cldr/main/ps.xml", "<ldml><identity><language type=\"ps\"/></identity></ldml>\n"},
        {"vocabulary/core-en-ps.tsv", core_records},
        {"vocabulary/names-en-ps.tsv", names_records},
        {"vocabulary/reading-01-en-ps.tsv", reading_records},
        {"romanization/core.tsv", core_romanization},
        {"romanization/names.tsv", names_romanization},
        {"romanization/reading-01.tsv", reading_romanization},
        {"inflection/core.tsv", inflection},
    };
    for (const auto& [name, content] : files) {
        const QString path = QString::fromLatin1(name);
        // With the default arguments file is empty and equals no path, so the standard texts are
        // written. A name that is not in the list above is passed over without an error, so it
        // must match exactly, as "romanization/core.tsv" does.
        if (!write_file(root + QLatin1Char('/') + path, path == file ? text : QByteArray(content))) {
            return false;
        }
    }
    return true;
}

struct Built
{
    // The value -1 marks a process that did not end normally. It differs from the 0 of a good
    // build and the 1 of a refused one, so a crash passes for neither.
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

Built build(const QString& root, const QString& out)
{
    QProcess p;
    // The binary's path is a macro that must be a string literal, since QStringLiteral takes
    // nothing else. The option for package information simply gets the fixture root.
    p.start(QStringLiteral(DORVANIK_IMPORT_BINARY),
            {QStringLiteral("build"), QStringLiteral("--out"), out, QStringLiteral("--cldr"),
             root + QStringLiteral("/cldr"), QStringLiteral("--locale"), root + QStringLiteral("/locale"),
             QStringLiteral("--dpkg-info"), root, QStringLiteral("--vocabulary"),
             root + QStringLiteral("/vocabulary"), QStringLiteral("--romanization"),
             root + QStringLiteral("/romanization"), QStringLiteral("--inflection"),
             root + QStringLiteral("/inflection")});
    p.waitForFinished(60000);
    return Built{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                 p.readAllStandardError()};
}

} // namespace

void HomographsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    QVERIFY(write_fixture(dir_.path()));
    const QString out = dir_.path() + QStringLiteral("/homographs.sqlite");
    const Built built = build(dir_.path(), out);
    QVERIFY2(built.exit_code == 0, built.err.constData());
    // writing, waist, and the names Khan and Kurram: four translations with their record's own.
    QVERIFY2(built.out.contains("4 translations with their record's own"), built.out.constData());
    auto opened = dorvanik::Store::open(out.toStdString());
    QVERIFY2(opened, opened.error_message().c_str());
    // The result holds the store through a pointer, which moves into the member here. The service
    // must be made after this line, because it is given *store_.
    store_ = std::move(*opened);
    service_ = std::make_unique<dorvanik::Service>(*store_, "127.0.0.1:8428");
}

QString HomographsTest::page(const QString& word, const QByteArray& lang) const
{
    // The word is percent-encoded as UTF-8, for Pashto letters and blanks cannot stand bare in a
    // request target. The direction goes in as it is and so must be plain ASCII. The request is
    // handed to the service directly, with no socket between.
    const std::string target =
        "/dorvanik/searchDesktop.php?word=" + QUrl::toPercentEncoding(word).toStdString() +
        "&lang=" + lang.toStdString() + "&code=2016";
    return QString::fromStdString(service_->handle(dorvanik::Request{"GET", target, "127.0.0.1:8428"}).body);
}

void HomographsTest::recordColumnIsRead_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("pos");
    // Without a third column the line names no record, and both fields stay empty.
    QTest::newRow("none") << QByteArray("خان\tkhaan") << QString() << QString();
    QTest::newRow("headword") << QByteArray("ملا\tmlaa\twaist") << QStringLiteral("waist") << QString();
    // The last word, n, is split off as the part of speech, which leaves "writing" as the
    // headword.
    QTest::newRow("headword and part of speech")
        << QByteArray("لیکل\tlikál\twriting n") << QStringLiteral("writing") << QStringLiteral("n");
    // Here the last word is no part of speech, so "man" must stay in the headword.
    QTest::newRow("headword of two words")
        << QByteArray("زلمی\tzalmáy\tyoung man") << QStringLiteral("young man") << QString();
    // Blanks at both ends and the doubled one before the n must leave no trace in either field.
    QTest::newRow("two words and a part of speech, blanks around")
        << QByteArray("زلمی\tzalmáy\t young man  n ") << QStringLiteral("young man") << QStringLiteral("n");
    QTest::newRow("a capital") << QByteArray("کرم\tKurám\tKurram") << QStringLiteral("Kurram") << QString();
}

void HomographsTest::recordColumnIsRead()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, english);
    QFETCH(QString, pos);
    // The rows carry no line end, so one is added to make a whole line of a file.
    const auto book = dorvanik::romanization_file::parse(line.toStdString() + "\n");
    // The conditional keeps front() off an empty list, which is what a successful parse gives.
    QVERIFY2(book.problems.empty(), book.problems.empty() ? "" : book.problems.front().message.c_str());
    QCOMPARE(book.lines.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(book.lines.front().english), english);
    QCOMPARE(QString::fromStdString(book.lines.front().pos), pos);
}

void HomographsTest::eachRecordShowsItsOwnRomanization_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("pashto");
    QTest::addColumn<QString>("roman");
    QTest::addColumn<QString>("other"); // the other word's, never beside this translation
    const QString mulla = QStringLiteral("ملا");
    const QString likal = QStringLiteral("لیکل");
    const QString khan = QStringLiteral("خان");
    const QString kuram = QStringLiteral("کرم");
    // The rows come in pairs that swap roman and other: "mullah" wants mulláa and not mlaa,
    // "waist" the reverse. A page that gave one romanization to both records would fail one row of
    // the pair.
    QTest::newRow("the spelling's") << QStringLiteral("mullah") << mulla << QStringLiteral("mulláa")
                                    << QStringLiteral("mlaa");
    QTest::newRow("by headword") << QStringLiteral("waist") << mulla << QStringLiteral("mlaa")
                                 << QStringLiteral("mulláa");
    QTest::newRow("by part of speech")
        << QStringLiteral("writing") << likal << QStringLiteral("likál") << QStringLiteral("likə́l");
    QTest::newRow("the other part of speech")
        << QStringLiteral("write") << likal << QStringLiteral("likə́l") << QStringLiteral("likál");
    // The two romanizations differ in their first letter's case alone. QString::contains minds
    // case by default, so the rows still tell them apart.
    QTest::newRow("a name") << QStringLiteral("Khan") << khan << QStringLiteral("Khaan")
                            << QStringLiteral("khaan");
    QTest::newRow("the common word of a name's spelling")
        << QStringLiteral("nobleman") << khan << QStringLiteral("khaan") << QStringLiteral("Khaan");
    QTest::newRow("a common word its file gives after names.tsv")
        << QStringLiteral("cabbage") << kuram << QStringLiteral("karám") << QStringLiteral("Kurám");
    QTest::newRow("the name of that spelling")
        << QStringLiteral("Kurram") << kuram << QStringLiteral("Kurám") << QStringLiteral("karám");
}

void HomographsTest::eachRecordShowsItsOwnRomanization()
{
    QFETCH(QString, english);
    QFETCH(QString, pashto);
    QFETCH(QString, roman);
    QFETCH(QString, other);
    const QString html = page(english, "EnglishToPashto");
    // Ends with the blank that stands between the translation and its romanization, so the span
    // must follow at once.
    const QString translation = QStringLiteral("<p class=\"translation\" lang=\"ps\" dir=\"rtl\">") + pashto +
                                QStringLiteral("</p> ");
    QVERIFY2(html.contains(translation + roman_span(roman)), qPrintable(html));
    // The same prefix is used for the unwanted romanization: it may stand elsewhere on the page,
    // but not right after this translation.
    QVERIFY(!html.contains(translation + roman_span(other)));
}

void HomographsTest::fromPashtoEachSenseSaysHowItIsSaid()
{
    // The headword shows its first translation's romanization; a translation said otherwise says
    // how after it, and one said so says nothing more.
    const QString said = QStringLiteral("<p class=\"said-as\" lang=\"en\" dir=\"ltr\">in this sense said ");
    const QString mulla = page(QStringLiteral("ملا"), "PashtoToEnglish");
    QVERIFY2(mulla.contains(QStringLiteral(">ملا</p> ") + roman_span(QStringLiteral("mulláa"))),
             qPrintable(mulla));
    QVERIFY(mulla.contains(QStringLiteral(">waist</p>") + said + roman_span(QStringLiteral("mlaa")) +
                           QStringLiteral("</p>")));
    // The gloss follows the translation directly, which shows that no "said" paragraph came
    // between them for "mullah".
    QVERIFY(mulla.contains(QStringLiteral(">mullah</p><p class=\"gloss\"")));
    QCOMPARE(mulla.count(QStringLiteral("class=\"said-as\"")), 1);
    // A name and a common word: each its own, and the name's capital only on the name.
    const QString khan = page(QStringLiteral("خان"), "PashtoToEnglish");
    // The headword takes the common word's khaan, although the name has the same spelling.
    QVERIFY2(khan.contains(QStringLiteral(">خان</p> ") + roman_span(QStringLiteral("khaan"))),
             qPrintable(khan));
    QVERIFY(khan.contains(QStringLiteral(">Khan</p>") + said + roman_span(QStringLiteral("Khaan")) +
                          QStringLiteral("</p>")));
    QCOMPARE(khan.count(roman_span(QStringLiteral("Khaan"))), 1);
    // Latin letters find the word by a record's own romanization too.
    const QString found = page(QStringLiteral("mlaa"), "PashtoToEnglish");
    // In the fixture mlaa stands on the line for "waist" alone, while the spelling's own line says
    // mulláa, so the hit rests on the record's romanization.
    QVERIFY2(found.contains(QStringLiteral("data-result=\"hit\"")) &&
                 found.contains(QStringLiteral(">ملا</p>")),
             qPrintable(found));
}

void HomographsTest::formsTakeTheirRecordsRomanization()
{
    // Forms by rule from an inflection line take the romanization of the record of its part of
    // speech; a record's own plural keeps its own.
    QString noun_plural;
    // These strings stay empty when the form is not listed, so a missing form fails the checks at
    // the end just as a wrong romanization does.
    QString verb_participle;
    QString record_plural;
    for (const auto& f : store_->forms().forms_of(dorvanik::FormsIndex::Side::Pashto, "لیکل")) {
        // The list holds the forms of the verb and of the noun together, so each is picked out by
        // its text.
        if (f.text == "لیکلونه") {
            noun_plural = QString::fromUtf8(f.roman.data(), static_cast<qsizetype>(f.roman.size()));
        } else if (f.text == "لیکلی" && verb_participle.isEmpty()) {
            // The first romanization that is not empty is kept when several forms share this text.
            // The size is passed along, so the bytes need no closing null.
            verb_participle = QString::fromUtf8(f.roman.data(), static_cast<qsizetype>(f.roman.size()));
        }
    }
    for (const auto& f : store_->forms().forms_of(dorvanik::FormsIndex::Side::Pashto, "ملا")) {
        if (f.text == "ملایان") {
            record_plural = QString::fromUtf8(f.roman.data(), static_cast<qsizetype>(f.roman.size()));
        }
    }
    // The plural keeps the a of the noun's likál, with the stress moved to the ending. Built from
    // the verb's likə́l it would have ə in that place.
    QCOMPARE(noun_plural, QStringLiteral("likalóona"));
    // Just the start is compared, without an accent on the ə: a form that began with likə́l would
    // fail, since the accent mark stands between the ə and the l.
    QVERIFY2(verb_participle.startsWith(QStringLiteral("likəl")), qPrintable(verb_participle));
    // This comes from the romanization line for ملایان itself, not from a rule applied to mulláa.
    QCOMPARE(record_plural, QStringLiteral("mullaayáan"));
}

void HomographsTest::lineNamingNoRecordIsRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such headword")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "ملا\tmlaa\tbelt\n"
        << QStringLiteral("core.tsv:7: no record \"belt\" of the records (names-en-ps.tsv aside) has the "
                          "spelling ملا");
    // A record "waist" with this spelling exists, but as a noun, so the part of speech alone makes
    // the line wrong.
    QTest::newRow("the headword in another part of speech")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "ملا\tmlaa\twaist v\n"
        << QStringLiteral("core.tsv:7: no record \"waist v\"");
    QTest::newRow("a record without the spelling")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "خان\tkhaan\tmullah\n"
        << QStringLiteral("core.tsv:7: no record \"mullah\"");
    // This row and the next hold the border from both sides: lines of names.tsv look for records
    // among the names, lines of other files among the rest, even where the spelling exists in
    // both.
    QTest::newRow("a name's line naming a common word")
        << QStringLiteral("romanization/names.tsv")
        << QByteArray(names_romanization) + "خان\tKhaan\tnobleman\n"
        << QStringLiteral("names.tsv:3: no record \"nobleman\" of names-en-ps.tsv has the spelling خان");
    QTest::newRow("a common line naming a name")
        << QStringLiteral("romanization/reading-01.tsv")
        << QByteArray(reading_romanization) + "کرم\tkarám\tKurram\n"
        << QStringLiteral("reading-01.tsv:4: no record \"Kurram\" of the records (names-en-ps.tsv aside)");
    // A third column of one blank counts as present but empty, which is an error, and not as a
    // line of two columns.
    QTest::newRow("malformed: an empty third column")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "ملا\tmlaa\t \n"
        << QStringLiteral("core.tsv:7: an empty third column");
    QTest::newRow("malformed: four columns")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "ملا\tmlaa\twaist\tf\n"
        << QStringLiteral("core.tsv:7: 4 columns, not 2");
    // Refused for its script before any record is looked for, hence another message than "no
    // record".
    QTest::newRow("malformed: Pashto for the record")
        << QStringLiteral("romanization/core.tsv") << QByteArray(core_romanization) + "ملا\tmlaa\tملا\n"
        << QStringLiteral("core.tsv:7: the record \"ملا\" is not an English headword");
}

void HomographsTest::lineNamingNoRecordIsRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // Each row has its own folder, so no database from an earlier row can be there when the last
    // check looks for one.
    QTemporaryDir dir;
    QVERIFY(dir.isValid() && write_fixture(dir.path(), file, text));
    const QString out = dir.path() + QStringLiteral("/out.sqlite");
    const Built built = build(dir.path(), out);
    QCOMPARE(built.exit_code, 1);
    // The expected text is searched for within the output, so the rows may give just the start of
    // a message.
    QVERIFY2(QString::fromUtf8(built.err).contains(message), built.err.constData());
    QVERIFY2(built.err.contains("nothing was built"), built.err.constData());
    // A refused build must leave no file under the output name, not even an empty one.
    QVERIFY(!QFile::exists(out));
}

// Starts a QCoreApplication without a GUI, so the test runs with no display.
QTEST_GUILESS_MAIN(HomographsTest)
#include "tst_homographs.moc"
