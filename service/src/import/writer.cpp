#include "writer.h"

#include "../core/normalize.h"
#include "../core/schema.h"
#include "../core/text.h"

#include <sqlite3.h>

#include <cstdio>

namespace dorvanik {

namespace {

void bind(sqlite3_stmt* s, int i, std::string_view text)
{
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

DbWriter::DbWriter() = default;

DbWriter::~DbWriter()
{
    for (sqlite3_stmt* s : {insert_pair_, insert_word_, insert_source_, find_source_}) {
        sqlite3_finalize(s);
    }
    if (db_ != nullptr) {
        sqlite3_close(db_);
    }
}

bool DbWriter::exec(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : "SQLite error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt* DbWriter::prepare(const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return nullptr;
    }
    return s;
}

bool DbWriter::create(const std::string& path, std::string& error)
{
    std::remove(path.c_str());
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "cannot create the database";
        return false;
    }
    if (!exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096;", error) ||
        !exec(schema::create_sql, error)) {
        return false;
    }
    set_meta("format", std::to_string(schema::format_version));
    return open(path, error);
}

bool DbWriter::open(const std::string& path, std::string& error)
{
    if (db_ == nullptr && sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "cannot open the database";
        return false;
    }
    insert_pair_ =
        prepare("INSERT OR IGNORE INTO pair(lang, word, word_key, ps, ps_key, directions, source_id) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert_word_ = prepare("INSERT OR IGNORE INTO pashto_word(key, word, source_id) VALUES(?1, ?2, ?3)");
    insert_source_ = prepare("INSERT OR IGNORE INTO source(package, category, licence) VALUES(?1, ?2, ?3)");
    find_source_ = prepare("SELECT id FROM source WHERE package=?1 AND category=?2");
    if (insert_pair_ == nullptr || insert_word_ == nullptr || insert_source_ == nullptr ||
        find_source_ == nullptr) {
        error = "not a dictionary database: " + std::string(sqlite3_errmsg(db_));
        return false;
    }
    return exec("BEGIN", error);
}

bool DbWriter::set_language(std::string_view code, std::string_view name, int position)
{
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO language(code, name, position) VALUES(?1, ?2, ?3)");
    if (s == nullptr) {
        return false;
    }
    bind(s, 1, code);
    bind(s, 2, name);
    sqlite3_bind_int(s, 3, position);
    const bool ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
}

std::string DbWriter::language_code(std::string_view name)
{
    std::string code;
    sqlite3_stmt* s = prepare("SELECT code FROM language WHERE name=?1");
    if (s == nullptr) {
        return code;
    }
    bind(s, 1, name);
    if (sqlite3_step(s) == SQLITE_ROW) {
        code = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
    return code;
}

std::int64_t DbWriter::source(std::string_view package, std::string_view category, std::string_view licence)
{
    sqlite3_reset(insert_source_);
    bind(insert_source_, 1, package);
    bind(insert_source_, 2, category);
    bind(insert_source_, 3, licence);
    sqlite3_step(insert_source_);
    sqlite3_reset(find_source_);
    bind(find_source_, 1, package);
    bind(find_source_, 2, category);
    std::int64_t id = 0;
    if (sqlite3_step(find_source_) == SQLITE_ROW) {
        id = sqlite3_column_int64(find_source_, 0);
    }
    sqlite3_reset(find_source_);
    return id;
}

bool DbWriter::add_pair(std::string_view lang, std::string_view word, std::string_view ps,
                        std::int64_t source_id, int directions)
{
    if (word.empty() || ps.empty() || !is_valid_utf8(word) || !is_valid_utf8(ps)) {
        return false;
    }
    const std::string word_key = normalise_key(word);
    const std::string ps_key = normalise_key(ps);
    if (word_key.empty() || ps_key.empty()) {
        return false;
    }
    sqlite3_reset(insert_pair_);
    bind(insert_pair_, 1, lang);
    bind(insert_pair_, 2, word);
    bind(insert_pair_, 3, word_key);
    bind(insert_pair_, 4, ps);
    bind(insert_pair_, 5, ps_key);
    sqlite3_bind_int(insert_pair_, 6, directions);
    sqlite3_bind_int64(insert_pair_, 7, source_id);
    return sqlite3_step(insert_pair_) == SQLITE_DONE && sqlite3_changes(db_) > 0;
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
    sqlite3_reset(insert_word_);
    bind(insert_word_, 1, key);
    bind(insert_word_, 2, word);
    sqlite3_bind_int64(insert_word_, 3, source_id);
    return sqlite3_step(insert_word_) == SQLITE_DONE && sqlite3_changes(db_) > 0;
}

void DbWriter::set_meta(std::string_view key, std::string_view value)
{
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)");
    if (s == nullptr) {
        return;
    }
    bind(s, 1, key);
    bind(s, 2, value);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

bool DbWriter::finish(std::string& error)
{
    return exec(schema::index_sql, error) && exec("COMMIT", error) && exec("ANALYZE; VACUUM;", error);
}

} // namespace dorvanik
