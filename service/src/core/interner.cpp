#include "interner.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace dorvanik {

void Interner::reserve(std::size_t texts)
{
    std::size_t size = 1024;
    while (size < texts * 2) {
        size *= 2;
    }
    rehash(size);
}

std::string_view Interner::intern(sqlite3_stmt* row, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const std::string_view s(text != nullptr ? text : "",
                             text != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(row, column))
                                             : 0);
    std::size_t at = slot_of(s);
    if (used_[at]) {
        return slots_[at];
    }
    constexpr std::size_t chunk = 1 << 20;
    if (s.size() > chunk_left_) {
        const std::size_t size = std::max(chunk, s.size());
        // Not zeroed first: the pages of a chunk's room not yet written take no memory.
        arena_.push_back(std::make_unique_for_overwrite<char[]>(size));
        chunk_next_ = arena_.back().get();
        chunk_left_ = size;
    }
    std::copy(s.begin(), s.end(), chunk_next_);
    const std::string_view copy(chunk_next_, s.size());
    chunk_next_ += s.size();
    chunk_left_ -= s.size();
    if ((count_ + 1) * 2 > slots_.size()) {
        rehash(slots_.size() * 2);
        at = slot_of(copy);
    }
    slots_[at] = copy;
    used_[at] = true;
    ++count_;
    return copy;
}

std::string_view Interner::same_or_intern(sqlite3_stmt* row, int column, std::string_view text)
{
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, column));
    if (key != nullptr && std::string_view(key, size) == text) {
        return text;
    }
    return intern(row, column);
}

std::size_t Interner::slot_of(std::string_view s) const
{
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(s);
    std::size_t at = hash & mask;
    while (used_[at] && slots_[at] != s) {
        at = (at + 1) & mask;
    }
    return at;
}

void Interner::rehash(std::size_t size)
{
    std::vector<std::string_view> old;
    old.swap(slots_);
    std::vector<bool> old_used;
    old_used.swap(used_);
    slots_.assign(std::max<std::size_t>(size, 1024), {});
    used_.assign(slots_.size(), false);
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old_used[i]) {
            const std::size_t at = slot_of(old[i]);
            slots_[at] = old[i];
            used_[at] = true;
        }
    }
}

} // namespace dorvanik
