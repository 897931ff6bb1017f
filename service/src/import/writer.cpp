/*
 * Writes dictionary databases through one SQLite connection and a set of statements prepared once
 * and reused for the rows. create, open and open_for_rekey all end in open_database, which
 * prepares the statements and begins a transaction; the add methods work inside it, and finish
 * commits it. So one of the three comes first, and finish last. Text to be searched is stored
 * beside a key made by normalise_key, and the database records which key rules made its keys. A
 * database with other rules is refused, except by open_for_rekey, after which rekey makes the keys
 * anew.
 */
#include "writer.h"

#include "../core/normalize.h"
#include "../core/schema.h"
#include "../core/sqlite_util.h"
#include "../core/text.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace dorvanik {

using sql::bind_text;

DbWriter::DbWriter() = default;

DbWriter::~DbWriter()
{
    // Statements go before the connection, because sqlite3_close refuses to close while a prepared
    // statement remains. Finalizing a null one does nothing, so a writer that was never opened, or
    // only partly, is fine here.
    for (sqlite3_stmt* s : {insert_pair_, insert_note_, insert_word_, insert_form_, insert_source_,
                            find_source_, insert_romanization_, insert_pair_romanization_}) {
        sqlite3_finalize(s);
    }
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
}

Result<void> DbWriter::exec(const char* sql)
{
    // SQLite allocates the message, so it is copied into the Error and then released with
    // sqlite3_free; a null message is harmless there.
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Error error{message != nullptr ? message : "SQLite error"};
        sqlite3_free(message);
        return error;
    }
    return {};
}

// Gives null when the SQL does not compile, for instance because the database lacks the table. The
// caller owns the statement and finalizes it, or keeps it in a member for the destructor.
sqlite3_stmt* DbWriter::prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return s;
}

Result<void> DbWriter::create(const std::string& path)
{
    // Whatever was at this path is deleted first, so the schema is built in an empty file.
    std::remove(path.c_str());
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails. It carries the error
        // text, and the destructor still has to close it.
        return Error{db_ != nullptr ? sqlite3_errmsg(db_) : "cannot create the database"};
    }
    // The page size takes effect only before the first table is written, so this precedes the
    // schema. With no journal and no syncing the build is faster, but one cut short may leave an
    // unusable file.
    if (auto made = exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;"); !made) {
        return made;
    }
    if (auto made = exec(schema::create_sql); !made) {
        return made;
    }
    set_meta("format", std::to_string(schema::format_version));
    // The rules must be recorded before open_database, which reads them back and would otherwise
    // refuse the new database.
    set_meta(schema::key_rules_key, std::to_string(key_rules_version));
    return open_database(path, true);
}

Result<void> DbWriter::open(const std::string& path)
{
    return open_database(path, true);
}

Result<void> DbWriter::open_for_rekey(const std::string& path)
{
    // Skips the rules check, since a database with old keys is just what rekey is for. Rows added
    // before rekey runs would sit among keys made by other rules.
    return open_database(path, false);
}

