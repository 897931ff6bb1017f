// The readers of dictionary and locale formats, on Debian's own files and on broken copies of them.
#include "core/normalize.h"
#include "core/store.h"
#include "fixture.h"
#include "import/dictionary.h"
#include "import/files.h"
#include "import/gzip.h"
#include "import/locale_data.h"
#include "import/mo.h"
#include "import/temporary_file.h"
#include "import/writer.h"
#include "import/xml.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <QTest>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

// Checks the import code from the smallest reader up to the finished database: dictionary, gettext
// and CLDR parsers first, then the writer, the store and the command line program working on
// databases in temporary folders. The class has no fields, so the tests share no state and can run
// alone or in another order. Several read dictionaries and catalogs installed under /usr/share and
// fail where these are absent. Damage is done to copies in memory or in the temporary folder, and
// what is asked of the code then is an error or a smaller result, not a crash.
class ImportersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dictdFreedict();
    void stardictCzech();
    void brokenDictionariesAreSkippedNotFatal_data();
    void brokenDictionariesAreSkippedNotFatal();
    void gzipLimits();
    void gettextCatalog();
    void cldrLeaves();
    void uiTerms_data();
    void uiTerms();
    void addDictionaryToDatabase();
    void rekeysDatabaseOfOtherKeyRules();
    void damagedDatabaseIsRefusedNotHalfRead();
    void everyPairReadWhateverTheCount_data();
    void everyPairReadWhateverTheCount();
    void temporaryFileStaysOnlyWhenCommitted_data();
    void temporaryFileStaysOnlyWhenCommitted();
};

