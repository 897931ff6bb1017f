#include "page_cache.h"

#include <algorithm>
#include <functional>

namespace dorvanik {

PageCache::PageCache(std::size_t capacity)
    : shards_used_(std::clamp<std::size_t>(capacity, 1, shard_count)),
      per_shard_((capacity + shards_used_ - 1) / shards_used_)
{}

PageCache::Shard& PageCache::shard_for(const std::string& key)
{
    return shards_[std::hash<std::string>{}(key) % shards_used_];
}

std::shared_ptr<const SearchPart> PageCache::find(const std::string& key)
{
    if (per_shard_ == 0) {
        return nullptr;
    }
    Shard& s = shard_for(key);
    const std::lock_guard lock(s.mutex);
    const auto it = s.index.find(key);
    if (it == s.index.end()) {
        return nullptr;
    }
    s.order.splice(s.order.begin(), s.order, it->second);
    return it->second->second;
}

void PageCache::insert(const std::string& key, std::shared_ptr<const SearchPart> page)
{
    if (per_shard_ == 0) {
        return;
    }
    Shard& s = shard_for(key);
    const std::lock_guard lock(s.mutex);
    if (const auto it = s.index.find(key); it != s.index.end()) {
        it->second->second = std::move(page);
        s.order.splice(s.order.begin(), s.order, it->second);
        return;
    }
    s.order.emplace_front(key, std::move(page));
    s.index.emplace(key, s.order.begin());
    while (s.order.size() > per_shard_) {
        s.index.erase(s.order.back().first);
        s.order.pop_back();
    }
}

} // namespace dorvanik
