#include "suggest.h"

#include "normalize.h"

#include <algorithm>
#include <utility>

namespace dorvanik {

namespace {

// The letter a Pashto letter is typed as on keyboards without it (Persian or Arabic), and back;
// 0 for a letter without one.
char32_t stand_in_of(char32_t c)
{
    // Read in both directions, which works because no letter occurs in more than one pair.
    static constexpr std::pair<char32_t, char32_t> pairs[] = {
        {0x069A, 0x0634}, // ښ ش
        {0x0696, 0x0698}, // ږ ژ
        {0x067C, 0x062A}, // ټ ت
        {0x0689, 0x062F}, // ډ د
        {0x0693, 0x0631}, // ړ ر
        {0x0681, 0x0632}, // ځ ز
        {0x0685, 0x0633}, // څ س
        {0x06BC, 0x0646}, // ڼ ن
    };
    for (const auto& [pashto, other] : pairs) {
        if (c == pashto) {
            return other;
        }
        if (c == other) {
            return pashto;
        }
    }
    return 0;
}

// Costs in half edits.
constexpr int edit = 2;
constexpr int stand_in = 1;

} // namespace

// The texts are copied into growing pools and remembered by offset, as callers may pass
// temporaries and a pool may move when it grows. The offsets are taken before the appends, so they
// point to where the new text starts.
void SuggestionIndex::stage(std::u32string_view key, std::string_view display, std::uint32_t first_slot,
                            std::uint32_t slot_count)
{
    added_.push_back(Added{static_cast<std::uint32_t>(added_chars_.size()),
                           static_cast<std::uint32_t>(key.size()),
                           static_cast<std::uint32_t>(added_displays_.size()),
                           static_cast<std::uint32_t>(display.size()), first_slot, slot_count});
    added_chars_.append(key);
    added_displays_.append(display);
    // near and with_prefix find nothing until build has run again.
    built_ = false;
}

// Without an entry the slot is ignored and the slot count is 0, which build takes to mean a plain
// spelling.
void SuggestionIndex::add(std::u32string_view key, std::string_view display, bool has_entry,
                          std::uint32_t slot)
{
    const auto first = static_cast<std::uint32_t>(added_slots_.size());
    if (has_entry) {
        added_slots_.push_back(slot);
    }
    stage(key, display, first, has_entry ? 1u : 0u);
}

// An empty list of slots has the same effect as has_entry being false.
void SuggestionIndex::add(std::u32string_view key, std::string_view display,
                          const std::vector<std::uint32_t>& slots)
{
    const auto first = static_cast<std::uint32_t>(added_slots_.size());
    added_slots_.insert(added_slots_.end(), slots.begin(), slots.end());
    stage(key, display, first, static_cast<std::uint32_t>(slots.size()));
}

void SuggestionIndex::build()
{
    std::stable_sort(added_.begin(), added_.end(),
                     [&](const Added& a, const Added& b) { return key_of(a) < key_of(b); });
    std::uint32_t max_slot = 0;
    for (const auto s : added_slots_) {
        max_slot = std::max(max_slot, s);
    }
    words_per_record_ = std::size_t{max_slot} / 64 + 1;
    keys_.clear();
    slots_.clear();
    key_pool_.clear();
    display_pool_.clear();
    // The keys in code points while the trie is made; in UTF-8 after, a quarter of the room for
    // most (UTF-8 sorts as code points do, so the order of keys_ holds).
    std::u32string keys32;
    const auto key32 = [&](const Record& r) {
        return std::u32string_view(keys32).substr(r.key_begin, r.key_length);
    };
    auto show = [&](Record& r, const Added& a) {
        r.display_begin = static_cast<std::uint32_t>(display_pool_.size());
        r.display_length = a.display_length;
        display_pool_.append(std::string_view(added_displays_).substr(a.display_begin, a.display_length));
    };
    // Merge duplicates: the first spelling with an entry is shown, else the first spelling.
    bool shown_has_entry = false;
    for (const auto& a : added_) {
        if (keys_.empty() || key32(keys_.back()) != key_of(a)) {
            keys_.push_back(Record{static_cast<std::uint32_t>(keys32.size()), a.key_length, 0, 0, false});
            show(keys_.back(), a);
            keys32.append(key_of(a));
            slots_.resize(slots_.size() + words_per_record_, 0);
            shown_has_entry = false;
        } else if (a.slot_count > 0 && !shown_has_entry) {
            show(keys_.back(), a); // the earlier spelling's text stays in the pool, unused
        }
        if (a.slot_count == 0) {
            keys_.back().spelling = true;
            continue;
        }
        for (std::uint32_t i = 0; i < a.slot_count; ++i) {
            const std::size_t s = added_slots_[a.first_slot + i];
            slots_[(keys_.size() - 1) * words_per_record_ + s / 64] |= std::uint64_t{1} << (s % 64);
        }
        shown_has_entry = true;
    }
    // Emptied with their room freed (assigning {} would assign an empty list and keep it).
    added_ = decltype(added_)();
    added_chars_ = decltype(added_chars_)();
    added_displays_ = decltype(added_displays_)();
    added_slots_ = decltype(added_slots_)();
    display_pool_.shrink_to_fit();
    keys_.shrink_to_fit();
    build_trie(keys32);
    for (Record& r : keys_) {
        const std::u32string_view key = key32(r);
        r.key_begin = static_cast<std::uint32_t>(key_pool_.size());
        key_pool_ += to_utf8(key);
    }
    key_pool_.shrink_to_fit();
    built_ = true;
}

bool SuggestionIndex::has_slot(std::size_t record, std::uint32_t slot) const
{
    // A slot beyond the stored words belongs to no key. Without this test the index would run into
    // the bits of the next record.
    if (slot / 64 >= words_per_record_) {
        return false;
    }
    return (slots_[record * words_per_record_ + slot / 64] >> (slot % 64) & 1u) != 0;
}

// Each node owns the sorted range of keys that share the path to it. Nodes are made in the order
// they are numbered (breadth first), so the children of each are laid out side by side.
void SuggestionIndex::build_trie(const std::u32string& keys)
{
    const auto key_of = [&](const Record& r) {
        return std::u32string_view(keys).substr(r.key_begin, r.key_length);
    };
    struct Pending
    {
        std::uint32_t lo; // the node's range of keys_
        std::uint32_t hi;
        std::uint32_t depth;
    };
    std::vector<Pending> pending; // by node
    // A node for each distinct prefix of the sorted keys (and the root, and the closing head).
    std::size_t expected_nodes = 2;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        const auto key = key_of(keys_[k]);
        std::size_t shared = 0;
        if (k > 0) {
            const auto before = key_of(keys_[k - 1]);
            while (shared < key.size() && shared < before.size() && key[shared] == before[shared]) {
                ++shared;
            }
        }
        expected_nodes += key.size() - shared;
    }
    pending.reserve(expected_nodes);
    heads_.clear();
    records_.clear();
    heads_.reserve(expected_nodes);
    records_.reserve(expected_nodes);
    heads_.push_back(NodeHead{});
    records_.push_back(-1);
    pending.push_back(Pending{0, static_cast<std::uint32_t>(keys_.size()), 0});
    for (std::size_t node = 0; node < pending.size(); ++node) {
        const Pending p = pending[node];
        std::size_t i = p.lo;
        if (i < p.hi && keys_[i].key_length == p.depth) {
            records_[node] = static_cast<std::int32_t>(i);
            heads_[node].has_record = true;
            ++i;
        }
        heads_[node].first_child = static_cast<std::uint32_t>(heads_.size());
        while (i < p.hi) {
            const char32_t ch = key_of(keys_[i])[p.depth];
            std::size_t j = i + 1;
            while (j < p.hi && key_of(keys_[j])[p.depth] == ch) {
                ++j;
            }
            NodeHead child;
            child.ch = ch;
            std::uint32_t min_length = keys_[i].key_length;
            std::uint32_t max_length = 0;
            for (std::size_t k = i; k < j; ++k) {
                min_length = std::min(min_length, keys_[k].key_length);
                max_length = std::max(max_length, keys_[k].key_length);
            }
            // Saturated at 255: queries are far shorter, so a capped length still prunes rightly.
            child.min_length = static_cast<std::uint8_t>(std::min<std::uint32_t>(min_length, 255));
            child.max_length = static_cast<std::uint8_t>(std::min<std::uint32_t>(max_length, 255));
            heads_.push_back(child);
            records_.push_back(-1);
            pending.push_back(
                Pending{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), p.depth + 1});
            i = j;
        }
    }
    // The closing head: where the last node's children (none) end.
    NodeHead end;
    end.first_child = static_cast<std::uint32_t>(heads_.size());
    heads_.push_back(end);
    heads_.shrink_to_fit();
    records_.shrink_to_fit();
}