namespace {

// Paths without their endings: the tests add .index or .dict.dz to this one, and .ifo, .idx or
// .dict.dz to the next.
const std::string dictd_base = "/usr/share/dictd/freedict-eng-fra";
const std::string stardict_base = "/usr/share/stardict/dic/czech-cizi";

// Gives the first article whose headword is equal byte for byte, or null when there is none, so
// callers check before they read. The pointer leads into the book and holds as long as the book
// lives unchanged.
const dorvanik::dictionary::Article* find(const dorvanik::dictionary::Book& book, const std::string& headword)
{
    const auto it = std::find_if(book.articles.begin(), book.articles.end(),
                                 [&](const auto& a) { return a.headword == headword; });
    return it == book.articles.end() ? nullptr : &*it;
}

// Appends the lowest byte first whatever the machine's own order: 28 becomes the bytes 1C 00 00
// 00.
void put_u32_le(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A .mo file with the given (msgid, msgstr) pairs, header first.
std::string make_mo(const std::vector<std::pair<std::string, std::string>>& messages)
{
    const auto n = static_cast<std::uint32_t>(messages.size());
    // The header is the seven 32-bit words written at the end of this function, 7 * 4 = 28 bytes,
    // and the first table starts right after it.
    const std::uint32_t originals = 28;
    // A table has 8 bytes per message, a length and an offset. For four messages the originals
    // start at 28, the translations at 60 and the strings at 92.
    const std::uint32_t translations = originals + 8 * n;
    std::uint32_t offset = translations + 8 * n;
    std::string tables;
    std::string strings;
    std::string ids;
    std::string texts;
    for (const auto& [id, text] : messages) {
        put_u32_le(ids, static_cast<std::uint32_t>(id.size()));
        // The offset must be taken before the string is appended, while the size of strings is
        // still the place where it will begin.
        put_u32_le(ids, offset + static_cast<std::uint32_t>(strings.size()));
        strings += id;
        // The closing null is stored but not counted in the length above, as the format wants it.
        strings.push_back('\0');
    }
    // A second pass, because the texts are stored after all the ids; strings keeps growing, so the
    // offsets simply run on.
    for (const auto& [id, text] : messages) {
        put_u32_le(texts, static_cast<std::uint32_t>(text.size()));
        put_u32_le(texts, offset + static_cast<std::uint32_t>(strings.size()));
        strings += text;
        strings.push_back('\0');
    }
    std::string mo;
    // The magic number of .mo files. Written lowest byte first, it tells a reader that the other
    // words are in that order too.
    put_u32_le(mo, 0x950412de);
    put_u32_le(mo, 0);
    put_u32_le(mo, n);
    put_u32_le(mo, originals);
    put_u32_le(mo, translations);
    // Size and offset of the hash table, which the format allows to be left out.
    put_u32_le(mo, 0);
    put_u32_le(mo, 0);
    // The parts must be joined in this order, for the offsets above were worked out from it.
    return mo + ids + texts + strings;
}

} // namespace

void ImportersTest::dictdFreedict()
{
    // Just the index is named; the reader finds the file with the definitions by itself.
    const auto read = dorvanik::dictionary::read_dictd(dictd_base + ".index");
    QVERIFY2(read, read.error_message().c_str());
    const auto& book = *read;
    QVERIFY(book.name.find("English-French") != std::string::npos);
    // The package announces 8799 headwords; a few share an article.
    QVERIFY2(book.articles.size() > 8000 && book.articles.size() < 10000,
             qPrintable(QString::number(book.articles.size())));
    const auto* house = find(book, "house");
    // find() gives null for a missing headword, so this check has to come before the definition is
    // read.
    QVERIFY(house != nullptr);
    QVERIFY2(house->definition.find("maison") != std::string::npos, house->definition.c_str());
    QVERIFY(house->definition.rfind("house", 0) != 0); // the repeated headword line is dropped
    // Headwords of this kind hold facts about the dictionary itself in dictd files, and must not
    // turn into articles.
    QVERIFY(find(book, "00databaseinfo") == nullptr);
    QVERIFY(find(book, "a few") != nullptr); // headwords with blanks
}

void ImportersTest::stardictCzech()
{
    const auto read = dorvanik::dictionary::read_stardict(stardict_base + ".ifo");
    QVERIFY2(read, read.error_message().c_str());
    const auto& book = *read;
    // The name comes from the .ifo file and must keep its accented letter.
    QCOMPARE(book.name, std::string("Slovník cizích slov"));
    QVERIFY2(book.articles.size() > 18000 && book.articles.size() <= 18259,
             qPrintable(QString::number(book.articles.size())));
    for (const auto& a : book.articles) {
        // Pango markup is removed.
        QVERIFY2(a.definition.find('<') == std::string::npos, a.definition.c_str());
        QVERIFY(!a.headword.empty());
    }
}

void ImportersTest::brokenDictionariesAreSkippedNotFatal_data()
{
    QTest::addColumn<int>("format"); // 0 dictd, 1 stardict
    QTest::addColumn<int>("damage");
    // Makes eight rows, four kinds of damage for each of the two formats. The numbers are the
    // cases of the switch in the test.
    for (int format = 0; format < 2; ++format) {
        const char* name = format == 0 ? "dictd" : "stardict";
        QTest::addRow("%s truncated data", name) << format << 0;
        QTest::addRow("%s truncated index", name) << format << 1;
        QTest::addRow("%s garbage data", name) << format << 2;
        QTest::addRow("%s empty", name) << format << 3;
    }
}

void ImportersTest::brokenDictionariesAreSkippedNotFatal()
{
    QFETCH(int, format);
    QFETCH(int, damage);
    std::string index;
    std::string data;
    std::string ifo;
    if (format == 0) {
        index = *dorvanik::files::read(dictd_base + ".index");
        data = *dorvanik::files::read(dictd_base + ".dict.dz");
    } else {
        ifo = *dorvanik::files::read(stardict_base + ".ifo");
        index = *dorvanik::files::read(stardict_base + ".idx");
        data = *dorvanik::files::read(stardict_base + ".dict.dz");
    }
    // The limit is 2 to the power of 28, or 268435456 bytes, far above what these files need. The
    // plain text is what the first kind of damage cuts.
    auto inflated = dorvanik::gzip::inflate(data, std::size_t{1} << 28);
    QVERIFY(inflated.has_value());
    switch (damage) {
    case 0:
        // The data is now plain text and no longer gzip, and the parser has to take that as well.
        // The index is left whole, so many of its entries point beyond the end.
        data = inflated->substr(0, inflated->size() / 2); // articles past the end are skipped
        break;
    case 1:
        // The cut takes no heed of where an entry ends, so the last one may be incomplete; the
        // entries before it must still be read.
        index = index.substr(0, index.size() / 2 + 3);
        break;
    case 2:
        // The two bytes are the gzip signature, so the data is taken for compressed and the
        // failure comes from inflating it.
        data = "\x1f\x8b" + std::string(data.size(), '\x1f'); // a gzip header over garbage
        break;
    default:
        // For stardict the .ifo text stays intact: a good description with nothing behind it must
        // still be an error.
        index.clear();
        data.clear();
        break;
    }
    // These functions take the contents and not paths, so the damage needs no files on disk.
    const auto book = format == 0 ? dorvanik::dictionary::parse_dictd(index, data)
                                  : dorvanik::dictionary::parse_stardict(ifo, index, data);
    // The truncated kinds, 0 and 1, must still give a book with the articles that could be read;
    // garbage and empty input must give an error with a message.
    if (damage <= 1) {
        QVERIFY2(book, book.error_message().c_str());
        QVERIFY(!book->articles.empty());
        // This bound tells for stardict, whose whole book has more than 18000 articles: the count
        // must have gone down.
        QVERIFY(book->articles.size() < 18000);
    } else {
        QVERIFY(!book);
        QVERIFY(!book.error().message.empty());
    }
}

void ImportersTest::gzipLimits()
{
    const auto data = *dorvanik::files::read(dictd_base + ".dict.dz");
    QVERIFY(dorvanik::gzip::is_gzip(data));
    QVERIFY(!dorvanik::gzip::inflate(data, 1000).has_value()); // over the limit: refused, not cut
    // The missing 100 bytes include the gzip trailer of 8 bytes and the end of the compressed
    // stream. The text inflated up to there must not be passed off as the whole.
    QVERIFY(!dorvanik::gzip::inflate(data.substr(0, data.size() - 100), std::size_t{1} << 28).has_value());
}

void ImportersTest::gettextCatalog()
{
    // The byte 4 parts a context from its id, and a null parts singular from plural. An id with a
    // null needs its length given, here 7 + 1 + 8 = 16, or the string would end at the null. The
    // escape \x04 ends at the O because O is no hex digit; a letter from a to f would be drawn
    // into it.
    const std::string mo =
        make_mo({{"", "Content-Type: text/plain; charset=UTF-8\n"},
                 {"_File", "_دوتنه"},
                 {std::string("menu\x04Open"), "پرانیستل"},
                 {std::string("%d file\0%d files", 16), std::string("%d دوتنه\0%d دوتنې", 23)}});
    const auto messages = dorvanik::mo::parse(mo);
    QCOMPARE(messages.size(), std::size_t{3}); // the header is not a message
    // The mnemonic underscore is still there: the parser hands messages on as they are, and
    // ui_term() is what strips them.
    QCOMPARE(messages[0].id, std::string("_File"));
    QCOMPARE(messages[1].context, std::string("menu"));
    QCOMPARE(messages[1].id, std::string("Open"));
    // Of a plural message the first form is kept, in the id and in the text alike.
    QCOMPARE(messages[2].id, std::string("%d file"));
    QCOMPARE(messages[2].text, std::string("%d دوتنه"));
    // Offsets pointing outside the file: nothing, not a crash.
    std::string broken = mo;
    // The first table entry lies at byte 28, with its length in four bytes and its offset in the
    // next four. Changing the two lowest bytes of the offset turns 92 into 0x7F7F, or 32639, far
    // past the end. One such entry is enough to lose the whole catalog.
    broken[28 + 4] = '\x7f';
    broken[28 + 5] = '\x7f';
    QVERIFY(dorvanik::mo::parse(broken).empty());
    // Forty bytes hold the header and one and a half entries of the first table.
    QVERIFY(dorvanik::mo::parse(mo.substr(0, 40)).empty());
    // The real Pashto catalog of iso-codes.
    const auto iso = dorvanik::files::read("/usr/share/locale/ps/LC_MESSAGES/iso_3166-1.mo");
    QVERIFY(iso.has_value());
    const auto countries = dorvanik::mo::parse(*iso);
    // Looked for by content and not by place, so the test does not hang on the order of the
    // installed catalog.
    QVERIFY(std::any_of(countries.begin(), countries.end(),
                        [](const auto& m) { return m.id == "Afghanistan" && m.text == "افغانستان"; }));
}

void ImportersTest::cldrLeaves()
{
    // The sample sets traps for a scanner: a document type with a > inside its brackets, a tag
    // inside a comment, an alternative name for the same territory, and a narrow weekday beside
    // the wide one.
    const std::string xml = R"(<?xml version="1.0"?>
<!DOCTYPE ldml SYSTEM "../../common/dtd/ldml.dtd" [ <!ENTITY x "y"> ]>
<ldml><!-- comment <day> -->
<localeDisplayNames><territories>
<territory type="AF">Afghanistan</territory><territory type="AF" alt="short">AF</territory>
</territories></localeDisplayNames>
<dates><calendars><calendar type="gregorian"><days><dayContext type="format">
<dayWidth type="wide"><day type="fri">Fri&amp;day</day></dayWidth>
<dayWidth type="narrow"><day type="fri">F</day></dayWidth>
</dayContext></days></calendar></calendars>
<fields><field type="day"><displayName>day</displayName><relative type="-1">yesterday</relative>
<relativeTime type="future"><relativeTimePattern count="one">in {0} day</relativeTimePattern></relativeTime>
</field></fields></dates></ldml>)";
    const auto terms = dorvanik::locale_data::cldr_main(xml);
    // Four terms stay: the territory, the wide weekday, the field name and its relative day. The
    // short territory name, the narrow weekday and the pattern with a placeholder are left out.
    QCOMPARE(terms.size(), std::size_t{4});
    QCOMPARE(terms.at("territory/AF").text, std::string("Afghanistan"));
    // The entity is decoded, and the key does not say which width the name came from. Were the
    // narrow name taken too, F would compete for the same key.
    QCOMPARE(terms.at("day/format/fri").text, std::string("Fri&day"));
    QCOMPARE(terms.at("field/day").text, std::string("day"));
    QCOMPARE(terms.at("field/day/-1").category, std::string("calendar words"));
    // Broken markup stops the scan without reading past the end.
    int leaves = 0;
    // The quote is never closed, so the > belongs to the attribute value and the tag has no end.
    QVERIFY(!dorvanik::xml::scan("<a><b x=\"1>text", [&](const auto&, const auto&) { ++leaves; }));
    // An end tag that does not match the open element must fail the scan.
    QVERIFY(!dorvanik::xml::scan("<a></b></a></a>", [&](const auto&, const auto&) { ++leaves; }));
    // Hexadecimal and decimal references are decoded to ک and و. A reference to the null
    // character, an unknown name and one without its semicolon stay in the text as written.
    QCOMPARE(dorvanik::xml::decode_entities("&#x6A9;&#1608;&#0;&bogus;&lt"), std::string("کو&#0;&bogus;&lt"));

