// Dictionaries a user drops in a folder: which way each translates, the cache that spares a second
// import, broken ones left out with their reason, and the real service searching them beside the
// real database.
#include "core/normalize.h"
#include "core/service.h"
#include "core/store.h"
#include "fixture.h"
#include "http_client.h"
#include "import/dictionary.h"
#include "import/user_dictionaries.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Articles = std::vector<std::pair<std::string, std::string>>;

// Replaces whatever the file held. Binary mode lets NUL bytes and UTF-8 through unchanged, which
// the .idx and .dict files need. The folder must exist already, since a stream that cannot open
// drops the data without a word.
void write_file(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
}

// Writes a number as dictd's index does, in base 64 with the most significant digit first and no
// padding. 1000 is 15 * 64 + 40, so it becomes "Po".
std::string dictd_number(std::size_t n)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // The body runs once even for 0, which gives "A". The first article's offset is 0 and must not
    // become an empty field.
    do {
        out.insert(out.begin(), digits[n % 64]);
        n /= 64;
    } while (n > 0);
    return out;
}

// NAME.index and NAME.dict, with the title in the 00databaseshort article when given.
void write_dictd(const std::string& base, const std::string& title, const Articles& articles)
{
    std::string index;
    std::string dict;
    // The offset is the size of dict before the body is appended, so the index line has to be made
    // first. With latin and no title, zorblat's body is 7 + 1 + 14 + 1 = 23 bytes: its line
    // carries A and X, and quindle starts at X.
    auto add = [&](const std::string& head, const std::string& body) {
        index += head + "\t" + dictd_number(dict.size()) + "\t" + dictd_number(body.size()) + "\n";
        dict += body;
    };
    if (!title.empty()) {
        add("00databaseshort", "00databaseshort\n" + title + "\n");
    }
    // Each body repeats its headword on a line of its own before the definition. Articles stay in
    // the order given, unlike in write_stardict.
    for (const auto& [head, definition] : articles) {
        add(head, head + "\n" + definition + "\n");
    }
    write_file(base + ".index", index);
    write_file(base + ".dict", dict);
}

// NAME.ifo, NAME.idx and NAME.dict with plain-text articles.
void write_stardict(const std::string& base, const std::string& title, Articles articles)
{
    // StarDict keeps its index in headword order. The list is taken by value so that sorting it
    // leaves the shared constants as they were; latin comes out with quindle first.
    std::sort(articles.begin(), articles.end());
    std::string idx;
    std::string dict;
    // Appends 32 bits with the high byte first, whatever the byte order of the machine: 300
    // becomes 00 00 01 2C.
    auto put_u32 = [&idx](std::size_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            idx.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
    };
    // An index entry is the headword, a NUL, then the offset and size of its definition. For
    // latin, quindle gets offset 0 and size 12, and zorblat offset 12 and size 14.
    for (const auto& [head, definition] : articles) {
        idx += head;
        idx.push_back('\0');
        put_u32(dict.size());
        put_u32(definition.size());
        dict += definition;
    }
    // Written after the loop because it states the final size of the index, 32 bytes for latin
    // (two entries of 7 + 1 + 8). The type sequence "m" says every article is plain text, so no
    // type byte stands before the definitions.
    write_file(base + ".ifo",
               "StarDict's dict ifo file\nversion=2.4.2\nwordcount=" + std::to_string(articles.size()) +
                   "\nidxfilesize=" + std::to_string(idx.size()) + "\nbookname=" + title +
                   "\nsametypesequence=m\n");
    write_file(base + ".idx", idx);
    write_file(base + ".dict", dict);
}

// The same two pairs both ways round, so a test can change the script of the headwords and nothing
// else. Where no name or side file gives the languages, that script has to decide the direction.
const Articles latin = {{"zorblat", "زوربلات"}, {"quindle", "کوینډل"}};
const Articles arabic = {{"زوربلات", "zorblat"}, {"کوینډل", "quindle"}};

// Tells whether a file is still the one seen before: replacing it changes the inode, and rewriting
// it in place changes the time. An inode of 0 means there was no file.
struct Inode
{
    ino_t inode = 0;
    // Kept in nanoseconds, since two runs of a test easily fall within one second.
    std::int64_t mtime_ns = 0;
    bool operator==(const Inode&) const = default;
};

// Gives the zero value when stat fails. Two missing files would therefore compare equal, so a
// caller checks for a nonzero inode before it compares.
Inode inode_of(const std::string& path)
{
    // The word struct is needed here because the function stat hides the type of the same name.
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0) {
        return {};
    }
    // The seconds are widened to 64 bits before the multiplication so that the product fits: 5 s
    // and 7 ns give 5000000007.
    return {st.st_ino, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

} // namespace

// The fixture database is made once and shared, while each test builds its dictionaries and caches
// in a temporary folder of its own, so the tests do not depend on their order. Most go through
// prepare() and look at what it lists, skips and logs; serviceSearchesThem() runs the service
// binary with its own database instead of the fixture.
class UserDictionariesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name. initTestCase runs before the others, and a slot ending in
    // _data fills the table for the slot without that ending, so the two must be renamed together.
    void initTestCase();
    void direction_data();
    void direction();
    void brokenDictionaryLeftOut_data();
    void brokenDictionaryLeftOut();
    void indexPointingAtAllItsDataAgainAndAgain();
    void cacheReusedRedoneAndDeleted();
    void unreadableCacheLeavesTheRestServing();
    void serviceSearchesThem();
    void namesStayTextInLogAndPages();
    void hostileFilesLeftOut_data();
    void hostileFilesLeftOut();
    void cacheOfAnotherShapeIsNotRead();
    void cacheIsPrivate();
    void editInPlaceWithTimePutBackIsSeen();

