#include "user_dictionaries.h"

#include "../core/lang_name.h"
#include "../core/normalize.h"
#include "../core/schema.h"
#include "../core/sqlite_util.h"
#include "../core/text.h"
#include "dictionary.h"
#include "files.h"
#include "temporary_file.h"
#include "writer.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

namespace dorvanik::user_dictionaries {

namespace fs = std::filesystem;

namespace {

// Raised when the way a dictionary is imported changes, so that every cache is made again.
constexpr int import_version = 1;
// Written by import and compared by prepare: a database without this key reads as an empty stamp,
// which differs from what stamp_of gives, so it is imported again.
constexpr const char* stamp_key = "user_dictionary_stamp";

// A relative value in the variable is ignored, as if it were unset, and HOME is tried next. An
// empty result means there is no place, which prepare takes as no dictionaries.
std::string xdg_folder(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return (fs::path(value) / "dorvanik" / "dictionaries").string();
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return (fs::path(home) / fallback / "dorvanik" / "dictionaries").string();
    }
    return {};
}

// Gives 16 lower-case hex digits, padded with zeros, the same on every run, so a cache is found
// again under its name at the next start.
std::string hex_hash(std::string_view s)
{
    std::uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const char c : s) {
        // Without the cast a byte above 0x7F could be a negative char, and its sign extension
        // would change the upper bits of the hash as well.
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    // 16 digits and the terminating zero.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// Carriage returns count as blanks here, so a side file with Windows line ends reads like any
// other. Text of nothing but blanks gives an empty string.
std::string trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

// Languages puts both its map keys and the words it looks up through this, so that the two sides
// compare equal.
std::string lower(std::string_view s)
{
    return ascii_lower(s);
}

// A dictionary's files: the one it is named by first, then the others that exist.
struct Files
{
    // True for .ifo, false for .index; it chooses the suffixes here and the reader in import.
    bool stardict = false;
    std::string base; // path without the suffix
    std::string side; // its side file, when there is one
    // Goes into the stamp in this order, so the order must stay the same from one start to the
    // next.
    std::vector<std::string> present;
};

// Expects a path ending in .ifo or .index, which dictionary_files has checked. For
// "/d/en-ps.index" the six characters of the suffix come off and base is "/d/en-ps".
Files files_of(const std::string& file)
{
    Files f;
    f.stardict = file.size() > 4 && file.compare(file.size() - 4, 4, ".ifo") == 0;
    f.base = file.substr(0, file.size() - (f.stardict ? 4 : 6));
    const std::vector<std::string> suffixes =
        f.stardict ? std::vector<std::string>{".ifo", ".idx", ".idx.gz", ".dict", ".dict.dz"}
                   : std::vector<std::string>{".index", ".dict", ".dict.dz"};
    std::error_code ec;
    // Where a plain and a packed file both exist, both are listed, so a change to either one makes
    // the cache again.
    for (const auto& suffix : suffixes) {
        if (fs::is_regular_file(f.base + suffix, ec)) {
            f.present.push_back(f.base + suffix);
        }
    }
    // A .dorvanik file wins over a .lang file, and the loser is not even listed: editing it leaves
    // the stamp as it was.
    for (const char* suffix : {".dorvanik", ".lang"}) {
        if (fs::is_regular_file(f.base + suffix, ec)) {
            f.side = f.base + suffix;
            f.present.push_back(f.side);
            break;
        }
    }
    return f;
}

// What makes a cache still good: the import and key rules, and each file's name, size, change
// time and inode. The change time, not the modification time, which anyone who writes the file
// can put back.
std::string stamp_of(const Files& f)
{
    std::string stamp = "import " + std::to_string(import_version) + ", keys " +
                        std::to_string(key_rules_version) + ", format " +
                        std::to_string(schema::format_version);
    for (const auto& path : f.present) {
        struct stat st
        {
        };
        if (::stat(path.c_str(), &st) != 0) {
            continue;
        }
        stamp += "; " + fs::path(path).filename().string() + " " + std::to_string(st.st_size) + " " +
                 std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec) + " " +
                 std::to_string(st.st_ino);
    }
    return stamp;
}

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Database open_read_only(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails, so it is owned before rc is
    // looked at; the reset below then closes it.
    Database db(raw, sqlite3_close);
    if (rc != SQLITE_OK) {
        db.reset();
    }
    return db;
}

// The entries of the schema a cache made by this version has: its tables and indexes, by type,
// name and text.
const std::set<std::tuple<std::string, std::string, std::string>>& expected_schema()
{
    static const auto expected = [] {
        std::set<std::tuple<std::string, std::string, std::string>> entries;
        sqlite3* raw = nullptr;
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const Database db(raw, sqlite3_close);
        sqlite3_exec(db.get(), schema::create_sql, nullptr, nullptr, nullptr);
        sqlite3_exec(db.get(), schema::index_sql, nullptr, nullptr, nullptr);
        sqlite3_exec(db.get(), "ANALYZE", nullptr, nullptr, nullptr);
        // Should this fail, no cache has the expected schema and each is made again.
        (void)sql::each_row(db.get(), "SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* row) {
            entries.emplace(sql::column_text(row, 0), sql::column_text(row, 1), sql::column_text(row, 2));
        });
        return entries;
    }();
    return expected;
}