    // Emoji keywords pair when each is its language's only keyword for the same emoji, but a
    // phrase never pairs with a single Pashto word.
    const std::string en = R"(<ldml><annotations>
<annotation cp="😴">good night | zzz</annotation><annotation cp="💤">zzz</annotation>
<annotation cp="📥">receive</annotation><annotation cp="🌧">rain</annotation>
</annotations></ldml>)";
    const std::string ps = R"(<ldml><annotations>
<annotation cp="😴">خوب | زز</annotation><annotation cp="💤">زز</annotation>
<annotation cp="📥">ترلاسه کول</annotation><annotation cp="🌧">باران</annotation>
</annotations></ldml>)";
    const auto pairs = dorvanik::locale_data::cldr_keyword_pairs(en, ps);
    // The bar on phrases works one way: "receive" is a single English word and pairs with a Pashto
    // keyword of two words, while "good night" must not pair with the single word خوب.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"zzz", "زز"}, {"receive", "ترلاسه کول"}, {"rain", "باران"}};
    // Each expected pair is searched for, so neither the order of the result nor further pairs in
    // it matter here.
    for (const auto& pair : expected) {
        QVERIFY2(std::find(pairs.begin(), pairs.end(), pair) != pairs.end(), pair.first.c_str());
    }
    QVERIFY(std::none_of(pairs.begin(), pairs.end(), [](const auto& p) { return p.first == "good night"; }));
}