private:
    // Path of a file inside fixture_dir_, valid only as long as that folder exists.
    std::string fixture_;
    QTemporaryDir fixture_dir_;
};

// A failure here makes Qt Test run none of the tests, so they can use fixture_ without checking
// it.
void UserDictionariesTest::initTestCase()
{
    QVERIFY(fixture_dir_.isValid());
    const auto written = dorvanik::test::write_fixture_database(fixture_dir_.path().toStdString());
    QVERIFY2(written, written.error_message().c_str());
    fixture_ = *written;
}

// Each row leaves a different clue to the languages: side file, title, file name or the script of
// the headwords. The expected name is checked along with the direction because it has an order of
// its own: name= in the side file, then the title, then the file name.
void UserDictionariesTest::direction_data()
{
    QTest::addColumn<bool>("stardict");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("side"); // NAME.dorvanik; empty: none
    QTest::addColumn<bool>("arabicHeadwords");
    QTest::addColumn<QByteArray>("direction");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("title") << false << QByteArray("mine") << QByteArray("My English-Pashto words")
                           << QByteArray("") << false << QByteArray("EnglishToPashto")
                           << QByteArray("My English-Pashto words");
    // The title says nothing about languages, and the codes are only a part of the file name.
    QTest::newRow("file name, three-letter codes")
        << true << QByteArray("freedict-pus-eng") << QByteArray("Words") << QByteArray("") << true
        << QByteArray("PashtoToEnglish") << QByteArray("Words");
    // German shows that the file name was used, since Arabic-script headwords alone give
    // PashtoToEnglish. With no title, the file name becomes the dictionary's name too.
    QTest::newRow("two-letter codes only as the whole name")
        << false << QByteArray("ps-de") << QByteArray("") << QByteArray("") << true
        << QByteArray("PashtoToGerman") << QByteArray("ps-de");
    // The side file also has a comment line, spaces around one of the equals signs, and a code
    // next to a full language name. It overrules the Latin headwords as well as the title, but
    // without name= the title remains the name.
    QTest::newRow("side file beats the title")
        << true << QByteArray("book") << QByteArray("English-Pashto")
        << QByteArray("# mine\nfrom = ps\nto=German\n") << false << QByteArray("PashtoToGerman")
        << QByteArray("English-Pashto");
    // The last line has no line break and must still be read.
    QTest::newRow("side file names it") << false << QByteArray("book") << QByteArray("")
                                        << QByteArray("name=Family words\nfrom=English\nto=Pashto") << false
                                        << QByteArray("EnglishToPashto") << QByteArray("Family words");
    // direction() picks the .lang suffix because this row's tag starts with ".lang"; renaming the
    // row would make it write a .dorvanik file.
    QTest::newRow(".lang side file") << true << QByteArray("book") << QByteArray("Words")
                                     << QByteArray("from=de\nto=ps") << false << QByteArray("GermanToPashto")
                                     << QByteArray("Words");
    // "to" and "of" in a title are words, not the codes of Tongan and a language.
    QTest::newRow("title words are not codes")
        << false << QByteArray("book") << QByteArray("Words to learn of Pashto") << QByteArray("") << false
        << QByteArray("EnglishToPashto") << QByteArray("Words to learn of Pashto");
    // Neither the title nor the file name mentions a language, so only the script is left to go
    // by, with English taken as the other side.
    QTest::newRow("Arabic-script headwords")
        << true << QByteArray("book") << QByteArray("Words") << QByteArray("") << true
        << QByteArray("PashtoToEnglish") << QByteArray("Words");
    QTest::newRow("Latin headwords") << true << QByteArray("book") << QByteArray("Words") << QByteArray("")
                                     << false << QByteArray("EnglishToPashto") << QByteArray("Words");
}

// Writes one dictionary as the row describes, prepares it, then looks up its first headword
// through the store. That proves the direction is the one the pairs were stored under and not just
// a label.
void UserDictionariesTest::direction()
{
    QFETCH(bool, stardict);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, side);
    QFETCH(bool, arabicHeadwords);
    QFETCH(QByteArray, direction);
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    // The cache goes beside this folder, not into it, so the dictionary is the only thing in here.
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    std::filesystem::create_directories(folder);
    const std::string base = folder + "/" + file.toStdString();
    const Articles& articles = arabicHeadwords ? arabic : latin;
    if (stardict) {
        write_stardict(base, title.toStdString(), articles);
    } else {
        write_dictd(base, title.toStdString(), articles);
    }
    if (!side.isEmpty()) {
        const bool lang = QByteArray(QTest::currentDataTag()).startsWith(".lang");
        write_file(base + (lang ? ".lang" : ".dorvanik"), side.toStdString());
    }
    std::ostringstream log;
    const auto found =
        dorvanik::user_dictionaries::prepare(folder, dir.path().toStdString() + "/cache", fixture_, log);
    // Checked before the count so that a failure shows the logged reason and not just a wrong
    // number.
    QVERIFY2(found.skipped.empty(), log.str().c_str());
    QCOMPARE(found.dictionaries.size(), std::size_t{1});
    QCOMPARE(QByteArray::fromStdString(found.dictionaries[0].direction), direction);
    QCOMPARE(QByteArray::fromStdString(found.dictionaries[0].name), name);
    // Its pairs are found that way round, under its own source.
    std::vector<std::pair<std::string, std::string>> failures;
    // A cache that cannot be used is listed in failures while the store itself still opens, so
    // both have to be checked.
    const auto opened = dorvanik::Store::open(fixture_, {found.dictionaries[0].cache}, failures);
    QVERIFY2(opened && failures.empty(), opened.error_message().c_str());
    const auto& store = *opened;
    dorvanik::Direction d;
    QVERIFY(store->parse_direction(direction.toStdString(), d));
    // The headword goes through normalise_key first, since lookup works on keys. The limit of 5 is
    // above the one entry expected, so an unwanted second one would show.
    const auto entries = store->lookup(d, dorvanik::normalise_key(articles[0].first), 5);
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].translations.front().text, articles[0].second);
    // A translation carries only the id of its source; the name given to the dictionary is found
    // in that source's package field.
    QCOMPARE(QByteArray::fromStdString(store->source(entries[0].translations.front().source_id)->package),
             name);
}