Result<void> DbWriter::open_database(const std::string& path, bool check_rules)
{
    // After create the connection is already there and is used as it is; only open and
    // open_for_rekey open the file here, without SQLITE_OPEN_CREATE, so a wrong path is an error
    // and not a new empty database.
    if (db_ == nullptr && sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return Error{db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open the database"};
    }
    insert_pair_ =
        prepare("INSERT OR IGNORE INTO pair(lang, word, word_key, ps, ps_key, directions, source_id) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert_note_ = prepare("INSERT OR REPLACE INTO pair_note(pair_id, note) VALUES(?1, ?2)");
    insert_word_ = prepare("INSERT OR IGNORE INTO pashto_word(key, word, source_id) VALUES(?1, ?2, ?3)");
    insert_form_ =
        prepare("INSERT OR IGNORE INTO form(lang, headword, pos, form, form_key, roman, description, "
                "detail, inflection_table, table_row, table_column) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    insert_source_ = prepare("INSERT OR IGNORE INTO source(package, category, licence) VALUES(?1, ?2, ?3)");
    find_source_ = prepare("SELECT id FROM source WHERE package=?1 AND category=?2");
    insert_romanization_ = prepare("INSERT OR IGNORE INTO romanization(ps, roman) VALUES(?1, ?2)");
    insert_pair_romanization_ = prepare("INSERT OR IGNORE INTO pair_romanization(pair_id, roman) "
                                        "SELECT id, ?4 FROM pair WHERE lang=?1 AND word=?2 AND ps=?3");
    // Only these four are required. The statements for notes, forms and the two romanization
    // tables may stay null in a database without those tables, and the methods using them test for
    // that.
    if (insert_pair_ == nullptr || insert_word_ == nullptr || insert_source_ == nullptr ||
        find_source_ == nullptr) {
        return Error{"not a dictionary database: " + std::string(sqlite3_errmsg(db_))};
    }
    // New rows get keys by today's rules; among keys made by other rules they could not be found.
    const std::string rules = key_rules();
    // The versions are compared as text, so a database that names no rules is refused unless
    // key_rules gives exactly the current number.
    if (check_rules && rules != std::to_string(key_rules_version)) {
        return Error{"its search keys were made by key rules " + rules + ", this program uses rules " +
                     std::to_string(key_rules_version) +
                     "; re-key it first with: dorvanik-import rekey --db " + path};
    }
    // One transaction spans all later writes, which spares SQLite a commit for each row. Nothing
    // is settled until finish.
    return exec("BEGIN");
}

bool DbWriter::set_language(std::string_view code, std::string_view name, int position)
{
    // Replaces a row that clashes, so setting a language again changes its name or position. False
    // means the table is not there or the write failed.
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO language(code, name, position) VALUES(?1, ?2, ?3)");
    if (s == nullptr) {
        return false;
    }
    bind_text(s, 1, code);
    bind_text(s, 2, name);
    sqlite3_bind_int(s, 3, position);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

// An empty result stands for an unknown name as well as for a query that could not be prepared.
std::string DbWriter::language_code(std::string_view name)
{
    std::string code;
    sqlite3_stmt* s = prepare("SELECT code FROM language WHERE name=?1");
    if (s == nullptr) {
        return code;
    }
    bind_text(s, 1, name);
    if (sqlite3_step(s) == SQLITE_ROW) {
        code = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    return code;
}

std::int64_t DbWriter::source(std::string_view package, std::string_view category, std::string_view licence)
{
    // Inserts if new, then looks the id up in either case. The last inserted row id would not do:
    // when the insert is ignored it still belongs to some earlier row. An ignored insert also
    // leaves the stored licence as it was. The result is 0 when no row is found.
    sqlite3_reset(insert_source_);
    bind_text(insert_source_, 1, package);
    bind_text(insert_source_, 2, category);
    bind_text(insert_source_, 3, licence);
    sqlite3_step(insert_source_);
    sqlite3_reset(find_source_);
    bind_text(find_source_, 1, package);
    bind_text(find_source_, 2, category);
    std::int64_t id = 0;
    if (sqlite3_step(find_source_) == SQLITE_ROW) {
        id = sqlite3_column_int64(find_source_, 0);
    }
    // The lookup stopped on a row and so is still running. Resetting it ends the read, which would
    // otherwise get in the way of the VACUUM in finish.
    sqlite3_reset(find_source_);
    return id;
}

bool DbWriter::add_pair(std::string_view lang, std::string_view word, std::string_view ps,
                        std::int64_t source_id, int directions, std::string_view note)
{
    // True means a new row was made. False covers refused text, a failed write and a pair already
    // there, so callers can count added rows but cannot tell these cases apart.
    if (word.empty() || ps.empty() || !is_valid_utf8(word) || !is_valid_utf8(ps)) {
        return false;
    }
    const std::string word_key = normalise_key(word);
    const std::string ps_key = normalise_key(ps);
    // Text can be non-empty and still leave nothing after normalising; such a pair could not be
    // searched for, so it is not stored.
    if (word_key.empty() || ps_key.empty()) {
        return false;
    }
    // A statement that has been stepped must be reset before it takes new values, or SQLite
    // rejects the binds. The same holds for each reused statement below.
    sqlite3_reset(insert_pair_);
    bind_text(insert_pair_, 1, lang);
    bind_text(insert_pair_, 2, word);
    bind_text(insert_pair_, 3, word_key);
    bind_text(insert_pair_, 4, ps);
    bind_text(insert_pair_, 5, ps_key);
    sqlite3_bind_int(insert_pair_, 6, directions);
    sqlite3_bind_int64(insert_pair_, 7, source_id);
    // An ignored duplicate also ends in SQLITE_DONE; only the change count of 0 tells it from a
    // real insert.
    if (sqlite3_step(insert_pair_) != SQLITE_DONE || sqlite3_changes(db_) == 0) {
        return false;
    }
    // Reached only for a new pair, so a duplicate's note is dropped and the first one stays. The
    // row id has to be read before the note is inserted, as that insert may change it.
    if (!note.empty() && insert_note_ != nullptr) {
        sqlite3_reset(insert_note_);
        sqlite3_bind_int64(insert_note_, 1, sqlite3_last_insert_rowid(db_));
        bind_text(insert_note_, 2, note);
        sqlite3_step(insert_note_);
    }
    return true;
}

std::unordered_set<std::string> DbWriter::pashto_words_except(std::int64_t except_source)
{
    std::unordered_set<std::string> words;
    // A query that fails gives fewer words, as it always has: they only count attested translations.
    const auto pairs = sql::prepare(db_, "SELECT DISTINCT ps FROM pair WHERE source_id<>?1");
    const auto spellings = sql::prepare(db_, "SELECT word FROM pashto_word WHERE source_id<>?1");
    if (!pairs || !spellings) {
        return words;
    }
    sqlite3_bind_int64(pairs->get(), 1, except_source);
    (void)sql::each_row(db_, pairs->get(), [&](sqlite3_stmt* row) {
        const std::string ps = sql::column_text(row, 0);
        std::size_t start = 0;
        while (start < ps.size()) {
            // Pairs are cut at spaces: a translation of two words adds both words but not the
            // phrase. Runs of spaces add nothing. Spellings from the word list, below, go in
            // whole.
            auto end = ps.find(' ', start);
            if (end == std::string::npos) {
                end = ps.size();
            }
            if (end > start) {
                words.insert(ps.substr(start, end - start));
            }
            start = end + 1;
        }
    });
    sqlite3_bind_int64(spellings->get(), 1, except_source);
    (void)sql::each_row(db_, spellings->get(),
                        [&](sqlite3_stmt* row) { words.insert(sql::column_text(row, 0)); });
    return words;
}

bool DbWriter::add_pashto_word(std::string_view word, std::int64_t source_id)
{
    if (word.empty() || !is_valid_utf8(word)) {
        return false;
    }
    const std::string key = normalise_key(word);
    if (key.empty()) {
        return false;
    }
    // When an insert is ignored because its key is taken, the earlier spelling stays and the
    // result is false.
    sqlite3_reset(insert_word_);
    bind_text(insert_word_, 1, key);
    bind_text(insert_word_, 2, word);
    sqlite3_bind_int64(insert_word_, 3, source_id);
    return sqlite3_step(insert_word_) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool DbWriter::add_form(std::string_view lang, std::string_view headword, std::string_view pos,
                        const forms::Form& form)
{
    // The form table is optional, so every call gives false in a database without it. The part of
    // speech, romanization, detail and table place may be empty; headword, text and description
    // may not.
    if (insert_form_ == nullptr || headword.empty() || form.text.empty() || form.description.empty()) {
        return false;
    }
    // Every text of the form is checked before anything is bound, so one bad field refuses the
    // whole form and no partial row is written.
    for (const std::string_view s :
         {headword, pos, std::string_view(form.text), std::string_view(form.roman),
          std::string_view(form.description), std::string_view(form.detail), std::string_view(form.table),
          std::string_view(form.row), std::string_view(form.column)}) {
        if (!is_valid_utf8(s)) {
            return false;
        }
    }
    const std::string key = normalise_key(form.text);
    if (key.empty()) {
        return false;
    }
    sqlite3_stmt* s = insert_form_;
    sqlite3_reset(s);
    bind_text(s, 1, lang);
    bind_text(s, 2, headword);
    bind_text(s, 3, pos);
    bind_text(s, 4, form.text);
    bind_text(s, 5, key);
    bind_text(s, 6, form.roman);
    bind_text(s, 7, form.description);
    bind_text(s, 8, form.detail);
    bind_text(s, 9, form.table);
    bind_text(s, 10, form.row);
    bind_text(s, 11, form.column);
    return sqlite3_step(s) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool DbWriter::add_romanization(std::string_view ps, std::string_view roman)
{
    // The statement ignores clashes, so a romanization already stored is not overwritten and the
    // call gives false.
    if (insert_romanization_ == nullptr || ps.empty() || roman.empty() || !is_valid_utf8(ps) ||
        !is_valid_utf8(roman)) {
        return false;
    }
    sqlite3_reset(insert_romanization_);
    bind_text(insert_romanization_, 1, ps);
    bind_text(insert_romanization_, 2, roman);
    return sqlite3_step(insert_romanization_) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

bool DbWriter::add_pair_romanization(std::string_view lang, std::string_view word, std::string_view ps,
                                     std::string_view roman)
{
    if (insert_pair_romanization_ == nullptr || roman.empty() || !is_valid_utf8(roman)) {
        return false;
    }
    // The insert selects the pair's id by its exact stored texts, not by their keys. With no such
    // pair the select is empty, nothing is inserted and the result is false, so add_pair has to
    // come first.
    sqlite3_reset(insert_pair_romanization_);
    bind_text(insert_pair_romanization_, 1, lang);
    bind_text(insert_pair_romanization_, 2, word);
    bind_text(insert_pair_romanization_, 3, ps);
    bind_text(insert_pair_romanization_, 4, roman);
    return sqlite3_step(insert_pair_romanization_) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

// Replaces an earlier value for the key. A failure is not reported.
void DbWriter::set_meta(std::string_view key, std::string_view value)
{
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    if (s == nullptr) {
        return;
    }
    bind_text(s, 1, key);
    bind_text(s, 2, value);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

std::string DbWriter::key_rules()
{
    std::map<std::string, std::string, std::less<>> meta;
    // Meta that cannot be read names no rules, which is what it then gets.
    (void)sql::each_row(db_, "SELECT key, value FROM meta", [&](sqlite3_stmt* row) {
        meta[sql::column_text(row, 0)] = sql::column_text(row, 1);
    });
    return schema::key_rules_of(meta);
}

// Runs in the transaction begun by open_for_rekey, so the caller still has to call finish. An
// error returns at once, before the new rules number is recorded.
Result<DbWriter::Rekeyed> DbWriter::rekey()
{
    Rekeyed counts;
    // Pairs: each key made again from its stored text.
    {
        const auto write = sql::prepare(db_, "UPDATE pair SET word_key=?2, ps_key=?3 WHERE id=?1");
        if (!write) {
            return write.error();
        }
        // The new keys are gathered in memory before the first update, so the query is not walking
        // a table that is being changed under it. This holds one id and two keys for each pair.
        std::vector<std::pair<std::int64_t, std::pair<std::string, std::string>>> rows;
        const auto read = sql::each_row(db_, "SELECT id, word, ps FROM pair", [&](sqlite3_stmt* row) {
            rows.push_back(
                {sqlite3_column_int64(row, 0),
                 {normalise_key(sql::column_text(row, 1)), normalise_key(sql::column_text(row, 2))}});
        });
        if (!read) {
            return read.error();
        }
        for (const auto& [id, keys] : rows) {
            sqlite3_reset(write->get());
            sqlite3_bind_int64(write->get(), 1, id);
            bind_text(write->get(), 2, keys.first);
            bind_text(write->get(), 3, keys.second);
            if (sqlite3_step(write->get()) != SQLITE_DONE) {
                return Error{sqlite3_errmsg(db_)};
            }
            ++counts.pairs;
        }
    }
    // Forms, where the database has them.
    if (insert_form_ != nullptr) {
        const auto write = sql::prepare(db_, "UPDATE form SET form_key=?2 WHERE id=?1");
        if (!write) {
            return write.error();
        }
        std::vector<std::pair<std::int64_t, std::string>> rows;
        const auto read = sql::each_row(db_, "SELECT id, form FROM form", [&](sqlite3_stmt* row) {
            rows.emplace_back(sqlite3_column_int64(row, 0), normalise_key(sql::column_text(row, 1)));
        });
        if (!read) {
            return read.error();
        }
        for (const auto& [id, key] : rows) {
            sqlite3_reset(write->get());
            sqlite3_bind_int64(write->get(), 1, id);
            bind_text(write->get(), 2, key);
            if (sqlite3_step(write->get()) != SQLITE_DONE) {
                return Error{sqlite3_errmsg(db_)};
            }
        }
    }
    // Word-list spellings: keyed by their key, so written anew (two may now share one key).
    {
        // The spellings are read out in full because the table is emptied next; after that this
        // vector is their only source.
        std::vector<std::pair<std::string, std::int64_t>> spellings;
        const auto read = sql::each_row(
            db_, "SELECT word, source_id FROM pashto_word ORDER BY key", [&](sqlite3_stmt* row) {
                spellings.emplace_back(sql::column_text(row, 0), sqlite3_column_int64(row, 1));
            });
        if (!read) {
            return read.error();
        }
        if (auto emptied = exec("DELETE FROM pashto_word"); !emptied) {
            return emptied.error();
        }
        for (const auto& [word, source_id] : spellings) {
            // Where two spellings now share a key, the first in the old key order is kept and the
            // second ignored: two read, one counted. The words count can therefore be lower than
            // the number of rows before.
            counts.words += add_pashto_word(word, source_id) ? 1 : 0;
        }
    }
    // Comes last, so the database claims the current rules only once all its keys follow them.
    set_meta(schema::key_rules_key, std::to_string(key_rules_version));
    return counts;
}

Result<void> DbWriter::finish(bool indexes)
{
    // Without indexes this only commits, leaving the index set as it is. Either way the
    // transaction is over, so a second call would fail at COMMIT.
    if (!indexes) {
        return exec("COMMIT");
    }
    // The order matters. The search indexes are built and the build-time ones dropped inside the
    // transaction, and COMMIT must precede VACUUM, which SQLite refuses within one. VACUUM then
    // gives back the space of the dropped indexes. The first step that fails ends the run, and its
    // error is returned.
    for (const char* step :
         {schema::index_sql, schema::drop_build_indexes_sql, "COMMIT", "ANALYZE; VACUUM;"}) {
        if (auto done = exec(step); !done) {
            return done;
        }
    }
    return {};
}

} // namespace dorvanik