void ImportersTest::uiTerms_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("term");
    // An empty term in the second column means that the message is refused, not that it is cleaned
    // to nothing and kept.
    QTest::newRow("mnemonic") << QStringLiteral("_Open File") << QStringLiteral("Open File");
    QTest::newRow("ampersand mnemonic") << QStringLiteral("&Save") << QStringLiteral("Save");
    // The brackets around the mnemonic go with it, or an empty pair would be left behind the word.
    QTest::newRow("cjk mnemonic") << QStringLiteral("ファイル(_F)") << QStringLiteral("ファイル");
    QTest::newRow("ellipsis") << QStringLiteral("Save As…") << QStringLiteral("Save As");
    // Dots and colon are stripped one after the other: "Name:..." becomes "Name:" and then "Name".
    QTest::newRow("dots and colon") << QStringLiteral("Name:...") << QStringLiteral("Name");
    QTest::newRow("pashto mnemonic") << QStringLiteral("_دوتنه") << QStringLiteral("دوتنه");
    // One word more than the 3 that uiTerms() passes as its limit.
    QTest::newRow("four words") << QStringLiteral("Open a new window") << QString();
    QTest::newRow("placeholder") << QStringLiteral("%s files") << QString();
    QTest::newRow("braces") << QStringLiteral("{name}") << QString();
    QTest::newRow("markup") << QStringLiteral("<b>Bold</b>") << QString();
    QTest::newRow("path") << QStringLiteral("/usr/bin") << QString();
    QTest::newRow("digits") << QStringLiteral("Page 2") << QString();
    // Unlike the underscore in front of "_Open File", one inside a word marks an identifier, and
    // the message is dropped.
    QTest::newRow("property name") << QStringLiteral("show_hidden") << QString();
    QTest::newRow("empty") << QStringLiteral("_") << QString();
    // A single dot at the end is not treated like an ellipsis: the message is refused and not cut
    // to "Sun".
    QTest::newRow("abbreviation") << QStringLiteral("Sun.") << QString();
    // This letter takes two bytes in UTF-8 and still counts as one letter.
    QTest::newRow("single letter") << QStringLiteral("ی") << QString();
}