// The first column selects a branch in brokenDictionaryLeftOut(); the second needs to be only a
// part of the reason reported.
void UserDictionariesTest::brokenDictionaryLeftOut_data()
{
    QTest::addColumn<QByteArray>("broken"); // which file of bad.* is spoilt, and how
    QTest::addColumn<QByteArray>("reason");
    QTest::newRow("not a StarDict .ifo") << QByteArray("ifo") << QByteArray("not a StarDict .ifo file");
    QTest::newRow("StarDict without its .dict") << QByteArray("no dict") << QByteArray("cannot read");
    QTest::newRow("dictd offsets outside the data")
        << QByteArray("dictd offsets") << QByteArray("no usable articles");
    QTest::newRow("side file: unknown language")
        << QByteArray("side language") << QByteArray("unknown language \"Klingonese\"");
    QTest::newRow("side file: no Pashto side")
        << QByteArray("side no Pashto") << QByteArray("must be Pashto");
    QTest::newRow("side file: unknown setting")
        << QByteArray("side setting") << QByteArray("line 2: expected from=, to= or name=");
    QTest::newRow("gzip .dict that is not gzip")
        << QByteArray("bad gzip") << QByteArray("corrupt or too large");
}

// Puts one good dictionary beside one spoilt one. The good one must still come through, and the
// spoilt one must appear once, with the same reason in the result and in the log.
void UserDictionariesTest::brokenDictionaryLeftOut()
{
    QFETCH(QByteArray, broken);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The languages are in the file name, so this one needs no title or side file.
    write_dictd(folder + "/good-eng-pus", "", latin);
    const std::string bad = folder + "/bad";
    if (broken == "dictd offsets") {
        // The offset A is 0 and the length BAAA is 64 * 64 * 64 = 262144, far past the five bytes
        // of the data file.
        write_file(bad + ".index", "zorblat\tA\tBAAA\n");
        write_file(bad + ".dict", "short");
    } else if (broken.startsWith("side")) {
        write_dictd(bad, "", latin);
        write_file(bad + ".dorvanik", broken == "side language"    ? "from=Klingonese\nto=ps\n"
                                      : broken == "side no Pashto" ? "from=en\nto=de\n"
                                                                   : "from=en\nlanguage=ps\n");
    } else {
        write_stardict(bad, "Bad", latin);
        // Only the .ifo is overwritten; the index and data beside it stay valid, so the header
        // alone must cause the refusal.
        if (broken == "ifo") {
            write_file(bad + ".ifo", "Not quite a dict ifo file\nbookname=Bad\n");
        } else if (broken == "no dict") {
            std::filesystem::remove(bad + ".dict");
        } else {
            std::filesystem::remove(bad + ".dict");
            // Starts like a gzip file, then turns to rubbish. The length is given because the
            // fourth byte is NUL, which would otherwise end the string after three bytes; 12
            // includes the literal's own terminator. The plain .dict is gone, so this is the only
            // data file left.
            write_file(bad + ".dict.dz", std::string("\x1f\x8b\x08\x00garbage", 12));
        }
    }
    std::ostringstream log;
    const auto found = dorvanik::user_dictionaries::prepare(folder, folder + "/cache", fixture_, log);
    QCOMPARE(found.dictionaries.size(), std::size_t{1});
    QCOMPARE(found.skipped.size(), std::size_t{1});
    const std::string& why = found.skipped[0].second;
    QVERIFY2(why.find(reason.toStdString()) != std::string::npos, why.c_str());
    // A dictionary is reported by its index file when it is in dictd format and by its .ifo when
    // it is StarDict. The side-file cases are written as dictd, so they belong with the first
    // kind.
    const std::string file = broken.contains("dictd") || broken.startsWith("side") ? "bad.index" : "bad.ifo";
    QVERIFY2(log.str().find(file + " skipped: " + why) != std::string::npos, log.str().c_str());
}

