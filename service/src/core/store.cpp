/*
 * Answers dictionary searches from tables held in memory. A Direction leads to its language's
 * data, a search key leads to an entry there, and the entry's offsets and counts select its
 * spellings and translations from pools shared by that direction. Phrase and to-Pashto suggestion
 * indexes are derived from the same entries on first use, then only read. Results are copied out
 * as strings, while source and language records are handed out as pointers into the store.
 */
#include "store.h"

#include "key_words.h"
#include "lang_name.h"
#include "normalize.h"

#include <algorithm>
#include <span>
#include <utility>

namespace dorvanik {

namespace {

// Edits a near spelling may be away: none for one or two letters (those get prefixes), one up to
// six letters, two from seven. Two edits in a shorter word change a third of it and offer noise
// ("water": After, Layer, otter) at many times the cost.
int max_distance_for(std::size_t length)
{
    if (length <= 2) {
        return 0;
    }
    if (length <= 6) {
        return 1;
    }
    return 2;
}

} // namespace

const Language* Store::language(std::string_view code) const
{
    for (const auto& l : languages_) {
        if (l.code == code) {
            return &l;
        }
    }
    return nullptr;
}

// A language without pairs in the wanted direction counts as unknown, so its name alone is not
// enough. On false, out is left as it was.
bool Store::parse_direction(std::string_view lang, Direction& out) const
{
    const auto parsed = parse_lang_name(lang);
    if (!parsed) {
        return false;
    }
    for (std::uint32_t slot = 0; slot < languages_.size(); ++slot) {
        const Language& l = languages_[slot];
        if (l.name == parsed->name && (parsed->to_pashto ? l.to_pashto : l.from_pashto) > 0) {
            out = Direction{l.code, parsed->to_pashto, slot};
            return true;
        }
    }
    return false;
}

const Store::DirectionData* Store::data_for(const Direction& dir) const
{
    const auto& table = dir.to_pashto ? to_pashto_ : from_pashto_;
    // The slot is checked against the table before it indexes languages_, which relies on the
    // tables having no more slots than there are languages. The code must match too: a default
    // Direction has slot 0 but an empty code, and must not pass for the first language.
    if (dir.slot >= table.size() || languages_[dir.slot].code != dir.code) {
        return nullptr;
    }
    return &table[dir.slot];
}

const Store::StoredEntry* Store::find(const DirectionData& data, std::string_view key) const
{
    // The table yields entry numbers, and this gives it the key behind a number to compare with.
    const auto key_of = [&](std::uint32_t i) {
        return data.entries[i].key;
    };
    if (const std::uint32_t i = data.by_key.find(key, key_of); i != KeyTable::none) {
        return &data.entries[i];
    }
    // A blank typed where the stored word has none (or a joiner, which keys drop).
    if (key.find(' ') != std::string_view::npos) {
        // Tried only after the exact key, so a stored key that has the blank wins. With "ab cd"
        // typed, "abcd" is looked for next. The reverse is not tried: "abcd" does not find "ab cd"
        // here.
        std::string joined(key);
        joined.erase(std::remove(joined.begin(), joined.end(), ' '), joined.end());
        if (const std::uint32_t i = data.by_key.find(joined, key_of); i != KeyTable::none) {
            return &data.entries[i];
        }
    }
    return nullptr;
}

// Gives one entry or none, since a key has one entry holding all its spellings. An unknown
// direction, an empty key and a key not found all give an empty list.
std::vector<Entry> Store::lookup(const Direction& dir, std::string_view key, std::size_t limit,
                                 std::string_view typed) const
{
    std::vector<Entry> entries;
    const DirectionData* data = data_for(dir);
    const StoredEntry* e = data != nullptr && !key.empty() ? find(*data, key) : nullptr;
    if (e == nullptr) {
        return entries;
    }
    Entry out;
    out.id = e->id;
    const auto spellings = data->spellings.begin() + e->first_spelling;
    out.headword = spellings[0];
    // The first stored spelling is the default headword. With spellings A, B and C, typing C shows
    // C and sets typed_spelling; typing A, or something not stored, shows A with the flag unset.
    if (!typed.empty() && typed != out.headword &&
        std::find(spellings + 1, spellings + e->spelling_count, typed) != spellings + e->spelling_count) {
        out.headword = std::string(typed);
        out.typed_spelling = true;
    }
    // A limit of 0 still returns the entry, with no translations.
    const std::size_t count = std::min<std::size_t>(limit, e->translation_count);
    out.translations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const StoredTranslation& t = data->translations[e->first_translation + i];
        out.translations.push_back(translation(t));
    }
    entries.push_back(std::move(out));
    return entries;
}