void ImportersTest::uiTerms()
{
    QFETCH(QString, message);
    QFETCH(QString, term);
    QCOMPARE(QString::fromStdString(dorvanik::locale_data::ui_term(message.toStdString(), 3, 48)), term);
}

void ImportersTest::addDictionaryToDatabase()
{
    QTemporaryDir dir;
    const auto written = dorvanik::test::write_fixture_database(dir.path().toStdString());
    QVERIFY2(written, written.error_message().c_str());
    const std::string& db = *written;
    // Each call is a process of its own on the same file, so what one run adds is there for the
    // next. The exit codes told apart here are 0 for done and 2 for arguments that do not fit.
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(DORVANIK_IMPORT_BINARY),
                QStringList{QStringLiteral("add"), QStringLiteral("--db"), QString::fromStdString(db)} +
                    args);
        p.waitForFinished(60000);
        return p.exitCode();
    };
    // A dictionary the user owns, in each format, one of them for a language the database lacks.
    QCOMPARE(run({QStringLiteral("--dictd"), QString::fromStdString(dictd_base + ".index"),
                  QStringLiteral("--lang"), QStringLiteral("EnglishToPashto")}),
             0);
    QCOMPARE(run({QStringLiteral("--stardict"), QString::fromStdString(stardict_base + ".ifo"),
                  QStringLiteral("--lang"), QStringLiteral("CzechToPashto")}),
             2); // a new language needs its code
    QCOMPARE(run({QStringLiteral("--stardict"), QString::fromStdString(stardict_base + ".ifo"),
                  QStringLiteral("--lang"), QStringLiteral("CzechToPashto"), QStringLiteral("--code"),
                  QStringLiteral("cs")}),
             0);
    // The hyphen makes the direction malformed, which is refused although the dictionary itself is
    // good.
    QCOMPARE(run({QStringLiteral("--dictd"), QString::fromStdString(dictd_base + ".index"),
                  QStringLiteral("--lang"), QStringLiteral("Eng-lishToPashto")}),
             2);

    // Opened after the runs, so that the store reads the database with both dictionaries in it.
    const auto opened = dorvanik::Store::open(db);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    dorvanik::Direction to;
    QVERIFY(store->parse_direction("EnglishToPashto", to));
    const auto house = store->lookup(to, dorvanik::normalise_key("house"), 10);
    // One entry for the headword, not two: the added article joins the translations that were
    // there already.
    QCOMPARE(house.size(), std::size_t{1});
    const auto& translations = house.front().translations;
    QVERIFY(std::any_of(translations.begin(), translations.end(),
                        [](const auto& t) { return t.text.find("maison") != std::string::npos; }));
    // The built-in pair is still first, and the added ones only go the way they were given.
    QCOMPARE(translations.front().text, std::string("کور"));
    dorvanik::Direction czech;
    QVERIFY(store->parse_direction("CzechToPashto", czech));
    // Just the return value counts here: a dictionary added for one direction must not open the
    // way back.
    QVERIFY(!store->parse_direction("PashtoToCzech", czech));
    QVERIFY(store->language("cs") != nullptr);
}