// Whether a cache holds only the plain tables and indexes of the expected schema: one that is
// made otherwise (a view, a trigger, a table of another shape) is not read, since a recursive view
// in place of a table would never end.
bool has_expected_schema(sqlite3* db)
{
    bool expected = true;
    const auto read = sql::each_row(db, "SELECT type, name, sql FROM sqlite_schema", [&](sqlite3_stmt* row) {
        expected = expected && expected_schema().count({sql::column_text(row, 0), sql::column_text(row, 1),
                                                        sql::column_text(row, 2)}) > 0;
    });
    return read && expected;
}

// Whether a cache file may be taken as it is: a regular file (not a link) of this user, writable by
// nobody else.
bool is_own_private_file(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The meta values of a cache, or none when it cannot be read or is not one this version makes.
std::map<std::string, std::string> meta_of(const std::string& path)
{
    std::map<std::string, std::string> meta;
    if (!is_own_private_file(path)) {
        return meta;
    }
    const Database db = open_read_only(path);
    if (!db || !has_expected_schema(db.get())) {
        return meta;
    }
    // What can be read of it is taken; a cache without a matching stamp is made again.
    (void)sql::each_row(db.get(), "SELECT key, value FROM meta", [&](sqlite3_stmt* row) {
        meta[sql::column_text(row, 0)] = sql::column_text(row, 1);
    });
    return meta;
}

// The languages of the main database, by lower-case code and by lower-case English name.
struct Languages
{
    using Named = std::pair<std::string, std::string>; // code, name
    // The keys are lower case, the values keep the database's own spelling, which ends up in
    // direction names.
    std::map<std::string, Named> by_code;
    std::map<std::string, Named> by_name;

    explicit Languages(const std::string& main_db)
    {
        const Database db = open_read_only(main_db);
        // Without the main database's names only Pashto is known.
        if (db) {
            (void)sql::each_row(db.get(), "SELECT code, name FROM language", [&](sqlite3_stmt* row) {
                const std::string code = sql::column_text(row, 0);
                const std::string name = sql::column_text(row, 1);
                by_code.emplace(lower(code), Named{code, name});
                by_name.emplace(lower(name), Named{code, name});
            });
        }
    }

    // A language named by its English name, a three-letter code of a few common ones, or (with
    // codes) any code the database knows; Pashto is code "ps".
    std::optional<Named> find(std::string_view word, bool codes = true) const
    {
        static const std::map<std::string, std::string> three_letters = {
            {"pus", "ps"}, {"pbt", "ps"}, {"pbu", "ps"}, {"pst", "ps"}, {"eng", "en"}, {"deu", "de"},
            {"ger", "de"}, {"fra", "fr"}, {"fre", "fr"}, {"spa", "es"}, {"rus", "ru"}, {"ara", "ar"},
            {"fas", "fa"}, {"per", "fa"}, {"urd", "ur"}, {"tur", "tr"}, {"ita", "it"}, {"nld", "nl"},
            {"dut", "nl"}, {"por", "pt"}, {"hin", "hi"}, {"chi", "zh"}, {"zho", "zh"}, {"jpn", "ja"}};
        std::string key = lower(word);
        if (const auto it = three_letters.find(key); it != three_letters.end()) {
            key = it->second;
            // The key is now a two-letter code, so the code lookup must be open even if the caller
            // closed it: "eng" in a long title becomes "en", which by_name does not list under
            // that key.
            codes = true;
        }
        // Pashto is answered without the maps, so it does not depend on the main database having a
        // row for it.
        if (key == "pashto" || key == "pashtu" || key == "pushto" || (codes && key == "ps")) {
            return Named{"ps", "Pashto"};
        }
        if (const auto it = by_name.find(key); it != by_name.end()) {
            return it->second;
        }
        // With codes off, a short word that happens to be a language code is not taken for a
        // language.
        if (const auto it = by_code.find(key); codes && it != by_code.end()) {
            return it->second;
        }
        return std::nullopt;
    }
};

// One side is Pashto by construction, so the other language and a flag are enough to describe a
// pair.
struct Direction
{
    std::string code; // the language other than Pashto
    std::string name;
    bool to_pashto = true;
    std::string how; // how it was known, for the log
};

// A pair of languages, one of them Pashto, in the order given.
std::optional<Direction> direction_of(const std::pair<std::string, std::string>& from,
                                      const std::pair<std::string, std::string>& to)
{
    // The two sides are equal when both are Pashto or neither is; in both cases there is no usable
    // pair.
    if ((from.first == "ps") == (to.first == "ps")) {
        return std::nullopt;
    }
    const auto& other = from.first == "ps" ? to : from;
    // The name becomes part of a direction name such as "GermanToPashto", so a language whose name
    // parse_lang_name does not accept in that form is refused here.
    if (!parse_lang_name(other.second + "ToPashto")) {
        return std::nullopt;
    }
    // how is left empty, because the caller knows where the pair came from and fills it in.
    return Direction{other.first, other.second, to.first == "ps", {}};
}

// Pashto and the first other language named in a title or file name, in their order there
// ("English-Pashto", "eng-pus", "Pashto to English dictionary"). Codes other than a few
// three-letter ones count only when they are all there is ("en-ps"): in a title, "to" and "new"
// are words.
std::optional<Direction> direction_from_name(std::string_view text, const Languages& languages)
{
    // Words are runs of ASCII letters; digits, hyphens, underscores and the bytes of other scripts
    // all separate them. "eng-pus_2" gives "eng" and "pus".
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is emptied before the next word
            // is collected.
            word.clear();
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    // "en-ps" has two words and may use plain codes; "new en-ps" has three, so its "en" and "ps"
    // are not recognised.
    const bool codes = words.size() == 2;
    std::optional<std::size_t> pashto_at;
    std::optional<std::pair<std::size_t, Languages::Named>> other;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const auto l = languages.find(words[i], codes);
        if (!l) {
            continue;
        }
        if (l->first == "ps") {
            // Keeps the first position when Pashto is named more than once.
            pashto_at = pashto_at.value_or(i);
        } else if (!other) {
            other.emplace(i, *l);
        }
    }
    if (!pashto_at || !other) {
        return std::nullopt;
    }
    const Languages::Named pashto{"ps", "Pashto"};
    // In "Pashto to English dictionary" Pashto is word 0 and English word 2, so the headwords are
    // Pashto.
    return *pashto_at < other->first ? direction_of(pashto, other->second)
                                     : direction_of(other->second, pashto);
}

