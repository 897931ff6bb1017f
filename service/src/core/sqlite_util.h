#pragma once
// Small helpers over the SQLite C API shared by the store, the importer and its tools: statement
// ownership, binding and reading text, and the per-language pair counts.
#include "result.h"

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

// The statement, or SQLite's message.
Result<Statement> prepare(sqlite3* db, const char* sql);
void bind_text(sqlite3_stmt* s, int index, std::string_view text);
std::string column_text(sqlite3_stmt* s, int column);

// Steps through every row, calling on_row for each; SQLite's message when it stops on an error
// rather than at the end.
template <typename OnRow> Result<void> each_row(sqlite3* db, sqlite3_stmt* s, OnRow&& on_row);
// The same for a query of its own, prepared here.
template <typename OnRow> Result<void> each_row(sqlite3* db, const char* sql, OnRow&& on_row);

// Pairs by language code: {to Pashto, from Pashto}.
using LanguageCounts = std::map<std::string, std::pair<std::int64_t, std::int64_t>>;
Result<LanguageCounts> language_counts(sqlite3* db);

// Implementation detail of each_row.
int step(sqlite3_stmt* s);
Result<void> finished(sqlite3* db, int rc);

template <typename OnRow> Result<void> each_row(sqlite3* db, sqlite3_stmt* s, OnRow&& on_row)
{
    int rc = 0;
    while ((rc = step(s)) == 100 /* SQLITE_ROW */) {
        on_row(s);
    }
    return finished(db, rc);
}

template <typename OnRow> Result<void> each_row(sqlite3* db, const char* sql, OnRow&& on_row)
{
    const auto s = prepare(db, sql);
    if (!s) {
        return s.error();
    }
    return each_row(db, s->get(), std::forward<OnRow>(on_row));
}

} // namespace dorvanik::sql
