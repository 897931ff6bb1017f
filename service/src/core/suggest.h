#pragma once
// Nearest-headword search for misses: a trie over normalised keys walked with a bounded
// edit-distance row (insertions, deletions, substitutions and swaps of neighbours). A Pashto
// letter typed with its Persian or Arabic stand-in (ښ/ش, ټ/ت, ...) costs half an edit.
//
// One index can serve several dictionaries at once: each key records the slots (dictionaries)
// that have it as an entry, and whether it is a spelling of the Pashto word list; a search asks
// for one slot. The Pashto side of every direction shares one index this way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanik {

class SuggestionIndex
{
public:
    struct Hit
    {
        std::string word; // the stored spelling, for display and for the search link
        int distance = 0; // in edits, a stand-in letter rounded up to one
        int cost = 0;     // in half edits: what hits are ordered by
        bool has_entry = false;
    };

    // Adds a key with an entry in slot, or (has_entry false) a spelling without one. The first
    // display spelling with an entry wins.
    void add(std::u32string_view key, std::string_view display, bool has_entry, std::uint32_t slot = 0);
    // Adds a key with an entry in each of slots.
    void add(std::u32string_view key, std::string_view display, const std::vector<std::uint32_t>& slots);
    // Must be called once after the last add() and before any search.
    void build();

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    // True when key is a spelling added without an entry.
    bool is_spelling(std::u32string_view key) const;
    // Keys within max_distance edits of query that have an entry in slot (or, with spellings,
    // are a spelling): cheapest first, then those with entries, then nearest in length.
    std::vector<Hit> near(std::u32string_view query, int max_distance, std::size_t limit,
                          std::uint32_t slot = 0, bool spellings = true) const;
    // Keys with an entry in slot that start with prefix (not the prefix itself), shortest first.
    std::vector<Hit> with_prefix(std::u32string_view prefix, std::size_t limit, std::uint32_t slot = 0) const;

private:
    // Keys and shown spellings live in pools, so that a record holds no allocation of its own.
    struct Record
    {
        std::uint32_t key_begin = 0;     // into key_pool_ (its end is where the next key begins)
        std::uint32_t key_length = 0;    // in code points
        std::uint32_t display_begin = 0; // into display_pool_
        std::uint32_t display_length = 0;
        bool spelling = false; // a word-list spelling
    };
    struct Added
    {
        std::uint32_t key_begin = 0; // into added_chars_
        std::uint32_t key_length = 0;
        std::uint32_t display_begin = 0; // into added_displays_
        std::uint32_t display_length = 0;
        std::uint32_t first_slot = 0; // into added_slots_
        std::uint32_t slot_count = 0; // 0: a spelling
    };
    // Nodes are laid out breadth first, a node's children side by side: the top levels, which
    // every search walks, lie together, and a node's children end where the next node's begin.
    // A search reads the head of every child it considers and the record only of a key it finds.
    struct NodeHead
    {
        char32_t ch = 0;
        std::uint32_t first_child = 0; // into heads_; the children end at the next head's first_child
        std::uint8_t min_length = 0;   // shortest and longest key below this node (at most 255), to
        std::uint8_t max_length = 0;   // skip subtrees whose keys are all too short or too long
        bool has_record = false;
    };

    void build_trie(const std::u32string& keys);
    bool has_slot(std::size_t record, std::uint32_t slot) const;
    const Record* lookup(std::u32string_view key) const;

    // A key in UTF-8 (after build()): up to where the next one begins.
    std::string_view key_of(const Record& r) const
    {
        const std::size_t end = &r == &keys_.back() ? key_pool_.size() : (&r)[1].key_begin;
        return std::string_view(key_pool_).substr(r.key_begin, end - r.key_begin);
    }
    std::u32string_view key_of(const Added& a) const
    {
        return std::u32string_view(added_chars_).substr(a.key_begin, a.key_length);
    }
    std::string_view display_of(const Record& r) const
    {
        return std::string_view(display_pool_).substr(r.display_begin, r.display_length);
    }
    void stage(std::u32string_view key, std::string_view display, std::uint32_t first_slot,
               std::uint32_t slot_count);

    std::vector<Added> added_;
    std::u32string added_chars_;
    std::string added_displays_;
    std::vector<std::uint32_t> added_slots_;
    std::string key_pool_; // the keys in UTF-8, in the order of keys_
    std::string display_pool_;
    std::vector<Record> keys_;         // sorted by key after build()
    std::vector<std::uint64_t> slots_; // words_per_record_ bits per record
    std::size_t words_per_record_ = 0;
    std::vector<NodeHead> heads_;       // heads_[0] is the root; one more at the end closes the last
    std::vector<std::int32_t> records_; // by node: index into keys_ when a key ends there, else -1
    bool built_ = false;
};

} // namespace dorvanik
