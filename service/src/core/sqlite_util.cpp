#include "sqlite_util.h"

#include <sqlite3.h>

namespace dorvanik::sql {

static_assert(SQLITE_ROW == 100, "each_row compares with SQLITE_ROW's value");

void StatementDeleter::operator()(sqlite3_stmt* s) const
{
    sqlite3_finalize(s);
}

Result<Statement> prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
        sqlite3_finalize(s);
        return Error{sqlite3_errmsg(db)};
    }
    return Statement(s);
}

void bind_text(sqlite3_stmt* s, int index, std::string_view text)
{
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* s, int column)
{
    const auto* text = sqlite3_column_text(s, column);
    if (text == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
}

int step(sqlite3_stmt* s)
{
    return sqlite3_step(s);
}

Result<void> finished(sqlite3* db, int rc)
{
    if (rc == SQLITE_DONE) {
        return {};
    }
    return Error{sqlite3_errmsg(db)};
}

Result<LanguageCounts> language_counts(sqlite3* db)
{
    LanguageCounts counts;
    const auto read = each_row(
        db, "SELECT lang, sum((directions & 1) != 0), sum((directions & 2) != 0) FROM pair GROUP BY lang",
        [&](sqlite3_stmt* row) {
            counts[column_text(row, 0)] = {sqlite3_column_int64(row, 1), sqlite3_column_int64(row, 2)};
        });
    if (!read) {
        return read.error();
    }
    return counts;
}

} // namespace dorvanik::sql