// Headwords mostly in Arabic script: Pashto to English; else English to Pashto.
Direction direction_from_headwords(const dictionary::Book& book, const Languages& languages)
{
    // The last resort of import: it gives an answer for any book, from at most the first 1000
    // articles.
    std::size_t arabic = 0;
    const std::size_t sample = std::min<std::size_t>(book.articles.size(), 1000);
    for (std::size_t i = 0; i < sample; ++i) {
        const std::u32string text = to_u32(book.articles[i].headword);
        // The first character above a space decides for the whole headword; one with no such
        // character counts as not Arabic.
        const auto letter = std::find_if(text.begin(), text.end(), [](char32_t c) { return c > U' '; });
        // The Unicode blocks Arabic, Arabic Supplement and the two of Arabic presentation forms.
        if (letter != text.end() &&
            ((*letter >= 0x0600 && *letter <= 0x06FF) || (*letter >= 0x0750 && *letter <= 0x077F) ||
             (*letter >= 0xFB50 && *letter <= 0xFDFF) || (*letter >= 0xFE70 && *letter <= 0xFEFF))) {
            ++arabic;
        }
    }
    const auto english = languages.find("en").value_or(Languages::Named{"en", "English"});
    // A tie goes to Pashto as the target: of 1000 headwords, 500 in Arabic script still mean
    // English to Pashto, 501 mean Pashto to English.
    return Direction{english.first, english.second, arabic * 2 <= sample,
                     "guessed from the script of its headwords"};
}

