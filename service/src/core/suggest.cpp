#include "suggest.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace dorvanik {

void SuggestionIndex::add(std::u32string key, std::string display, bool has_entry)
{
    keys_.push_back(Record{std::move(key), std::move(display), has_entry});
    built_ = false;
}

void SuggestionIndex::build()
{
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Record& a, const Record& b) { return a.key < b.key; });
    // Merge duplicates: keep the first spelling, remember whether any copy has an entry.
    std::vector<Record> merged;
    merged.reserve(keys_.size());
    for (auto& r : keys_) {
        if (!merged.empty() && merged.back().key == r.key) {
            if (r.has_entry && !merged.back().has_entry) {
                merged.back().display = std::move(r.display);
                merged.back().has_entry = true;
            }
            continue;
        }
        merged.push_back(std::move(r));
    }
    keys_ = std::move(merged);
    nodes_.clear();
    nodes_.reserve(keys_.size() * 4 + 1);
    nodes_.push_back(Node{});
    if (!keys_.empty()) {
        build_trie();
    }
    built_ = true;
}

// Each node owns the sorted range of keys that share the path to it; its children are laid out
// side by side, so a node is a (first_child, child_count) slice of nodes_.
void SuggestionIndex::build_trie()
{
    struct Pending
    {
        std::uint32_t node;
        std::size_t lo;
        std::size_t hi;
        std::size_t depth;
    };
    std::vector<Pending> stack;
    stack.push_back(Pending{0, 0, keys_.size(), 0});
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        std::size_t i = p.lo;
        if (i < p.hi && keys_[i].key.size() == p.depth) {
            nodes_[p.node].record = static_cast<std::int32_t>(i);
            ++i;
        }
        const auto first = static_cast<std::uint32_t>(nodes_.size());
        std::uint32_t count = 0;
        std::vector<Pending> children;
        while (i < p.hi) {
            const char32_t ch = keys_[i].key[p.depth];
            std::size_t j = i + 1;
            while (j < p.hi && keys_[j].key[p.depth] == ch) {
                ++j;
            }
            Node child;
            child.ch = ch;
            child.min_length = static_cast<std::uint32_t>(keys_[i].key.size());
            for (std::size_t k = i; k < j; ++k) {
                const auto length = static_cast<std::uint32_t>(keys_[k].key.size());
                child.min_length = std::min(child.min_length, length);
                child.max_length = std::max(child.max_length, length);
            }
            nodes_.push_back(child);
            children.push_back(Pending{first + count, i, j, p.depth + 1});
            ++count;
            i = j;
        }
        nodes_[p.node].first_child = first;
        nodes_[p.node].child_count = count;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
}

std::optional<SuggestionIndex::Hit> SuggestionIndex::find(std::u32string_view key) const
{
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), key,
                                     [](const Record& r, std::u32string_view k) { return r.key < k; });
    if (it == keys_.end() || it->key != key) {
        return std::nullopt;
    }
    return Hit{it->display, 0, it->has_entry};
}

