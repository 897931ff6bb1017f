#pragma once
// Pashto in Latin letters. The romanization shown beside a Pashto word, and the index that finds a
// Pashto word from a Latin spelling as learners write it (kor, khaza, obuh). Every romanization is
// reduced to a folded key that forgets what learners write in many ways: vowel length (aa/a,
// ee/i, oo/u, and o with u), accents and the dots of the retroflex letters, the spellings of ښ
// (x, sh, kh), of ږ (g, zh), ts/s, dz/z, ch/c, q/k, v/w, apostrophes, blanks and hyphens, a final
// h after a vowel and the endings ay/ai/ey/ei. ə, which learners write as a, e, i, u or leave
// out, gives one key for each of those readings.
#include "forms_index.h"
#include "suggest.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dorvanik {

// True when a search key holds a Latin letter (or ə): in a from-Pashto search, Pashto typed in
// Latin letters.
bool has_latin_letter(std::string_view key);

// The letters of a search key that a romanization is compared by: blanks, hyphens, apostrophes
// and other marks left out ("x̌ədzá" and "Xədza" are both "xədza").
std::string roman_plain(std::string_view key);

// The letters of a stored romanization that roman_plain() keeps of its key ("x̌ədzá": "xədza"),
// made without ICU for the letters of the scheme.
std::string roman_letters(std::string_view roman);

// The folded key of a typed spelling (a search key), ə read as a. With prefix set, the end of the
// word is not treated as one (a final h is kept; ai stays ai).
std::string roman_fold(std::string_view key, bool prefix = false);

// The folded keys a stored romanization is found by: one for each reading of its ə.
std::vector<std::string> roman_fold_readings(std::string_view key);

class RomanIndex
{
public:
    // How a romanization matched a typed spelling, best first.
    enum class Tier : std::uint8_t
    {
        exact,
        folded,
        near
    };
    struct Match
    {
        std::string_view pashto;     // the Pashto word
        std::string_view pashto_key; // its search key
        std::string_view head_key;   // of a form: its headword's key; else empty
        std::string_view roman;      // its romanization as stored
        Tier tier = Tier::exact;
        int cost = 0;      // of a near match: in half edits on the folded key
        bool whole = true; // the whole key, not only its beginning
    };

    // A romanization of a headword's Pashto spelling pashto (whose search key is pashto_key), as
    // stored (roman); the index keeps copies. The first romanization of a spelling is the one
    // shown; the same one again adds nothing.
    void add(std::string_view pashto, std::string_view pashto_key, std::string_view roman);
    // The romanized Pashto forms of forms (which must outlive the index), found by their folded
    // keys only, each ə of a form read the same way throughout (as a, e or u, or left out), and
    // not known to roman_of() (a form's table shows its romanization). A hash of each key is
    // kept, not the key.
    void add_forms(const FormsIndex& forms);
    // Must be called once after the last add() and before anything is asked.
    void build();

    // Pashto spellings with a romanization of their own (forms aside).
    std::size_t size() const { return by_pashto_.size(); }
    // The romanization shown for a Pashto spelling; empty when none.
    std::string_view roman_of(std::string_view pashto) const;
    // The Pashto words whose romanization the typed key (a search key) is, exactly or folded, or,
    // with max_distance above 0, within that many edits of folded; each word once, at its best
    // tier, in tier order (near ones cheapest first).
    std::vector<Match> find(std::string_view key, int max_distance) const;
    // Prefix matches for the list under a word field: the whole-word matches of find() first,
    // then the Pashto words whose folded key begins with a reading of the typed prefix (its last
    // letter may begin a pair such as dz or kh), in key order, from at most scan_limit keys.
    std::vector<Match> starting_with(std::string_view key, std::size_t scan_limit) const;

private:
    struct Record
    {
        std::string_view pashto;
        std::string_view pashto_key;
        std::string_view head_key;
        std::string_view roman;
    };
    // A key in pool_ and the record it finds.
    struct Keyed
    {
        std::uint32_t begin = 0;
        std::uint32_t record = 0;
        std::uint16_t length = 0;
    };

    void add_record(const Record& r);
    void collect_forms(std::string_view folded, std::vector<Match>& out,
                       std::unordered_set<std::string_view>& seen) const;
    std::string_view key_of(const Keyed& k) const
    {
        return std::string_view(pool_).substr(k.begin, k.length);
    }
    void index_key(std::vector<Keyed>& keys, std::string_view key, std::uint32_t record);
    // Adds the matches of the records found by keys equal to key (or, with prefix, beginning with
    // it) in sorted, each Pashto word once.
    void collect(const std::vector<Keyed>& sorted, std::string_view key, bool prefix, Tier tier,
                 std::size_t limit, std::vector<Match>& out,
                 std::unordered_set<std::string_view>& seen) const;

    std::string_view keep(std::string_view s);
    std::vector<std::unique_ptr<char[]>> texts_; // copies of the headwords' texts, in blocks
    char* text_next_ = nullptr;                  // where the next text goes in the last block
    std::size_t text_room_ = 0;                  // left there
    std::string pool_;                           // the plain and folded keys, one after another
    std::vector<Record> records_;
    std::vector<std::pair<std::string_view, std::uint32_t>> by_pashto_; // sorted: the first of each
    std::unordered_map<std::string_view, std::uint32_t> first_of_;      // until build()
    std::vector<Keyed> plain_;                                          // sorted
    std::vector<Keyed> folded_;                                         // sorted
    SuggestionIndex near_;         // the distinct near keys of the headwords, each shown as itself
    std::vector<Keyed> near_pool_; // until build(): those keys
    const FormsIndex* forms_ = nullptr;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> form_keys_; // sorted: a key's hash, a form
};

} // namespace dorvanik