// The settings of a side file: from=, to= (a code or an English name), name=; # starts a comment.
struct SideFile
{
    std::optional<Direction> direction; // when it gives from= and to=
    std::string name;                   // empty when it gives none
};

Result<SideFile> read_side_file(const std::string& path, const std::string& within,
                                const Languages& languages)
{
    SideFile side;
    const std::string file = fs::path(path).filename().string();
    const auto text = files::read_bounded(path, 64 * 1024, within);
    if (!text || !is_valid_utf8(*text)) {
        return Error{"cannot read its side file " + file +
                     (text ? std::string() : ": " + text.error().message)};
    }
    std::optional<std::pair<std::string, std::string>> from;
    std::optional<std::pair<std::string, std::string>> to;
    std::size_t pos = 0;
    int number = 0;
    while (pos < text->size()) {
        ++number;
        std::string line = trim(files::next_line(*text, pos));
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto eq = line.find('=');
        const std::string key = eq == std::string::npos ? line : lower(trim(line.substr(0, eq)));
        const std::string value = eq == std::string::npos ? std::string() : trim(line.substr(eq + 1));
        const std::string where = file + " line " + std::to_string(number);
        if (key == "from" || key == "to") {
            const auto l = languages.find(value);
            if (!l) {
                return Error{where + ": unknown language \"" + value + "\""};
            }
            (key == "from" ? from : to) = l;
        } else if (key == "name" && !value.empty()) {
            side.name = value;
        } else {
            return Error{where + ": expected from=, to= or name="};
        }
    }
    if (from.has_value() != to.has_value()) {
        return Error{file + ": give both from= and to="};
    }
    if (from) {
        side.direction = direction_of(*from, *to);
        if (!side.direction) {
            return Error{
                file + ": one of from= and to= must be Pashto (ps), the other a language other than Pashto"};
        }
        side.direction->how = "from " + file;
    }
    return side;
}

// Builds the same form that direction_of has tried with parse_lang_name; it is also kept in the
// cache's meta table for later starts.
std::string direction_name(const Direction& d)
{
    return d.to_pashto ? d.name + "ToPashto" : "PashtoTo" + d.name;
}