// 200,000 headwords, each pointing at the whole of a 1 MiB .dict: read in full, 200 GB of text.
// Reading stops once it has read several times the data, and says so; the articles before count.
void UserDictionariesTest::indexPointingAtAllItsDataAgainAndAgain()
{
    const std::string dict(std::size_t{1} << 20, 'a');
    std::string idx;
    for (int i = 0; i < 200000; ++i) {
        idx += "w" + std::to_string(i);
        // Nine bytes: the NUL that ends the headword, offset 0 in four bytes, and size 00 10 00
        // 00, which is 1048576, the whole of dict. The length is given because the literal starts
        // with a NUL.
        idx += std::string("\0\0\0\0\0\0\x10\0\0", 9);
    }
    // Parsed straight from memory first, where cut_short and the articles can be looked at without
    // the import.
    const auto read = dorvanik::dictionary::parse_stardict(
        "StarDict's dict ifo file\nbookname=Hostile\nsametypesequence=m\n", idx, dict);
    QVERIFY2(read, read.error_message().c_str());
    const auto& book = *read;
    // Stopping early counts as success with a flag set, not as an error, so the articles read so
    // far are kept.
    QVERIFY(book.cut_short);
    QVERIFY(!book.articles.empty());
    // A loose upper bound: 200 articles would already mean 200 MiB read from 1 MiB of data.
    QVERIFY2(book.articles.size() < 200, qPrintable(QString::number(book.articles.size())));
    // A long definition is cut at max_definition bytes and then gets an ellipsis, which takes
    // three bytes in UTF-8. The data is all ASCII, so the cut never has to move to spare a
    // character and the size is exact.
    QCOMPARE(book.articles[0].definition.size(),
             dorvanik::dictionary::max_definition + std::string("…").size());

    // Imported as far as it was read, and the log says it was cut short.
    QTemporaryDir dir;
    // The title names no language; the end of the file name gives the direction.
    const std::string base = dir.path().toStdString() + "/hostile-eng-pus";
    write_file(base + ".ifo",
               "StarDict's dict ifo file\nversion=2.4.2\nbookname=Hostile\nsametypesequence=m\n");
    write_file(base + ".idx", idx);
    write_file(base + ".dict", dict);
    std::ostringstream log;
    const auto found = dorvanik::user_dictionaries::prepare(
        dir.path().toStdString(), dir.path().toStdString() + "/cache", fixture_, log);
    QCOMPARE(found.dictionaries.size(), std::size_t{1});
    QVERIFY2(log.str().find("only the first") != std::string::npos, log.str().c_str());
}

void UserDictionariesTest::cacheReusedRedoneAndDeleted()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    const std::string cache = dir.path().toStdString() + "/cache";
    std::filesystem::create_directories(folder);
    write_dictd(folder + "/eng-pus", "", latin);
    write_stardict(folder + "/pus-eng", "", arabic);
    // Each call gets a fresh log, and the folder and cache stay the same, so the runs differ only
    // in what the test changes on disk between them.
    auto prepare = [&] {
        std::ostringstream log;
        return dorvanik::user_dictionaries::prepare(folder, cache, fixture_, log);
    };
    const auto first = prepare();
    QCOMPARE(first.dictionaries.size(), std::size_t{2});
    // The positions matter from here on: 0 is the dictd dictionary eng-pus and 1 the StarDict one
    // pus-eng.
    QVERIFY(first.dictionaries[0].imported && first.dictionaries[1].imported);
    const Inode dictd_cache = inode_of(first.dictionaries[0].cache);
    const Inode stardict_cache = inode_of(first.dictionaries[1].cache);
    // A missing cache would give zeros, and the comparison after the second run could then pass
    // with no file at all.
    QVERIFY(dictd_cache.inode != 0 && stardict_cache.inode != 0);

    // Unchanged: taken from the cache, which is not written again.
    const auto second = prepare();
    QCOMPARE(second.dictionaries.size(), std::size_t{2});
    QVERIFY(!second.dictionaries[0].imported && !second.dictionaries[1].imported);
    // Same inode and same time, so the file was neither replaced nor written to.
    QVERIFY(inode_of(second.dictionaries[0].cache) == dictd_cache);

    // The dictd file changes (same size, so only its time and inode tell): imported again; the
    // other one is still taken from its cache.
    write_dictd(folder + "/eng-pus.new", "", {{"zorblat", "زوربلاټ"}, {"quindle", "کوینډل"}});
    // The new files are moved over the old ones, which gives the dictionary new inodes. The
    // changed last letter takes two bytes in both spellings, so the sizes stay equal. The .new
    // files are gone before prepare() runs again and are never seen as a dictionary.
    std::filesystem::rename(folder + "/eng-pus.new.index", folder + "/eng-pus.index");
    std::filesystem::rename(folder + "/eng-pus.new.dict", folder + "/eng-pus.dict");
    const auto third = prepare();
    QCOMPARE(third.dictionaries.size(), std::size_t{2});
    QVERIFY(third.dictionaries[0].imported);
    QVERIFY(!third.dictionaries[1].imported);
    std::vector<std::pair<std::string, std::string>> failures;
    // Only the cache just made again is opened, so the word cannot come from the other dictionary.
    auto opened = dorvanik::Store::open(fixture_, {third.dictionaries[0].cache}, failures);
    QVERIFY(opened);
    auto store = std::move(*opened);
    dorvanik::Direction to_pashto;
    QVERIFY(store->parse_direction("EnglishToPashto", to_pashto));
    // The new spelling shows that the text itself was imported again, not merely reported so. at()
    // throws on an empty list instead of reading past its end.
    QCOMPARE(store->lookup(to_pashto, "zorblat", 5).at(0).translations.at(0).text, std::string("زوربلاټ"));

    // Removed: its cache goes, the other stays.
    for (const char* suffix : {".ifo", ".idx", ".dict"}) {
        std::filesystem::remove(folder + "/pus-eng" + suffix);
    }
    const auto fourth = prepare();
    QCOMPARE(fourth.dictionaries.size(), std::size_t{1});
    // These paths come from the first run. The second check still holds after the new import in
    // the third, so a cache made again takes the place of the old one under the same name.
    QVERIFY(!std::filesystem::exists(first.dictionaries[1].cache));
    QVERIFY(std::filesystem::exists(first.dictionaries[0].cache));
    // No temporary file is left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(cache)) {
        ++files;
    }
    // Counts everything in the cache folder, so anything besides the one cache still in use fails
    // the test.
    QCOMPARE(files, std::size_t{1});
}

