#pragma once
// A bounded cache of the searched part of result pages, keyed by what it depends on: the address
// its links use, the direction, the product code and the search key (not the raw request, so
// "House", "house" and "%68ouse" share one). The dictionary is read-only while the service runs,
// so the part for a key is always the same; repeated lookups skip the search.
#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace dorvanik {

// What the cache may hold in all, keys and pages counted by their size: long keys (a pasted
// word is up to 100 characters of up to 18 letters each when normalised) and long pages would
// otherwise make a cache of a few thousand pages hundreds of megabytes.
inline constexpr std::size_t default_cache_bytes = std::size_t{16} << 20;

// Everything of a result page between the query line and the footer.
struct SearchPart
{
    bool hit = false;
    std::string html;
    bool forms = false; // has form lines or inflection tables: the page needs their style
};

class PageCache
{
public:
    // At most max_pages parts and max_bytes of parts and keys (0 pages: no cache).
    explicit PageCache(std::size_t max_pages, std::size_t max_bytes = default_cache_bytes);

    // The cached part, or nullptr.
    std::shared_ptr<const SearchPart> find(const std::string& key);
    // Keeps part, dropping the least recently used ones beyond the bounds; a part that alone
    // takes more than its share of the bytes is not kept.
    void insert(const std::string& key, std::shared_ptr<const SearchPart> part);
    // The bytes counted against max_bytes now.
    std::size_t bytes() const;

private:
    struct Item
    {
        std::string key;
        std::shared_ptr<const SearchPart> part;
        std::size_t bytes = 0;
    };
    struct Shard
    {
        mutable std::mutex mutex;
        std::list<Item> order;                                                 // most recent first
        std::unordered_map<std::string_view, std::list<Item>::iterator> index; // views of the keys in order
        std::size_t bytes = 0;
    };
    static constexpr std::size_t shard_count = 16;
    Shard& shard_for(const std::string& key);
    static void drop_last(Shard& s);

    std::size_t shards_used_; // fewer than shard_count for a small capacity
    std::size_t per_shard_;
    std::size_t bytes_per_shard_;
    std::array<Shard, shard_count> shards_;
};

} // namespace dorvanik