// Flushes a written file to disk, so that the rename after it never leaves a torn cache.
bool sync_file(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The result is taken before close, so that the descriptor is released whether or not the
    // flush worked.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// What import() is asked: one dictionary, into its cache.
struct ImportRequest
{
    const Files& files;
    const std::string& file;   // the file it is named by (its .ifo or .index)
    const std::string& folder; // the dictionaries folder, which its files must lie in
    const std::string& stamp;  // what makes its cache still good (stamp_of)
    const std::string& cache;  // the database to write
    const Languages& languages;
};

// What import() wrote.
struct ImportSummary
{
    std::string name;      // as the store shows it
    std::string direction; // "EnglishToPashto", "PashtoToGerman"
    std::string how;       // how the direction was known, for the log
    long entries = 0;      // pairs written
    bool cut_short = false;
    std::size_t articles_read = 0;
};

// "1234 entries, from its title", and whether reading stopped early.
std::string describe(const ImportSummary& s)
{
    std::string text = std::to_string(s.entries) + " entries, " + s.how;
    if (s.cut_short) {
        text += "; only the first " + std::to_string(s.articles_read) +
                " articles were read (too many, or its index points at the same data over and over)";
    }
    return text;
}

// Imports one dictionary into its cache: written to a temporary file beside it, then renamed;
// or says why nothing was.
Result<ImportSummary> import(const ImportRequest& r)
{
    SideFile side;
    if (!r.files.side.empty()) {
        auto read = read_side_file(r.files.side, r.folder, r.languages);
        if (!read) {
            return read.error();
        }
        side = std::move(*read);
    }
    const auto read = r.files.stardict ? dictionary::read_stardict(r.file, max_file_bytes, r.folder)
                                       : dictionary::read_dictd(r.file, max_file_bytes, r.folder);
    if (!read) {
        return read.error();
    }
    const dictionary::Book& book = *read;
    const std::string stem = fs::path(r.files.base).filename().string();
    std::optional<Direction> direction = side.direction;
    if (!direction) {
        direction = direction_from_name(book.name, r.languages);
        if (direction) {
            direction->how = "from its title";
        }
    }
    if (!direction) {
        direction = direction_from_name(stem, r.languages);
        if (direction) {
            direction->how = "from its file name";
        }
    }
    if (!direction) {
        direction = direction_from_headwords(book, r.languages);
    }
    ImportSummary summary;
    summary.name = !side.name.empty() ? side.name : !book.name.empty() ? book.name : stem;
    summary.direction = direction_name(*direction);
    summary.how = direction->how;
    summary.cut_short = book.cut_short;
    summary.articles_read = book.articles.size();
    TemporaryFile temporary(r.cache + ".tmp-" + std::to_string(::getpid()), r.cache);
    {
        DbWriter db;
        if (const auto created = db.create(temporary.path()); !created) {
            return created.error().after("cannot write its cache " + temporary.path());
        }
        db.set_language(direction->code, direction->name, 1000);
        const std::string category =
            std::string(schema::user_dictionary_category) + ", " +
            (direction->to_pashto ? direction->name + " to Pashto" : "Pashto to " + direction->name);
        const std::int64_t source = db.source(summary.name, category, schema::user_dictionary_licence);
        for (const auto& a : book.articles) {
            const bool ok =
                direction->to_pashto
                    ? db.add_pair(direction->code, a.headword, a.definition, source, schema::to_pashto)
                    : db.add_pair(direction->code, a.definition, a.headword, source, schema::from_pashto);
            summary.entries += ok ? 1 : 0;
        }
        db.set_meta(stamp_key, r.stamp);
        db.set_meta("user_dictionary_name", summary.name);
        db.set_meta("user_dictionary_direction", summary.direction);
        if (const auto finished = db.finish(false); !finished) {
            return finished.error().after("cannot write its cache " + temporary.path());
        }
    }
    if (summary.entries == 0) {
        return Error{"none of its articles could be used"};
    }
    // The cache holds the dictionary's text: for its owner alone, as the dictionary may be.
    if (::chmod(temporary.path().c_str(), 0600) != 0 || !sync_file(temporary.path())) {
        return Error{"cannot write its cache " + r.cache + ": " +
                     std::make_error_code(std::errc::io_error).message()};
    }
    if (const auto moved = temporary.commit(); !moved) {
        return moved.error().after("cannot write its cache " + r.cache);
    }
    return summary;
}

// Calls on_entry for each entry of dir; an error (a folder that goes away, one not readable) ends
// the listing quietly, without an exception.
template <typename OnEntry> void each_entry(const fs::path& dir, OnEntry&& on_entry)
{
    std::error_code ec;
    // increment(ec) is used because ++ would throw on an error.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        on_entry(*it);
    }
}

// The dictionaries of a folder and of its subfolders one level down, by path.
std::vector<std::string> dictionary_files(const std::string& folder)
{
    std::vector<std::string> out;
    // A lambda cannot name itself, so it is passed to itself as self. The call for a subfolder has
    // deeper false, which ends the descent after one level.
    auto scan = [&out](const fs::path& dir, bool deeper, auto& self) -> void {
        each_entry(dir, [&](const fs::directory_entry& entry) {
            const std::string name = entry.path().filename().string();
            if (name.empty() || name[0] == '.') {
                return;
            }
            std::error_code e;
            // Linked folders are not entered, but a link to a regular file passes the test below,
            // as is_regular_file follows links.
            if (deeper && entry.is_directory(e) && !entry.is_symlink(e)) {
                self(entry.path(), false, self);
            } else if (entry.is_regular_file(e) &&
                       ((name.size() > 4 && name.compare(name.size() - 4, 4, ".ifo") == 0) ||
                        (name.size() > 6 && name.compare(name.size() - 6, 6, ".index") == 0))) {
                out.push_back(entry.path().string());
            }
        });
    };
    scan(fs::path(folder), true, scan);
    // A directory is listed in no fixed order; sorting gives the dictionaries the same order at
    // each start.
    std::sort(out.begin(), out.end());
    return out;
}

// Makes the cache folder (0700, as its parent when that does not exist yet) and checks that it is
// this user's own: a folder of another user, or one others may write, could hold caches planted
// there and is not used. A folder of this user's that others may read is made private.
Result<void> private_folder(const std::string& path, bool create = true)
{
    std::error_code ec;
    const fs::path folder(path);
    if (create && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder.parent_path().parent_path(), ec);
        ::mkdir(folder.parent_path().c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    struct stat st
    {
    };
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Error{"cannot make the cache folder " + path};
    }
    if (st.st_uid != ::geteuid()) {
        return Error{"the cache folder " + path + " belongs to another user; it is not used"};
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return Error{"others may write in the cache folder " + path + "; it is not used (chmod 700 it)"};
    }
    if ((st.st_mode & 0077) != 0) {
        ::chmod(path.c_str(), 0700);
    }
    return {};
}