void UserDictionariesTest::unreadableCacheLeavesTheRestServing()
{
    QTemporaryDir dir;
    const std::string garbage = dir.path().toStdString() + "/garbage.sqlite";
    // These bytes lack the header of an SQLite database, so SQLite refuses the file as soon as it
    // reads it.
    write_file(garbage, std::string(8192, 'x'));
    std::vector<std::pair<std::string, std::string>> failures;
    const auto opened = dorvanik::Store::open(fixture_, {garbage}, failures);
    QVERIFY2(opened, opened.error_message().c_str());
    const auto& store = *opened;
    // The store opens all the same and reports the bad cache by its path.
    QCOMPARE(failures.size(), std::size_t{1});
    QCOMPARE(failures[0].first, garbage);
    dorvanik::Direction to_pashto;
    QVERIFY(store->parse_direction("EnglishToPashto", to_pashto));
    // A word from the fixture database itself, found although the extra file failed.
    QCOMPARE(store->lookup(to_pashto, "house", 5).size(), std::size_t{1});
}

namespace {

// Starts the real service on a free port with the real database; returns once it listens (or
// ends), with what it wrote to stderr until then.
bool start_service(QProcess& process, int port, const QString& folder, const QString& cache, QString& log)
{
    // Starts from the current environment so the program runs as usual, but moves the cache into
    // the test's folder, away from the real one of whoever runs the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels); // the service writes only to stderr
    // Runs in the child just before the program is started, and the setting outlives that step. If
    // the test process dies, the kernel sends the service SIGTERM, so none is left running.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process.start(QStringLiteral(DORVANIK_SERVICE_BINARY),
                  {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port),
                   QStringLiteral("--db"), QStringLiteral(DORVANIK_SERVICE_DATABASE),
                   QStringLiteral("--dictionaries"), folder});
    log.clear();
    // One limit of 60 seconds for the whole start; each wait gets only what is left of it.
    const QDeadlineTimer deadline(60000);
    // The text is collected over several reads because "listening on" may arrive in pieces. The
    // loop also ends when the process exits, so a failed start does not use up the minute.
    while (!log.contains(QStringLiteral("listening on")) && process.state() != QProcess::NotRunning &&
           !deadline.hasExpired()) {
        process.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
        log += QString::fromUtf8(process.readAll());
    }
    // False both for a service that ended and for one that took too long; the caller prints log to
    // show which.
    return log.contains(QStringLiteral("listening on"));
}

// Waits up to 10 seconds for the end, because the next start uses the same port and the same
// cache.
void stop_service(QProcess& process)
{
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    process.waitForFinished(10000);
}

// Returns the body alone; the tests judge a page by its text, not by its status.
QString page(int port, const std::string& target)
{
    return QString::fromStdString(dorvanik::test::get(port, target).body);
}

// The word goes into the address as it is, so a caller must percent-encode anything that is not
// plain ASCII.
QString search(int port, const std::string& word, const std::string& lang)
{
    return page(port, "/dorvanik/searchDesktop.php?word=" + word + "&lang=" + lang + "&code=2016");
}

} // namespace

