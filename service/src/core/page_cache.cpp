/*
 * Spreads the cached parts over up to 16 shards, each with its own lock, recency list and index. A
 * key hashes to one shard, where find moves its item to the front and insert drops items from the
 * back until the new one fits. Both bounds are split among the shards, so one shard can evict
 * while others have room.
 */
#include "page_cache.h"

#include <algorithm>
#include <functional>

namespace dorvanik {

namespace {

// What one item costs beyond its texts: the list node, the index entry and the part's control
// block, roughly.
constexpr std::size_t item_overhead = 160;

} // namespace

// The page share is rounded up: 20 pages over 16 shards give 2 each. With 0 pages the share is 0,
// which turns find and insert off.
PageCache::PageCache(std::size_t max_pages, std::size_t max_bytes)
    : shards_used_(std::clamp<std::size_t>(max_pages, 1, shard_count)),
      per_shard_((max_pages + shards_used_ - 1) / shards_used_), bytes_per_shard_(max_bytes / shards_used_)
{}

PageCache::Shard& PageCache::shard_for(const std::string& key)
{
    return shards_[std::hash<std::string>{}(key) % shards_used_];
}

void PageCache::drop_last(Shard& s)
{
    s.bytes -= s.order.back().bytes;
    // The index key is a view of the string in the list item, so it must go before the item does.
    s.index.erase(s.order.back().key);
    s.order.pop_back();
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
    return it->second->part;
}

void PageCache::insert(const std::string& key, std::shared_ptr<const SearchPart> part)
{
    if (per_shard_ == 0 || !part) {
        return;
    }
    const std::size_t bytes = key.size() + part->html.capacity() + item_overhead;
    Shard& s = shard_for(key);
    const std::lock_guard lock(s.mutex);
    if (const auto it = s.index.find(key); it != s.index.end()) {
        s.bytes -= it->second->bytes;
        s.order.erase(it->second);
        s.index.erase(it);
    }
    if (bytes > bytes_per_shard_) {
        return;
    }
    while (!s.order.empty() && (s.order.size() >= per_shard_ || s.bytes + bytes > bytes_per_shard_)) {
        drop_last(s);
    }
    s.order.push_front(Item{key, std::move(part), bytes});
    s.index.emplace(s.order.front().key, s.order.begin());
    s.bytes += bytes;
}

std::size_t PageCache::bytes() const
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < shards_used_; ++i) {
        const std::lock_guard lock(shards_[i].mutex);
        total += shards_[i].bytes;
    }
    return total;
}

} // namespace dorvanik
