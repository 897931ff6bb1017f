#pragma once
// Small helpers over the SQLite C API shared by the store, the importer and its tools: statement
// ownership, binding and reading text, and the per-language pair counts.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace dorvanik::sql {

struct StatementDeleter
{
    void operator()(sqlite3_stmt* s) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// nullptr on failure, with error set to SQLite's message.
Statement prepare(sqlite3* db, const char* sql, std::string& error);
void bind_text(sqlite3_stmt* s, int index, std::string_view text);
std::string column_text(sqlite3_stmt* s, int column);

// Steps through every row, calling on_row for each; false (error set) when SQLite stops on an
// error rather than at the end.
template <typename OnRow> bool each_row(sqlite3* db, sqlite3_stmt* s, std::string& error, OnRow&& on_row);

// Pairs by language code: {to Pashto, from Pashto}.
using LanguageCounts = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;
bool language_counts(sqlite3* db, LanguageCounts& out, std::string& error);

// Implementation detail of each_row.
int step(sqlite3_stmt* s);
bool finished(sqlite3* db, int rc, std::string& error);

template <typename OnRow> bool each_row(sqlite3* db, sqlite3_stmt* s, std::string& error, OnRow&& on_row)
{
    int rc = 0;
    while ((rc = step(s)) == 100 /* SQLITE_ROW */) {
        on_row(s);
    }
    return finished(db, rc, error);
}

} // namespace dorvanik::sql
