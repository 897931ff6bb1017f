// Store: Pashto headwords found from Latin letters, through the romanization index.
#include "normalize.h"
#include "store.h"

#include <algorithm>
#include <unordered_set>

namespace dorvanik {

namespace {

// Edits between two short strings (code points), for telling apart matches of the same tier.
int distance(std::u32string_view a, std::u32string_view b)
{
    std::vector<int> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// As the store's near spellings: none for one or two letters, one up to six, two from seven.
int max_distance_for(std::size_t length)
{
    return length <= 2 ? 0 : length <= 6 ? 1 : 2;
}

} // namespace

// The entry a romanized word stands for in data: its own, else (a form) its headword's.
const Store::StoredEntry* Store::romanized_entry(const DirectionData& data, const RomanIndex::Match& m) const
{
    if (const StoredEntry* e = find(data, m.pashto_key)) {
        return e;
    }
    return m.head_key.empty() ? nullptr : find(data, m.head_key);
}

std::vector<Store::RomanizedHit> Store::find_romanized(const Direction& dir, std::string_view key,
                                                       std::size_t limit, bool near) const
{
    std::vector<RomanizedHit> out;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || dir.to_pashto || limit == 0 || romanizations_.size() == 0) {
        return out;
    }
    const std::string folded = roman_fold(key);
    const auto matches = romanizations_.find(key, near ? max_distance_for(to_u32(folded).size()) : 0);
    const std::u32string typed = to_u32(roman_plain(key));
    struct Ranked
    {
        const RomanIndex::Match* match;
        int rank;
        int closeness;
    };
    std::vector<Ranked> ranked;
    for (const auto& m : matches) {
        if (const StoredEntry* e = romanized_entry(*data, m)) {
            ranked.push_back(Ranked{&m, e->rank, distance(typed, to_u32(roman_letters(m.roman)))});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.match->tier != b.match->tier) {
            return a.match->tier < b.match->tier;
        }
        if (a.match->cost != b.match->cost) {
            return a.match->cost < b.match->cost;
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return a.closeness < b.closeness;
    });
    // A spelling that is a romanization, or folds to one, needs no guesses after it.
    const bool spelt = !ranked.empty() && ranked.front().match->tier != RomanIndex::Tier::near;
    for (const auto& r : ranked) {
        if (out.size() >= limit || (spelt && r.match->tier == RomanIndex::Tier::near)) {
            break;
        }
        out.push_back(RomanizedHit{std::string(r.match->pashto), std::string(r.match->pashto_key),
                                   std::string(r.match->roman), r.match->tier});
    }
    return out;
}

std::vector<std::string> Store::romanized_starting_with(const Direction& dir, std::string_view key,
                                                        std::size_t limit) const
{
    std::vector<std::string> out;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || dir.to_pashto || limit == 0 || romanizations_.size() == 0) {
        return out;
    }
    // A one-letter prefix begins a great many words: the best of the first thousand or so do.
    constexpr std::size_t scan_limit = 1024;
    const auto matches = romanizations_.starting_with(key, scan_limit);
    struct Ranked
    {
        const StoredEntry* entry;
        std::string_view shown; // the headword's first spelling, or the form
        bool form;              // a form of a headword, not one
        bool whole;
        RomanIndex::Tier tier;
        int rank;
        std::size_t length;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(matches.size());
    for (const auto& m : matches) {
        if (const StoredEntry* e = find(*data, m.pashto_key)) {
            ranked.push_back(Ranked{e, data->spellings[e->first_spelling], false, m.whole, m.tier, e->rank,
                                    m.roman.size()});
        } else if (const StoredEntry* h = romanized_entry(*data, m)) {
            // A form: offered as spelt, which a search takes to its headword.
            ranked.push_back(Ranked{h, m.pashto, true, m.whole, m.tier, h->rank, m.roman.size()});
        }
    }
    const auto ahead = [](const Ranked& a, const Ranked& b) {
        if (a.whole != b.whole) {
            return a.whole;
        }
        if (a.whole && a.tier != b.tier) {
            return a.tier < b.tier;
        }
        if (a.form != b.form) {
            return b.form; // headwords before the forms of headwords
        }
        if (a.rank != b.rank) {
            return a.rank < b.rank;
        }
        return a.length < b.length;
    };
    const std::size_t keep = std::min(limit, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep), ranked.end(),
                      ahead);
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < keep; ++i) {
        if (seen.insert(ranked[i].shown).second) {
            out.emplace_back(ranked[i].shown);
        }
    }
    // A slip in a whole word still finds it: near ones, where nothing begins so.
    if (out.empty()) {
        for (const auto& h : find_romanized(dir, key, limit, true)) {
            if (out.size() >= limit) {
                break;
            }
            const StoredEntry* e = find(*data, h.pashto_key);
            const std::string shown =
                e != nullptr ? std::string(data->spellings[e->first_spelling]) : h.pashto;
            if (std::find(out.begin(), out.end(), shown) == out.end()) {
                out.push_back(shown);
            }
        }
    }
    return out;
}

} // namespace dorvanik
