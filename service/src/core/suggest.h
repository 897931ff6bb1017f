#pragma once
// Nearest-headword search for misses: a trie over normalised keys walked with a bounded
// edit-distance row (insertions, deletions, substitutions and swaps of neighbours).
#include <cstddef>
#include <cstdint>
#include <optional>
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
        int distance = 0;
        bool has_entry = false;
    };

    // Adds a key; the first display spelling added for a key wins, and has_entry sticks once set.
    void add(std::u32string key, std::string display, bool has_entry);
    // Must be called once after the last add() and before any search.
    void build();

    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    std::optional<Hit> find(std::u32string_view key) const;
    // Keys within max_distance of query, nearest first, then those with entries, then shortest.
    std::vector<Hit> near(std::u32string_view query, int max_distance, std::size_t limit) const;
    // Keys that start with prefix (not the prefix itself), entries first, shortest first.
    std::vector<Hit> with_prefix(std::u32string_view prefix, std::size_t limit) const;

private:
    struct Record
    {
        std::u32string key;
        std::string display;
        bool has_entry = false;
    };
    struct Node
    {
        char32_t ch = 0;
        std::int32_t record = -1; // index into keys_ when a key ends here
        std::uint32_t first_child = 0;
        std::uint32_t child_count = 0;
        std::uint32_t min_length = 0; // shortest and longest key below this node, to skip
        std::uint32_t max_length = 0; // subtrees whose keys are all too short or too long
    };

    void build_trie();

    std::vector<Record> keys_; // sorted by key after build()
    std::vector<Node> nodes_;  // nodes_[0] is the root
    bool built_ = false;
};

} // namespace dorvanik