// Text that is not a plain decimal number counts as gone, so a leftover with an odd ending is
// deleted too. If the number now belongs to another process, the file stays until a later start.
bool process_gone(const std::string& pid)
{
    std::error_code ec;
    return pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos ||
           !fs::exists("/proc/" + pid, ec);
}

} // namespace

std::string default_folder()
{
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::string default_cache_folder()
{
    return xdg_folder("XDG_CACHE_HOME", ".cache");
}

Found prepare(const std::string& folder, const std::string& cache_folder, const std::string& main_db,
              std::ostream& log)
{
    Found found;
    std::error_code ec;
    if (folder.empty()) {
        return found;
    }
    const std::string absolute = fs::absolute(folder, ec).lexically_normal().string();
    const std::string prefix = hex_hash(absolute) + "-";
    const std::vector<std::string> dictionaries = dictionary_files(folder);
    const std::string dictionaries_folder = fs::weakly_canonical(folder, ec).string();
    std::set<std::string> kept; // cache file names in use
    Result<void> cache_folder_used = Error{"cannot make the cache folder " + cache_folder};
    if (!dictionaries.empty() && !cache_folder.empty()) {
        cache_folder_used = private_folder(cache_folder);
    }
    const bool cache_ready = cache_folder_used.ok();
    std::optional<Languages> languages;
    for (const auto& file : dictionaries) {
        const Files f = files_of(file);
        const std::string cache_name =
            prefix + hex_hash(fs::absolute(file, ec).lexically_normal().string()) + ".sqlite";
        const std::string cache = (fs::path(cache_folder) / cache_name).string();
        const std::string stamp = stamp_of(f);
        Dictionary d;
        d.file = file;
        d.cache = cache;
        kept.insert(cache_name);
        auto meta = cache_ready ? meta_of(cache) : std::map<std::string, std::string>();
        if (!meta.empty() && meta[stamp_key] == stamp) {
            d.name = meta["user_dictionary_name"];
            d.direction = meta["user_dictionary_direction"];
            log << "dorvanik-service: dictionary " << loggable(file) << " (" << loggable(d.name) << ", "
                << loggable(d.direction) << ") taken from its cache\n";
            found.dictionaries.push_back(std::move(d));
            continue;
        }
        std::string why; // it is skipped
        if (!cache_ready) {
            why = cache_folder_used.error().message;
        } else {
            if (!languages) {
                languages.emplace(main_db);
            }
            // One dictionary that cannot be read (out of memory on a hostile file, say) is left
            // out; the others and the service go on. Its temporary file goes with the exception.
            try {
                const auto imported =
                    import(ImportRequest{f, file, dictionaries_folder, stamp, cache, *languages});
                if (imported) {
                    d.name = imported->name;
                    d.direction = imported->direction;
                    d.imported = true;
                    log << "dorvanik-service: dictionary " << loggable(file) << " (" << loggable(d.name)
                        << ", " << loggable(d.direction) << ") imported: " << loggable(describe(*imported))
                        << "\n";
                    found.dictionaries.push_back(std::move(d));
                    continue;
                }
                why = imported.error().message;
            } catch (const std::exception& e) {
                why = std::string("cannot be read: ") + e.what();
            }
        }
        log << "dorvanik-service: dictionary " << loggable(file) << " skipped: " << loggable(why) << "\n";
        found.skipped.emplace_back(file, why);
        // A cache of an earlier version of a file that is now broken is of no more use.
        kept.erase(cache_name);
    }
    // The caches of dictionaries no longer in the folder, and temporary files of imports that died,
    // in a folder of this user's own only.
    if (!cache_folder.empty() && (cache_ready || private_folder(cache_folder, false))) {
        std::vector<fs::path> stale;
        each_entry(cache_folder, [&](const fs::directory_entry& entry) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0 || kept.count(name) > 0) {
                return;
            }
            const auto tmp = name.find(".sqlite.tmp-");
            const bool sqlite = name.size() > 7 && name.compare(name.size() - 7, 7, ".sqlite") == 0;
            if (tmp != std::string::npos ? process_gone(name.substr(tmp + 12)) : sqlite) {
                stale.push_back(entry.path());
            }
        });
        for (const auto& path : stale) {
            std::error_code e;
            fs::remove(path, e);
        }
    }
    return found;
}

} // namespace dorvanik::user_dictionaries