void ImportersTest::rekeysDatabaseOfOtherKeyRules()
{
    // A database keyed by older rules: its keys recorded as rules 1, one of them as those rules
    // made it (accents were kept then).
    QTemporaryDir dir;
    const auto written = dorvanik::test::write_fixture_database(dir.path().toStdString());
    QVERIFY2(written, written.error_message().c_str());
    const std::string& db = *written;
    {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
        // Removes the record of the key rules and adds a row whose key still has its ü, where
        // today's rules give "kuche".
        const char* sql = "DELETE FROM meta WHERE key = 'key_rules';"
                          "INSERT INTO pair(lang, word, word_key, ps, ps_key, directions, source_id) "
                          "VALUES('de', 'Küche', 'küche', 'پخلنځی', 'پخلنځی', 3, 1);";
        QCOMPARE(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        // Closed before the store and the importer open the same file, so that no handle of this
        // test is in their way.
        sqlite3_close(raw);
    }
    const auto refused_store = dorvanik::Store::open(db);
    QVERIFY(!refused_store);
    const std::string& error = refused_store.error().message;
    // The message must name the command that mends the database, as the user has nothing else to
    // go by.
    QVERIFY2(error.find("dorvanik-import rekey") != std::string::npos, error.c_str());
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(DORVANIK_IMPORT_BINARY), args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitCode(), p.readAllStandardError());
    };
    // Adding to it is refused too: new keys would not match the old ones.
    const auto refused = run({QStringLiteral("add"), QStringLiteral("--db"), QString::fromStdString(db),
                              QStringLiteral("--dictd"), QString::fromStdString(dictd_base + ".index"),
                              QStringLiteral("--lang"), QStringLiteral("EnglishToPashto")});
    // The code 1 stands for work refused, apart from the 2 for wrong arguments in the test above.
    QCOMPARE(refused.first, 1);
    QVERIFY(refused.second.contains("rekey"));
    QCOMPARE(run({QStringLiteral("rekey"), QStringLiteral("--db"), QString::fromStdString(db)}).first, 0);

    const auto opened = dorvanik::Store::open(db);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    dorvanik::Direction german;
    QVERIFY(store->parse_direction("GermanToPashto", german));
    // The row put in by hand is now found without its accent, which its old key would not have
    // allowed.
    QCOMPARE(store->lookup(german, dorvanik::normalise_key("kuche"), 5).size(), std::size_t{1});
    // Entries that came with the fixture must outlast the rekeying too, on the German side here
    // and on the Pashto side in the next check.
    QCOMPARE(store->lookup(german, dorvanik::normalise_key("Haus"), 5).size(), std::size_t{1});
    QVERIFY(store->is_known_pashto(dorvanik::normalise_key("کورونه")));
}