const Store::PhraseIndex& Store::phrases_of(const DirectionData& data)
{
    // Threads that arrive while the index is being made wait here, and later calls go straight to
    // the return. The index keeps views of the entry keys, so the entries must not change
    // afterwards.
    std::call_once(data.phrases_made, [&] {
        PhraseIndex& index = data.phrases;
        const auto word_of = [&](std::uint32_t id) {
            return index.word_texts[id];
        };
        std::vector<std::string_view> words;
        std::vector<std::uint32_t> distinct;
        index.word_begin.reserve(data.entries.size() + 1);
        for (std::uint32_t i = 0; i < data.entries.size(); ++i) {
            // Recorded before either skip below, so that every entry has a start and word_begin[i
            // + 1] is the end of entry i. For the keys "a", "b c", "d" the array becomes 0, 0, 2,
            // 2: only the second entry has words.
            index.word_begin.push_back(static_cast<std::uint32_t>(index.words.size()));
            const std::string_view key = data.entries[i].key;
            if (!may_have_words(key)) {
                continue;
            }
            words_of(key, words);
            if (words.size() < 2) {
                continue;
            }
            for (const auto w : words) {
                // The next free id is offered for the word. Getting it back means the word is new
                // and its text must be appended, which keeps word_texts indexed by id; a known
                // word returns its earlier id.
                const auto next = static_cast<std::uint32_t>(index.word_texts.size());
                const std::uint32_t id = index.word_ids.insert(w, next, word_of);
                if (id == next) {
                    index.word_texts.push_back(w);
                }
                index.words.push_back(id);
            }
            // This entry's ids are the last ones in index.words. They are copied before sorting
            // because index.words must keep the order and repeats of the phrase. "a b a" stores
            // three words but only two uses, so a phrase is not listed twice under one word.
            distinct.assign(index.words.end() - static_cast<std::ptrdiff_t>(words.size()), index.words.end());
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            for (const auto w : distinct) {
                index.by_word.push_back(WordUse{w, i});
            }
        }
        index.word_begin.push_back(static_cast<std::uint32_t>(index.words.size()));
        // Sorts by word, then by entry. phrases() needs this for its binary search, and gets its
        // matches in entry order from it.
        std::sort(index.by_word.begin(), index.by_word.end());
        index.words.shrink_to_fit();
        index.word_texts.shrink_to_fit();
        index.by_word.shrink_to_fit();
    });
    return data.phrases;
}

