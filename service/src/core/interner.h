#pragma once
// Copies of the texts of rows read from SQLite, kept for the life of whoever owns the arena.
struct sqlite3_stmt;

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace dorvanik {

// Copies of texts kept for the life of the store, one copy of each: an open-addressing set of
// views into arena chunks, sized once for the texts expected.
class Interner
{
public:
    explicit Interner(std::vector<std::unique_ptr<char[]>>& arena) : arena_(arena) {}

    // Room for about texts texts without growing.
    void reserve(std::size_t texts);
    // The copy of the text in column of row, made on its first sight.
    std::string_view intern(sqlite3_stmt* row, int column);
    // Most keys are their text itself: no second copy, and no second look-up, for those.
    std::string_view same_or_intern(sqlite3_stmt* row, int column, std::string_view text);

private:
    // Where s is, or the free slot where it goes.
    std::size_t slot_of(std::string_view s) const;
    void rehash(std::size_t size);

    std::vector<std::unique_ptr<char[]>>& arena_;
    std::vector<std::string_view> slots_ = std::vector<std::string_view>(1024);
    std::vector<bool> used_ = std::vector<bool>(1024, false);
    std::size_t count_ = 0;
    char* chunk_next_ = nullptr;
    std::size_t chunk_left_ = 0;
};

} // namespace dorvanik
