#pragma once
// A bounded cache of finished pages. The dictionary is read-only while the service runs, so a
// page for the same request is always the same page; repeated lookups skip the search.
#include <array>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace dorvanik {

struct Response;

class PageCache
{
public:
    explicit PageCache(std::size_t capacity);

    // The cached page, or nullptr.
    std::shared_ptr<const Response> find(const std::string& key);
    void insert(const std::string& key, std::shared_ptr<const Response> page);

private:
    struct Shard
    {
        std::mutex mutex;
        std::list<std::pair<std::string, std::shared_ptr<const Response>>> order; // most recent first
        std::unordered_map<std::string, decltype(order)::iterator> index;
    };
    static constexpr std::size_t shard_count = 16;
    Shard& shard_for(const std::string& key);

    std::size_t per_shard_;
    std::array<Shard, shard_count> shards_;
};

} // namespace dorvanik