std::vector<Entry> Store::phrases(const Direction& dir, std::string_view key, std::size_t limit) const
{
    std::vector<Entry> entries;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || key.empty() || limit == 0) {
        return entries;
    }
    // Keeps its memory between searches of a thread. The views in it point into key, so they hold
    // only for this call.
    thread_local std::vector<std::string_view> query_words;
    words_of(key, query_words);
    const PhraseIndex& index = phrases_of(*data);
    const auto word_of = [&](std::uint32_t id) {
        return index.word_texts[id];
    };
    std::vector<std::uint32_t> run;
    for (const auto w : query_words) {
        const std::uint32_t id = index.word_ids.find(w, word_of);
        if (id == KeyTable::none) {
            return entries; // a word no phrase has
        }
        run.push_back(id);
    }
    // Walk the shortest list of phrases holding one of the words.
    std::span<const WordUse> shortest;
    bool first = true;
    for (const auto t : run) {
        // The comparison looks at the word alone, so the range covers all entries using it,
        // whatever entry number the probe carries.
        const auto [lo, hi] =
            std::equal_range(index.by_word.begin(), index.by_word.end(), WordUse{t, 0},
                             [](const WordUse& a, const WordUse& b) { return a.word < b.word; });
        if (lo == hi) {
            return entries;
        }
        // The flag is needed because shortest starts with size 0, and no list could be smaller
        // than that.
        if (first || static_cast<std::size_t>(hi - lo) < shortest.size()) {
            shortest = std::span<const WordUse>(&*lo, static_cast<std::size_t>(hi - lo));
            first = false;
        }
    }
    for (const auto& use : shortest) {
        const StoredEntry& e = data->entries[use.entry];
        const auto words = index.words.begin() + index.word_begin[use.entry];
        const auto words_end = index.words.begin() + index.word_begin[use.entry + 1];
        // The list only proves that one of the words occurs. The search demands the whole run,
        // adjacent and in order: "b c" is found in "a b c" but not in "b a c". The entry equal to
        // the key itself is left out.
        if (e.key == key || std::search(words, words_end, run.begin(), run.end()) == words_end) {
            continue;
        }
        Entry out;
        out.id = e.id;
        out.headword = data->spellings[e.first_spelling];
        // Translations are stored ranked, so the first is the best; a phrase shows just that one.
        // This relies on an entry having at least one translation.
        const StoredTranslation& t = data->translations[e.first_translation];
        out.translations.push_back(translation(t));
        entries.push_back(std::move(out));
        if (entries.size() >= limit) {
            break;
        }
    }
    return entries;
}

const SuggestionIndex& Store::suggestions_of(const DirectionData& data)
{
    // The keys are what is matched, while the first stored spelling is what a hit shows. build()
    // must come after the last add and before any search.
    std::call_once(data.suggestions_made, [&] {
        for (const auto& e : data.entries) {
            data.suggestions.add(to_u32(e.key), data.spellings[e.first_spelling], true);
        }
        data.suggestions.build();
    });
    return data.suggestions;
}

std::vector<SuggestionIndex::Hit> Store::suggest(const Direction& dir, std::string_view key,
                                                 std::size_t limit) const
{
    std::vector<SuggestionIndex::Hit> out;
    const DirectionData* data = data_for(dir);
    const std::u32string query = to_u32(key);
    // The length limit of 64 is in code points, not bytes, as the query is already converted.
    if (data == nullptr || query.empty() || query.size() > 64 || limit == 0) {
        return out;
    }
    // One Pashto index serves every language, hence the slot passed to the searches below. The
    // near search asks for one more than limit because the query itself may come back at cost 0
    // and is then removed.
    const SuggestionIndex& index = dir.to_pashto ? suggestions_of(*data) : pashto_index_;
    // From Pashto, spellings of the word list count too: they help even where no translation
    // exists yet. One pass at the largest distance the query's length allows.
    auto near = index.near(query, max_distance_for(query.size()), limit + 1, dir.slot, !dir.to_pashto);
    // The query itself is never a suggestion (it can be a spelling without an entry).
    std::erase_if(near, [](const SuggestionIndex::Hit& h) { return h.cost == 0; });
    auto begins = index.with_prefix(query, limit, dir.slot);
    // Entries that begin with the query first, leaving room for a few near spellings.
    const std::size_t near_room = std::min<std::size_t>(3, near.size());
    // With limit 10, nine beginnings and six near spellings, seven beginnings go first, then the
    // near ones, of which three fit. With no near spellings no room is held back. With a limit of
    // 3 or less and as many near spellings, those go first.
    const std::size_t first_begins = std::min(begins.size(), limit > near_room ? limit - near_room : 0);
    std::vector<SuggestionIndex::Hit> ordered;
    ordered.reserve(begins.size() + near.size());
    for (std::size_t i = 0; i < first_begins; ++i) {
        ordered.push_back(std::move(begins[i]));
    }
    for (auto& h : near) {
        ordered.push_back(std::move(h));
    }
    // The beginnings held back come last and fill places left when near spellings are few or
    // repeat a word already taken.
    for (std::size_t i = first_begins; i < begins.size(); ++i) {
        ordered.push_back(std::move(begins[i]));
    }
    // An index holds each key once, with one spelling: the same spelling twice is the same key,
    // found by both lists.
    for (auto& h : ordered) {
        if (out.size() >= limit) {
            break;
        }
        if (std::none_of(out.begin(), out.end(),
                         [&](const SuggestionIndex::Hit& o) { return o.word == h.word; })) {
            out.push_back(std::move(h));
        }
    }
    return out;
}

