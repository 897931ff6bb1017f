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
#include <unordered_map>

namespace dorvanik {

// Everything of a result page between the query line and the footer.
struct SearchPart
{
    bool hit = false;
    std::string html;
};

class PageCache
{
public:
    explicit PageCache(std::size_t capacity);

    // The cached part, or nullptr.
    std::shared_ptr<const SearchPart> find(const std::string& key);
    void insert(const std::string& key, std::shared_ptr<const SearchPart> part);

private:
    struct Shard
    {
        std::mutex mutex;
        std::list<std::pair<std::string, std::shared_ptr<const SearchPart>>> order; // most recent first
        std::unordered_map<std::string, decltype(order)::iterator> index;
    };
    static constexpr std::size_t shard_count = 16;
    Shard& shard_for(const std::string& key);

    std::size_t shards_used_; // fewer than shard_count for a small capacity
    std::size_t per_shard_;
    std::array<Shard, shard_count> shards_;
};

} // namespace dorvanik