// Runs the service three times on the same folder and cache: first importing, then reading its
// caches, then with one dictionary removed. Each time the pages are checked for what a user would
// see.
void UserDictionariesTest::serviceSearchesThem()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/dictionaries");
    const QString cache = dir.path() + QStringLiteral("/cache");
    const std::string f = folder.toStdString();
    std::filesystem::create_directories(f + "/stardict-pus-eng");
    // The first definition contains markup characters, to see them escaped. The second headword,
    // water, is also in the core vocabulary, to see how the two answers are ordered.
    write_dictd(f + "/eng-pus", "My English-Pashto words",
                {{"zorblat", "زوربلات <b>loud</b> & clear"}, {"water", "د ویالې اوبه"}});
    // In a folder of its own, as a StarDict archive unpacks.
    write_stardict(f + "/stardict-pus-eng/pe", "Pashto-English test", {{"کورګی", "little house"}});
    // Has no index or data file beside it, so it must be left out while the other two are served.
    write_file(f + "/broken.ifo", "not a dictionary\n");

    QProcess service;
    // Chosen once and used for all three starts.
    const int port = dorvanik::test::free_port();
    QString log;
    QVERIFY2(start_service(service, port, folder, cache, log), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("broken.ifo skipped:")), qPrintable(log));
    // The service has written this by the time it listens, so the import is finished before the
    // first request.
    QVERIFY2(log.count(QStringLiteral(") imported:")) == 2, qPrintable(log));

    // Its own word, its definition as plain text, under its own name.
    QString html = search(port, "zorblat", "EnglishToPashto");
    QVERIFY2(html.contains(QStringLiteral("data-result=\"hit\"")), qPrintable(html));
    QVERIFY2(html.contains(QStringLiteral(">زوربلات &lt;b&gt;loud&lt;/b&gt; &amp; clear</p>")),
             qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<p class=\"source\">My English-Pashto words · user dictionary, "
                                         "English to Pashto</p>")));
    // A word the core vocabulary has: its translation first, the user's after it, named.
    html = search(port, "water", "EnglishToPashto");
    // The leading ">" matters: without it the search would also match the end of the user's longer
    // definition.
    const auto core = html.indexOf(QStringLiteral(">اوبه</p>"));
    const auto user = html.indexOf(QStringLiteral(">د ویالې اوبه</p>"));
    // A missing text gives -1. The first comparison rules that out for the core translation, and
    // the second then does for the user's.
    QVERIFY2(core > 0 && user > core, qPrintable(html));
    // The search starts at the user's translation, so the note that names the dictionary must come
    // after it.
    QVERIFY(html.indexOf(QStringLiteral(
                             "<p class=\"origin\" lang=\"en\" dir=\"ltr\">from My English-Pashto words</p>"),
                         user) > user);
    // From Pashto, by its headword (in a subfolder).
    html = search(port, "%DA%A9%D9%88%D8%B1%DA%AB%DB%8C", "PashtoToEnglish");
    QVERIFY2(html.contains(QStringLiteral(">little house</p>")), qPrintable(html));

    // The notices name only the dictionaries in use; the broken one is listed on the help page.
    const QString notices = page(port, "/alerts/index.php?version=1&software=PC");
    QVERIFY2(
        notices.contains(QStringLiteral("Your dictionaries: My English-Pashto words (supplied by the user), "
                                        "Pashto-English test (supplied by the user)")),
        qPrintable(notices));
    // The help page tells the user where the folder is, which way each dictionary translates and
    // why one was left out.
    const QString help = page(port, "/j/help.php?product=PCSoftware&version=2016");
    QVERIFY(help.contains(QStringLiteral("<code class=\"dictionaries-folder\">") + folder +
                          QStringLiteral("</code>")));
    QVERIFY(help.contains(QStringLiteral("<b>Pashto-English test</b>, Pashto → English")));
    QVERIFY2(help.contains(QStringLiteral("<li><code>") + folder +
                           QStringLiteral("/broken.ifo</code>: cannot read")),
             qPrintable(help));
    // The port must be free again before the service is started once more.
    stop_service(service);

    // Started again: both from their caches. The StarDict one removed: its word is gone.
    QVERIFY2(start_service(service, port, folder, cache, log), qPrintable(log));
    // start_service() empties the log first, so these two lines belong to this start alone.
    QVERIFY2(log.count(QStringLiteral("taken from its cache")) == 2, qPrintable(log));
    stop_service(service);
    std::filesystem::remove_all(f + "/stardict-pus-eng");
    QVERIFY2(start_service(service, port, folder, cache, log), qPrintable(log));
    html = search(port, "%DA%A9%D9%88%D8%B1%DA%AB%DB%8C", "PashtoToEnglish");
    // The cache of the removed dictionary was on disk until this start and must not be served in
    // its place.
    QVERIFY2(!html.contains(QStringLiteral("little house")), qPrintable(html));
    QVERIFY(!page(port, "/alerts/index.php?version=1&software=PC")
                 .contains(QStringLiteral("Pashto-English test")));
    // Removing one dictionary leaves the other searchable.
    QVERIFY(search(port, "zorblat", "EnglishToPashto").contains(QStringLiteral("data-result=\"hit\"")));
    stop_service(service);
}

// A file name and a side file's name= are the user's text: a line break in one cannot forge a line
// of the log (the client waits for "listening on"), nor the name the link word of the client.
void UserDictionariesTest::namesStayTextInLogAndPages()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    std::filesystem::create_directories(folder);
    // The name holds a line break, then text that looks like the service's own message, then the
    // terminal sequence that clears the screen. It stops at "http:" because a file name cannot
    // contain a slash.
    const std::string base = folder + "/eng-pus\ndorvanik-service: listening on http:\x1b[2J";
    write_dictd(base, "English-Pashto", latin);
    write_file(base + ".dorvanik", "from=en\nto=ps\nname=addToList-evil <b>\n");
    // The same trick on a dictionary that gets skipped, so the message for that case is covered
    // too.
    write_file(folder + "/broken\ndorvanik-service: listening on http:.ifo", "not a dictionary\n");
    std::ostringstream log;
    const auto found =
        dorvanik::user_dictionaries::prepare(folder, dir.path().toStdString() + "/cache", fixture_, log);
    QCOMPARE(found.dictionaries.size(), std::size_t{1});
    QCOMPARE(found.skipped.size(), std::size_t{1});
    std::istringstream lines(log.str());
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        // Every line must start as a message about a dictionary does; the forged one would start
        // "dorvanik-service: listening".
        QVERIFY2(line.rfind("dorvanik-service: dictionary ", 0) == 0, log.str().c_str());
        QVERIFY2(line.find('\x1b') == std::string::npos, log.str().c_str());
    }
    // One line for each of the two dictionaries. A line break let through would make it at least
    // three.
    QCOMPARE(count, 2);
    // The break is shown as the four characters \x0a, so the name can still be recognised in the
    // log.
    QVERIFY2(log.str().find("eng-pus\\x0adorvanik-service") != std::string::npos, log.str().c_str());

    std::vector<std::pair<std::string, std::string>> failures;
    const auto opened = dorvanik::Store::open(fixture_, {found.dictionaries[0].cache}, failures);
    QVERIFY2(opened && failures.empty(), opened.error_message().c_str());
    const auto& store = *opened;
    // Asked directly, without a network. The request carries the same host as the service was
    // given.
    const dorvanik::Service service(*store, "127.0.0.1:8428");
    const std::string notices =
        service.handle(dorvanik::Request{"GET", "/alerts/index.php?version=1&software=PC", "127.0.0.1:8428"})
            .body;
    // The name= from the side file appears with its markup escaped, while the word addToList is
    // taken out of it and the rest is kept.
    QVERIFY2(notices.find("evil &lt;b&gt;") != std::string::npos, notices.c_str());
    QVERIFY2(notices.find("addToList") == std::string::npos, notices.c_str());
}