std::vector<std::string> Store::starting_with(const Direction& dir, std::string_view key,
                                              std::size_t limit) const
{
    std::vector<std::string> out;
    const DirectionData* data = data_for(dir);
    if (data == nullptr || key.empty() || limit == 0) {
        return out;
    }
    const auto& entries = data->entries;
    // In sorted order the keys beginning with key stand together, starting at the first one not
    // less than it. The walk can therefore stop at the first key without that beginning.
    auto it = std::lower_bound(data->key_order.begin(), data->key_order.end(), key,
                               [&](std::uint32_t e, std::string_view k) { return entries[e].key < k; });
    // The best `limit` so far, best first. Keys come in order, so that a later headword takes a
    // place only when it ranks better: among equals the earlier key stays ahead.
    struct Pick
    {
        bool exact;
        int rank;
        std::uint32_t entry;
    };
    auto ahead = [](const Pick& a, const Pick& b) {
        return a.exact != b.exact ? a.exact : a.rank < b.rank;
    };
    std::vector<Pick> best;
    // One place more than limit, as a pick is inserted before the worst one is dropped.
    best.reserve(limit + 1);
    // The headword equal to key comes first in key order; after it, a full list of our core
    // vocabulary (the lowest rank) cannot be passed.
    constexpr int lowest_rank = -1;
    for (; it != data->key_order.end(); ++it) {
        const StoredEntry& e = entries[*it];
        if (!e.key.starts_with(key)) {
            break;
        }
        const Pick pick{e.key.size() == key.size(), e.rank, *it};
        if (best.size() == limit && !ahead(pick, best.back())) {
            // The last pick is the exact one only when limit is 1. Otherwise the walk goes on
            // while a better rank could still appear further along.
            if (best.back().exact || best.back().rank <= lowest_rank) {
                break;
            }
            continue;
        }
        // Inserting after equals keeps the earlier key ahead. With limit 2 and ranks 3, 1, 1 in
        // key order, the list goes from 3 to 1, 3 and then 1, 1, with the 3 dropped.
        best.insert(std::upper_bound(best.begin(), best.end(), pick, ahead), pick);
        if (best.size() > limit) {
            best.pop_back();
        }
    }
    out.reserve(best.size());
    for (const Pick& p : best) {
        const StoredEntry& e = entries[p.entry];
        out.emplace_back(data->spellings[e.first_spelling]);
    }
    return out;
}

bool Store::is_known_pashto(std::string_view key) const
{
    return pashto_index_.is_spelling(to_u32(key));
}

// Null for an unknown id. The pointer leads into the store's own map, so it must not outlive the
// store.
const SourceInfo* Store::source(std::int64_t id) const
{
    const auto it = sources_.find(id);
    return it == sources_.end() ? nullptr : &it->second;
}

std::vector<SourceInfo> Store::packages() const
{
    // Sources are merged by package name, summing their pairs; the map also puts the packages in
    // name order.
    std::map<std::string, SourceInfo> by_package;
    for (const auto& [id, s] : sources_) {
        auto& p = by_package[s.package];
        p.package = s.package;
        p.licence = s.licence;
        p.pairs += s.pairs;
        if (p.category.empty()) {
            p.category = s.category;
        } else if (p.category.find(s.category) == std::string::npos) {
            p.category += ", " + s.category;
        }
    }
    std::vector<SourceInfo> out;
    for (auto& [name, s] : by_package) {
        out.push_back(std::move(s));
    }
    // Being stable, the sort leaves packages with equal pair counts in name order.
    std::stable_sort(out.begin(), out.end(),
                     [](const SourceInfo& a, const SourceInfo& b) { return a.pairs > b.pairs; });
    return out;
}

std::string Store::meta(const std::string& key) const
{
    const auto it = meta_.find(key);
    // A missing key and an empty value look the same to the caller.
    return it == meta_.end() ? std::string() : it->second;
}

} // namespace dorvanik