std::vector<SuggestionIndex::Hit> SuggestionIndex::near(std::u32string_view query, int max_distance,
                                                        std::size_t limit) const
{
    std::vector<Hit> hits;
    if (!built_ || keys_.empty() || limit == 0 || max_distance < 0) {
        return hits;
    }
    const std::size_t n = query.size();
    const std::size_t width = n + 1;
    // rows[d] is the distance row after the first d characters of the current trie path.
    std::vector<int> rows;
    std::vector<char32_t> path;
    rows.resize(width);
    for (std::size_t i = 0; i <= n; ++i) {
        rows[i] = static_cast<int>(i);
    }
    struct Found
    {
        std::int32_t record;
        int distance;
    };
    std::vector<Found> found;

    struct Frame
    {
        std::uint32_t node;
        std::uint32_t next_child; // which child to visit next
        std::size_t depth;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{0, 0, 0});
    path.push_back(0);
    while (!stack.empty()) {
        Frame& f = stack.back();
        const Node& node = nodes_[f.node];
        if (f.next_child >= node.child_count) {
            stack.pop_back();
            path.pop_back();
            continue;
        }
        const std::uint32_t child_index = node.first_child + f.next_child;
        ++f.next_child;
        const Node& child = nodes_[child_index];
        const std::size_t depth = f.depth + 1;
        if (std::size_t{child.max_length} + static_cast<std::size_t>(max_distance) < n ||
            std::size_t{child.min_length} > n + static_cast<std::size_t>(max_distance)) {
            continue; // every key below is too short or too long to be near
        }
        rows.resize((depth + 1) * width);
        const int* prev = rows.data() + (depth - 1) * width;
        int* row = rows.data() + depth * width;
        const int* prev2 = depth >= 2 ? rows.data() + (depth - 2) * width : nullptr;
        row[0] = static_cast<int>(depth);
        int best = row[0];
        for (std::size_t i = 1; i <= n; ++i) {
            const int cost = query[i - 1] == child.ch ? 0 : 1;
            int v = std::min({row[i - 1] + 1, prev[i] + 1, prev[i - 1] + cost});
            if (prev2 != nullptr && i >= 2 && query[i - 1] == path.back() && query[i - 2] == child.ch &&
                query[i - 1] != child.ch) {
                v = std::min(v, prev2[i - 2] + 1);
            }
            row[i] = v;
            best = std::min(best, v);
        }
        if (child.record >= 0 && row[n] <= max_distance) {
            found.push_back(Found{child.record, row[n]});
        }
        if (best <= max_distance && child.child_count > 0) {
            stack.push_back(Frame{child_index, 0, depth});
            path.push_back(child.ch);
        }
    }
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        const Record& ra = keys_[static_cast<std::size_t>(a.record)];
        const Record& rb = keys_[static_cast<std::size_t>(b.record)];
        if (a.distance != b.distance) {
            return a.distance < b.distance;
        }
        if (ra.has_entry != rb.has_entry) {
            return ra.has_entry;
        }
        const auto la = ra.key.size() > n ? ra.key.size() - n : n - ra.key.size();
        const auto lb = rb.key.size() > n ? rb.key.size() - n : n - rb.key.size();
        if (la != lb) {
            return la < lb;
        }
        return ra.key < rb.key;
    });
    for (const Found& f : found) {
        if (hits.size() >= limit) {
            break;
        }
        const Record& r = keys_[static_cast<std::size_t>(f.record)];
        hits.push_back(Hit{r.display, f.distance, r.has_entry});
    }
    return hits;
}

std::vector<SuggestionIndex::Hit> SuggestionIndex::with_prefix(std::u32string_view prefix,
                                                               std::size_t limit) const
{
    std::vector<Hit> hits;
    if (!built_ || prefix.empty() || limit == 0) {
        return hits;
    }
    auto it = std::lower_bound(keys_.begin(), keys_.end(), prefix,
                               [](const Record& r, std::u32string_view k) { return r.key < k; });
    std::vector<const Record*> matches;
    constexpr std::size_t scan_cap = 2000;
    for (; it != keys_.end() && matches.size() < scan_cap; ++it) {
        if (it->key.size() < prefix.size() ||
            std::u32string_view(it->key).substr(0, prefix.size()) != prefix) {
            break;
        }
        if (it->key.size() > prefix.size()) {
            matches.push_back(&*it);
        }
    }
    std::stable_sort(matches.begin(), matches.end(), [](const Record* a, const Record* b) {
        if (a->has_entry != b->has_entry) {
            return a->has_entry;
        }
        return a->key.size() < b->key.size();
    });
    for (const Record* r : matches) {
        if (hits.size() >= limit) {
            break;
        }
        hits.push_back(Hit{r->display, 0, r->has_entry});
    }
    return hits;
}

} // namespace dorvanik