// A file of a dictionary replaced by something that is not a file of the folder: left out with its
// reason, without blocking, without reading it, and the other dictionaries served.
void UserDictionariesTest::hostileFilesLeftOut_data()
{
    QTest::addColumn<QByteArray>("which");  // the file of bad.* replaced
    QTest::addColumn<QByteArray>("target"); // what it becomes: a link to this, or "fifo"
    QTest::addColumn<QByteArray>("reason"); // empty: it is imported
    // Size 0 by stat, endless to read.
    QTest::newRow(".dict linked to /proc/self/pagemap")
        << QByteArray(".dict") << QByteArray("/proc/self/pagemap")
        << QByteArray("leads out of the dictionaries folder");
    // Any file the user can read (/etc/shadow for root) stays out of what the service serves.
    QTest::newRow(".dict linked to a file outside")
        << QByteArray(".dict") << QByteArray("outside") << QByteArray("leads out of the dictionaries folder");
    // This too lies outside the folder, yet the reason names its type. /proc/self/pagemap counts
    // as a regular file, so for that one the reason is where it leads.
    QTest::newRow(".dict linked to /dev/zero")
        << QByteArray(".dict") << QByteArray("/dev/zero") << QByteArray("not a regular file");
    // Opening a FIFO for reading waits until someone opens it for writing, so a careless open
    // would hang the test here.
    QTest::newRow(".dict a FIFO") << QByteArray(".dict") << QByteArray("fifo")
                                  << QByteArray("not a regular file");
    QTest::newRow("side file linked to /proc/self/pagemap")
        << QByteArray(".dorvanik") << QByteArray("/proc/self/pagemap")
        << QByteArray("leads out of the dictionaries folder");
    // A link as such is allowed as long as its target stays inside the folder.
    QTest::newRow(".dict linked inside the folder")
        << QByteArray(".dict") << QByteArray("inside") << QByteArray();
}

// Starts from two valid dictionaries and replaces one file of the second, so anything left out is
// left out because of that file.
void UserDictionariesTest::hostileFilesLeftOut()
{
    QFETCH(QByteArray, which);
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, reason);
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    const std::string folder = root + "/dictionaries";
    // The subfolder holds the target for the "inside" row. The file is called data there, which is
    // not a name a dictionary would have.
    std::filesystem::create_directories(folder + "/store");
    write_dictd(folder + "/good-eng-pus", "", latin);
    const std::string bad = folder + "/bad-eng-pus";
    write_dictd(bad, "", {{"secret", "پټ"}});
    const std::string replaced = bad + which.toStdString();
    std::string moved;
    if (target == "outside" || target == "inside") {
        // The file is moved, not made anew, so its content still fits the index; only its place
        // differs between "outside" and "inside".
        moved = (target == "outside" ? root + "/private" : folder + "/store/data");
        std::filesystem::rename(replaced, moved);
    } else {
        // Does nothing for the side-file row, since write_dictd() makes no .dorvanik file;
        // remove() accepts a missing one.
        std::filesystem::remove(replaced);
    }
    if (target == "fifo") {
        QCOMPARE(::mkfifo(replaced.c_str(), 0600), 0);
    } else {
        // moved is filled only for "outside" and "inside"; in the other rows the link leads to the
        // path in the table.
        std::filesystem::create_symlink(moved.empty() ? target.toStdString() : moved, replaced);
    }
    std::ostringstream log;
    const auto found = dorvanik::user_dictionaries::prepare(folder, root + "/cache", fixture_, log);
    // The "inside" row: the linked dictionary is imported along with the good one, and the checks
    // for a refusal do not apply.
    if (reason.isEmpty()) {
        QVERIFY2(found.skipped.empty(), log.str().c_str());
        QCOMPARE(found.dictionaries.size(), std::size_t{2});
        return;
    }
    QCOMPARE(found.dictionaries.size(), std::size_t{1});
    QCOMPARE(found.skipped.size(), std::size_t{1});
    QVERIFY2(found.skipped[0].second.find(reason.toStdString()) != std::string::npos, log.str().c_str());
}

// A cache is the service's own file, but one of another shape (here its meta a recursive view,
// which never ends) is not read: the dictionary is imported again.
void UserDictionariesTest::cacheOfAnotherShapeIsNotRead()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    std::filesystem::create_directories(folder);
    write_dictd(folder + "/eng-pus", "", latin);
    std::ostringstream log;
    const auto first =
        dorvanik::user_dictionaries::prepare(folder, dir.path().toStdString() + "/cache", fixture_, log);
    QCOMPARE(first.dictionaries.size(), std::size_t{1});
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(first.dictionaries[0].cache.c_str(), &db), SQLITE_OK);
    // The view has the name and columns of the table it replaces, so a plain query on it would
    // still run. Its recursion repeats the row 'a', 'b' without end, so code that read all of it
    // would never return.
    const char* sql = "DROP TABLE meta; CREATE VIEW meta(key, value) AS WITH RECURSIVE r(k, v) AS "
                      "(SELECT 'a', 'b' UNION ALL SELECT k, v FROM r) SELECT k, v FROM r;";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the next prepare(), so that no open connection stands in its way.
    sqlite3_close(db);
    const auto second =
        dorvanik::user_dictionaries::prepare(folder, dir.path().toStdString() + "/cache", fixture_, log);
    QCOMPARE(second.dictionaries.size(), std::size_t{1});
    // The dictionary files were not touched, so only the altered cache can be the cause of a new
    // import.
    QVERIFY(second.dictionaries[0].imported);
}