void ImportersTest::damagedDatabaseIsRefusedNotHalfRead()
{
    // Cut short anywhere, the file still opens; reading it whole must fail loudly rather than
    // serve what came before the damage.
    QTemporaryDir dir;
    const auto written = dorvanik::test::write_fixture_database(dir.path().toStdString());
    QVERIFY2(written, written.error_message().c_str());
    const std::string& db = *written;
    const auto size = std::filesystem::file_size(db);
    const std::string copy = db + ".cut";
    // Four cuts, from the last 4096 bytes to three quarters of the file. A file of 40960 bytes
    // would keep 36864, 30720, 20480 and 10240. The size is unsigned, so the first value needs a
    // database larger than 4096 bytes.
    for (const auto kept : {size - 4096, size * 3 / 4, size / 2, size / 4}) {
        // Every round starts from a whole copy again. Without the overwrite option the second
        // round would throw, because the file of the first is still there.
        std::filesystem::copy_file(db, copy, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(copy, kept);
        const auto store = dorvanik::Store::open(copy);
        QVERIFY2(!store, qPrintable(QString::number(kept)));
        QVERIFY(!store.error().message.empty());
        // The casts match the arguments to %llu whatever type the platform uses for file sizes.
        qInfo("%llu of %llu bytes: %s", static_cast<unsigned long long>(kept),
              static_cast<unsigned long long>(size), store.error().message.c_str());
    }
}

void ImportersTest::everyPairReadWhateverTheCount_data()
{
    QTest::addColumn<int>("pairs");
    // The store reads the pairs in two halves at once: none, one, odd and even counts.
    for (const int n : {0, 1, 2, 3, 8, 9}) {
        QTest::addRow("%d pairs", n) << n;
    }
}

void ImportersTest::everyPairReadWhateverTheCount()
{
    QFETCH(int, pairs);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/few.sqlite";
    // The writer is used in this process, without the importer program. The order matters: create
    // the file, add language, source and pairs, then finish before a store opens it.
    dorvanik::DbWriter db;
    const auto created = db.create(path);
    QVERIFY2(created, created.error_message().c_str());
    QVERIFY(db.set_language("en", "English", 0));
    const auto source = db.source("unicode-cldr-core", "CLDR language names", "Unicode-DFS-2016");
    // The words are all different, because the way back expects one English word for each.
    const std::vector<std::string> pashto = {"کور",  "ورځ", "جمعه", "لوی", "پښتو",
                                             "میوه", "باغ", "غږ",   "لوری"};
    for (int i = 0; i < pairs; ++i) {
        // The English words run from "worda" to "wordi", each told apart by its last letter.
        QVERIFY(db.add_pair("en", "word" + std::string(1, static_cast<char>('a' + i)),
                            pashto[static_cast<std::size_t>(i)], source));
    }
    const auto finished = db.finish();
    QVERIFY2(finished, finished.error_message().c_str());
    const auto opened = dorvanik::Store::open(path);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    dorvanik::Direction to;
    dorvanik::Direction from;
    // A direction exists when it has pairs. With none the database must still finish and open, but
    // both directions are unknown and the loop below does not run.
    QCOMPARE(store->parse_direction("EnglishToPashto", to), pairs > 0);
    QCOMPARE(store->parse_direction("PashtoToEnglish", from), pairs > 0);
    for (int i = 0; i < pairs; ++i) {
        const std::string word = "word" + std::string(1, static_cast<char>('a' + i));
        // These words are plain small letters and serve as their own keys, while the Pashto ones
        // go through normalise_key() on the way back.
        const auto there = store->lookup(to, word, 5);
        QCOMPARE(there.size(), std::size_t{1});
        QCOMPARE(there.front().translations.front().text, pashto[static_cast<std::size_t>(i)]);
        const auto back =
            store->lookup(from, dorvanik::normalise_key(pashto[static_cast<std::size_t>(i)]), 5);
        QCOMPARE(back.size(), std::size_t{1});
        QCOMPARE(back.front().translations.front().text, word);
    }
}

void ImportersTest::temporaryFileStaysOnlyWhenCommitted_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("commit");
    QTest::addColumn<bool>("target_is_folder"); // a rename onto it fails
    QTest::addColumn<QString>("target_after");  // its text after, or "" when it is the folder
    QTest::newRow("committed replaces the old file") << true << true << false << "new";
    QTest::newRow("abandoned leaves the old file") << true << false << false << "old";
    QTest::newRow("commit refused leaves the folder") << true << true << true << "";
    // With nothing written there is no partial file to remove, and the destructor must put up with
    // that.
    QTest::newRow("never written") << false << false << false << "old";
}