const SuggestionIndex::Record* SuggestionIndex::lookup(std::u32string_view key) const
{
    const std::string utf8 = to_utf8(key);
    const auto it = std::lower_bound(keys_.begin(), keys_.end(), utf8,
                                     [&](const Record& r, std::string_view k) { return key_of(r) < k; });
    return it == keys_.end() || key_of(*it) != utf8 ? nullptr : &*it;
}

// True only if the key was added at least once without a slot; having entries is not enough.
bool SuggestionIndex::is_spelling(std::u32string_view key) const
{
    const Record* r = lookup(key);
    return r != nullptr && r->spelling;
}

// Walks the trie depth first and fills one row of an edit-distance table at each node, so keys
// with a common prefix share that work. Costs are counted in half edits. A key qualifies if it has
// the slot or, when spellings is set, if it is a plain spelling.
std::vector<SuggestionIndex::Hit> SuggestionIndex::near(std::u32string_view query, int max_distance,
                                                        std::size_t limit, std::uint32_t slot,
                                                        bool spellings) const
{
    std::vector<Hit> hits;
    if (!built_ || keys_.empty() || limit == 0 || max_distance < 0) {
        return hits;
    }
    const int max_cost = max_distance * edit;
    const std::size_t n = query.size();
    const std::size_t width = n + 1;
    struct Found
    {
        std::int32_t record;
        int cost;
    };
    struct Frame
    {
        std::uint32_t next_child; // the child to visit next, into heads_
        std::uint32_t end_child;
        std::uint32_t depth;
        char32_t ch; // the letter that led to this node
    };
    // Buffers kept per thread from one search to the next: a search allocates nothing once warm.
    // rows holds the cost row after the first d characters of the current trie path at d.
    struct Scratch
    {
        std::vector<int> rows;
        std::vector<Found> found;
        std::vector<Frame> stack;
        std::u32string stand_ins; // of each query letter, looked up once per search
    };
    thread_local Scratch scratch;
    auto& rows = scratch.rows;
    auto& found = scratch.found;
    auto& stack = scratch.stack;
    auto& stand_ins = scratch.stand_ins;
    stand_ins.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        stand_ins[i] = stand_in_of(query[i]);
    }
    rows.resize(width);
    found.clear();
    stack.clear();
    // Row 0 compares the query with an empty key, so each query letter costs a full edit: 0, 2, 4
    // and so on.
    for (std::size_t i = 0; i <= n; ++i) {
        rows[i] = static_cast<int>(i) * edit;
    }
    const auto reach = static_cast<std::size_t>(max_distance);
    // One above the limit is enough, since costs only grow along a path.
    const int out_of_reach = max_cost + 1;
    // The walk starts with the root's children and never tests the root, so an empty key is not
    // returned.
    stack.push_back(Frame{heads_[0].first_child, heads_[1].first_child, 0, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next_child >= f.end_child) {
            stack.pop_back();
            continue;
        }
        // Advanced before a child frame is pushed, so that the walk continues with the next
        // sibling when it comes back.
        const std::uint32_t child_index = f.next_child++;
        const NodeHead& child = heads_[child_index];
        // For a query of 5 letters and a distance of 1, a branch is left out if its longest key
        // has 3 letters or its shortest has 7.
        if (std::size_t{child.max_length} + reach < n || std::size_t{child.min_length} > n + reach) {
            continue; // every key below is too short or too long to be near
        }
        const std::size_t depth = f.depth + 1;
        const char32_t parent_ch = f.ch; // f may move when the stack grows below
        // Grown before the row pointers are taken, as resizing may move the buffer.
        if (rows.size() < (depth + 1) * width) {
            rows.resize((depth + 1) * width);
        }
        const int* prev = rows.data() + (depth - 1) * width;
        int* row = rows.data() + depth * width;
        const int* prev2 = depth >= 2 ? rows.data() + (depth - 2) * width : nullptr;
        row[0] = static_cast<int>(depth) * edit;
        int best = row[0];
        // Only the band of cells within max_distance of the diagonal can stay within max_cost;
        // the cells just outside it, which the next rows read, are marked out of reach.
        const std::size_t lo = depth > reach ? depth - reach : 1;
        const std::size_t hi = std::min(n, depth + reach);
        if (lo > 1) {
            row[lo - 1] = out_of_reach;
        }
        if (hi < n) {
            row[hi + 1] = out_of_reach;
            // The last cell is the cost of the whole query and is read below if a key ends here,
            // so it must not keep an old value when the band stops short of it.
            row[n] = out_of_reach;
        }
        const char32_t ch = child.ch;
        for (std::size_t i = lo; i <= hi; ++i) {
            const char32_t q = query[i - 1];
            const int cost = q == ch ? 0 : (stand_ins[i - 1] == ch ? stand_in : edit);
            // The cheapest of leaving out a letter on either side or matching the two letters at
            // their cost.
            int v = std::min(std::min(row[i - 1], prev[i]) + edit, prev[i - 1] + cost);
            // Two neighbouring letters in swapped order count as one edit, so teh is at cost 2
            // from the, not 4.
            if (prev2 != nullptr && i >= 2 && q == parent_ch && query[i - 2] == ch && q != ch) {
                v = std::min(v, prev2[i - 2] + edit);
            }
            row[i] = v;
            best = std::min(best, v);
        }
        if (child.has_record && row[n] <= max_cost) {
            const std::int32_t record = records_[child_index];
            const auto r = static_cast<std::size_t>(record);
            if (has_slot(r, slot) || (spellings && keys_[r].spelling)) {
                found.push_back(Found{record, row[n]});
            }
        }
        const std::uint32_t children_end = heads_[child_index + 1].first_child;
        // No cell further down can be cheaper than the cheapest in this row, so the branch is
        // dropped once that exceeds the limit.
        if (best <= max_cost && children_end > child.first_child) {
            stack.push_back(Frame{child.first_child, children_end, static_cast<std::uint32_t>(depth), ch});
        }
    }
    auto has_entry = [&](const Found& f) {
        return has_slot(static_cast<std::size_t>(f.record), slot);
    };
    auto length_gap = [&](const Found& f) {
        const std::size_t size = keys_[static_cast<std::size_t>(f.record)].key_length;
        return size > n ? size - n : n - size;
    };
    // Cheaper first, then keys the slot has, then those closest to the query's length, then key
    // order. Keys are distinct, so ties cannot remain and the result does not depend on how the
    // sort treats equals.
    const auto order = [&](const Found& a, const Found& b) {
        if (a.cost != b.cost) {
            return a.cost < b.cost;
        }
        if (has_entry(a) != has_entry(b)) {
            return has_entry(a);
        }
        if (length_gap(a) != length_gap(b)) {
            return length_gap(a) < length_gap(b);
        }
        return key_of(keys_[static_cast<std::size_t>(a.record)]) <
               key_of(keys_[static_cast<std::size_t>(b.record)]);
    };
    const std::size_t kept = std::min(limit, found.size());
    std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(), order);
    hits.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i) {
        const Found& f = found[i];
        // The distance is rounded up to whole edits: a cost of 1 is reported as 1 and a cost of 3
        // as 2. The exact cost is passed on beside it.
        hits.push_back(Hit{std::string(display_of(keys_[static_cast<std::size_t>(f.record)])),
                           (f.cost + edit - 1) / edit, f.cost, has_entry(f)});
    }
    return hits;
}

std::vector<SuggestionIndex::Hit> SuggestionIndex::with_prefix(std::u32string_view prefix, std::size_t limit,
                                                               std::uint32_t slot) const
{
    std::vector<Hit> hits;
    if (!built_ || prefix.empty() || limit == 0) {
        return hits;
    }
    const std::string utf8 = to_utf8(prefix);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), utf8,
                               [&](const Record& r, std::string_view k) { return key_of(r) < k; });
    std::vector<const Record*> matches;
    constexpr std::size_t scan_cap = 2000;
    for (std::size_t scanned = 0; it != keys_.end() && scanned < scan_cap; ++it, ++scanned) {
        if (!key_of(*it).starts_with(utf8)) {
            break;
        }
        if (it->key_length > prefix.size() && has_slot(static_cast<std::size_t>(it - keys_.begin()), slot)) {
            matches.push_back(&*it);
        }
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Record* a, const Record* b) { return a->key_length < b->key_length; });
    for (const Record* r : matches) {
        if (hits.size() >= limit) {
            break;
        }
        hits.push_back(Hit{std::string(display_of(*r)), 0, 0, true});
    }
    return hits;
}

} // namespace dorvanik