// The imported text is for its owner alone: the cache folder 0700 and its files 0600 whatever the
// umask, and a folder or file others may write (or of another user) is not trusted.
void UserDictionariesTest::cacheIsPrivate()
{
    // This umask alone would give folders 0755 and files 0644, so the modes checked below can only
    // come from the service setting them itself. The call returns the old value for the guard to
    // put back.
    const mode_t umask = ::umask(022);
    // A failed check returns from the function early, and the umask belongs to the whole process,
    // so it has to be restored on that way out too.
    const auto restore = qScopeGuard([umask] { ::umask(umask); });
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    // Several levels deep and not there yet, so the folders in between have to be created as well.
    const std::string cache = dir.path().toStdString() + "/cache/dorvanik/dictionaries";
    std::filesystem::create_directories(folder);
    write_dictd(folder + "/eng-pus", "", latin);
    std::ostringstream log;
    auto prepare = [&] {
        return dorvanik::user_dictionaries::prepare(folder, cache, fixture_, log);
    };
    const auto first = prepare();
    QCOMPARE(first.dictionaries.size(), std::size_t{1});
    struct stat st
    {
    };
    QCOMPARE(::stat(cache.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t{0700});
    // The folder above must be private too, not only the last one.
    QCOMPARE(::stat((dir.path().toStdString() + "/cache/dorvanik").c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t{0700});
    QCOMPARE(::stat(first.dictionaries[0].cache.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t{0600});

    // A cache file others may write: imported again, private again.
    QCOMPARE(::chmod(first.dictionaries[0].cache.c_str(), 0666), 0);
    const auto second = prepare();
    QCOMPARE(second.dictionaries.size(), std::size_t{1});
    // The dictionary is unchanged, so the import comes from the mode of the cache file alone.
    QVERIFY(second.dictionaries[0].imported);
    QCOMPARE(::stat(first.dictionaries[0].cache.c_str(), &st), 0);
    QCOMPARE(st.st_mode & 0777, mode_t{0600});

    // A folder others may write: not used at all, and said so.
    QCOMPARE(::chmod(cache.c_str(), 0777), 0);
    const auto third = prepare();
    // The dictionary is not served at all, even though its own files are fine. The one skipped
    // entry stands for the cache folder.
    QVERIFY(third.dictionaries.empty());
    QCOMPARE(third.skipped.size(), std::size_t{1});
    QVERIFY2(third.skipped[0].second.find("others may write") != std::string::npos,
             third.skipped[0].second.c_str());
    // Put back so that the owner is the only thing wrong in the next step.
    QCOMPARE(::chmod(cache.c_str(), 0700), 0);

    // Only root may give a folder to another user, so this part is passed over in an ordinary run.
    if (::geteuid() == 0) {
        QCOMPARE(::chown(cache.c_str(), 65534, 65534), 0);
        const auto fourth = prepare();
        QVERIFY(fourth.dictionaries.empty());
        QVERIFY(fourth.skipped.at(0).second.find("belongs to another user") != std::string::npos);
    }
}

// Written in place with the same size and its modification time put back: its change time tells.
void UserDictionariesTest::editInPlaceWithTimePutBackIsSeen()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/dictionaries";
    std::filesystem::create_directories(folder);
    write_dictd(folder + "/eng-pus", "", {{"zorblat", "زوربلات"}});
    std::ostringstream log;
    auto prepare = [&] {
        return dorvanik::user_dictionaries::prepare(folder, dir.path().toStdString() + "/cache", fixture_,
                                                    log);
    };
    const auto first = prepare();
    QCOMPARE(first.dictionaries.size(), std::size_t{1});
    const std::string dict = folder + "/eng-pus.dict";
    struct stat before
    {
    };
    // Keeps both times as they were before the edit, to be put back after it.
    QCOMPARE(::stat(dict.c_str(), &before), 0);
    {
        // Opened for reading and writing so the file is not emptied. The block closes the stream,
        // and so writes out its buffer, before the times are set; a later write would change them
        // again.
        std::fstream file(dict, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0);
        // The file begins with the line "zorblat", so these six bytes equal the ones already
        // there. Size, inode, modification time and even the content end up the same, and only the
        // change time is left to tell.
        file << "zorbla";
    }
    // utimensat takes the access time first and the modification time second. The change time
    // cannot be set this way; the call itself moves it on.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, dict.c_str(), times, 0), 0);
    const auto second = prepare();
    QCOMPARE(second.dictionaries.size(), std::size_t{1});
    // Imported again because of the change time, though nothing else about the file differs.
    QVERIFY(second.dictionaries[0].imported);
}

// Gives the tests an application object without a display, so they also run on a machine that has
// no screen.
QTEST_GUILESS_MAIN(UserDictionariesTest)
#include "tst_user_dictionaries.moc"