void ImportersTest::temporaryFileStaysOnlyWhenCommitted()
{
    QFETCH(bool, written);
    QFETCH(bool, commit);
    QFETCH(bool, target_is_folder);
    QFETCH(QString, target_after);
    QTemporaryDir dir;
    const std::filesystem::path target = dir.path().toStdString() + "/dictionary.sqlite";
    // It lies beside the target, so the move is a rename within one file system.
    const std::filesystem::path partial = target.string() + ".partial";
    const auto write = [](const std::filesystem::path& path, const std::string& text) {
        QFile f(QString::fromStdString(path.string()));
        return f.open(QIODevice::WriteOnly) &&
               f.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    };
    const auto text_of = [](const std::filesystem::path& path) {
        // A missing file reads as "(none)", which no row expects, so a lost target shows up as a
        // difference.
        return QString::fromStdString(dorvanik::files::read(path.string()).value_or("(none)"));
    };
    if (target_is_folder) {
        // The subfolder makes the target a folder with contents; finding it again at the end shows
        // that the failed commit left them alone.
        std::filesystem::create_directories(target / "kept");
    } else {
        QVERIFY(write(target, "old"));
    }
    {
        // The inner block is what the test turns on: the destructor runs at its closing brace, and
        // the checks after it see what is left.
        dorvanik::TemporaryFile file(partial.string(), target.string());
        QCOMPARE(file.path(), partial.string());
        if (written) {
            // The text is written to the path by a separate QFile, closed again before the commit
            // moves the file.
            QVERIFY(write(partial, "new"));
        }
        if (commit) {
            const auto moved = file.commit();
            // A commit must fail exactly when the target is a folder, and the next line wants a
            // message with the failure.
            QCOMPARE(moved.ok(), !target_is_folder);
            QVERIFY(moved || !moved.error().message.empty());
        }
    }
    // Holds in all four rows, for different reasons: the file was moved, abandoned, left by a
    // failed commit, or never made.
    QVERIFY(!std::filesystem::exists(partial));
    if (target_is_folder) {
        QVERIFY(std::filesystem::exists(target / "kept"));
    } else {
        QCOMPARE(text_of(target), target_after);
    }
}

// Creates no application object. The processes above are waited for with waitForFinished(), so no
// event loop is needed.
QTEST_APPLESS_MAIN(ImportersTest)
#include "tst_importers.moc"
