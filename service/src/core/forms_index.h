#pragma once
// The forms of headwords (the database's form table), in memory: which headwords a word as it
// stands in a text is a form of, and each headword's forms in the order of its inflection table.
// Texts are kept once each, one after another in one buffer that forms and headwords hold places
// in; labels (what a form is, its row and column) are few and kept once each. Read-only after
// read().
#include "key_table.h"
#include "result.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace dorvanik {

// A form as the pages show it: views into the index.
struct FormView
{
    std::string_view text;
    std::string_view roman;
    std::string_view description;
    std::string_view detail;
    std::string_view table;
    std::string_view row;
    std::string_view column;
    std::string_view pos; // its headword's part of speech (a record's code: n, v, adj); may be empty
};

// True when a form of part of speech form_pos belongs on the page of a record of record_pos: a
// noun's, a verb's or an adjective's forms on that record's page only (and those of no known part
// of speech on every page); on a record of another part of speech or none known, every form.
bool fits_record(std::string_view form_pos, std::string_view record_pos);

class FormsIndex
{
public:
    enum class Side : std::uint8_t
    {
        English,
        Pashto
    };

    struct Match
    {
        std::string_view headword;
        std::string_view head_key;   // the headword's search key
        std::vector<FormView> forms; // those of its forms that match, in stored order
        bool exact = false;          // one of them is spelt exactly as typed
    };

    // Reads the form table of db (none in a database made before forms).
    Result<void> read(sqlite3* db);

    // The headwords with a form whose key is key: those with a form spelt as typed (NFC) first,
    // then the others, each in the order first stored; of an exact one only its exact forms.
    std::vector<Match> headwords_of(Side side, std::string_view key, std::string_view typed) const;
    // The forms of headword (spelt so, else the first headword of its key), in stored order.
    std::vector<FormView> forms_of(Side side, std::string_view headword, std::string_view key) const;
    // The forms of headword spelt exactly so (no key made: cheap where most words have none).
    std::vector<FormView> forms_of(Side side, std::string_view headword) const;
    // True when headword (spelt so) has a form in a table that fits a record of record_pos
    // (fits_record; empty: any record) (cheap; no allocation).
    bool has_table(Side side, std::string_view headword, std::string_view record_pos = {}) const;
    // True when a form of some headword has key (cheap; no allocation).
    bool has_key(Side side, std::string_view key) const;

    std::size_t size(Side side) const { return sides_[index(side)].forms.size(); }
    // A form of side with its key and its headword's key, by its place (below size(side)).
    struct Romanized
    {
        std::string_view text;
        std::string_view key;
        std::string_view roman;
        std::string_view head_key;
    };
    Romanized form_at(Side side, std::uint32_t i) const
    {
        const SideData& data = sides_[index(side)];
        const StoredForm& f = data.forms[i];
        return Romanized{text(f.text), text(f.key), text(f.roman), text(data.headwords[f.headword].key)};
    }

private:
    // A text's place in texts_.
    struct Text
    {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
        bool operator==(const Text&) const = default; // the same text: each is kept once
    };
    struct StoredForm
    {
        Text text;
        Text key;
        Text roman;
        std::uint32_t headword = 0; // into headwords
        std::uint16_t description = 0;
        std::uint16_t detail = 0;
        std::uint16_t table = 0;
        std::uint16_t row = 0;
        std::uint16_t column = 0;
        std::uint16_t pos = 0; // a label too (it fills what the others leave of the last word)
    };
    struct Headword
    {
        Text text;
        Text key;
        std::uint32_t first = 0; // into forms
        std::uint32_t count = 0;
    };
    struct SideData
    {
        std::vector<StoredForm> forms;         // by headword, stored order within each
        std::vector<Headword> headwords;       // in the order first stored
        std::vector<std::uint32_t> by_key;     // forms sorted by key
        std::vector<std::uint32_t> head_order; // headwords sorted by key
        KeyTable by_headword;                  // headwords by their text
    };
    std::vector<FormView> all_forms(const SideData& data, const Headword& h) const;
    std::uint32_t find_headword(const SideData& data, std::string_view headword) const;
    std::string_view text(Text t) const { return std::string_view(texts_).substr(t.begin, t.size); }

    static std::size_t index(Side side) { return side == Side::English ? 0 : 1; }
    FormView view(const StoredForm& f) const;
    std::uint16_t label(std::string_view s);

    SideData sides_[2];
    std::string texts_;
    std::deque<std::string> labels_{std::string()}; // labels_[0] is empty; never moved
};

} // namespace dorvanik
