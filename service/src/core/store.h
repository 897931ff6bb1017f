#pragma once
// The dictionary, read once from its SQLite database into memory at start: per direction, each
// search key with its stored spellings and ranked, de-duplicated translations; a word index for
// phrases; suggestion tries (one shared by the Pashto side of every direction). Read-only after
// open() but for a direction's phrase index and to-Pashto suggestion trie, each made once by the
// first search that needs it (under std::call_once), so safe to use from many threads at once.
#include "forms_index.h"
#include "key_table.h"
#include "result.h"
#include "romanization.h"
#include "suggest.h"

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik {

struct Language
{
    std::string code; // BCP 47, e.g. "de"
    std::string name; // ASCII letters only, e.g. "German"
    std::int64_t to_pashto = 0;
    std::int64_t from_pashto = 0;
};

struct Direction
{
    std::string code; // the language other than Pashto
    bool to_pashto = true;
    std::uint32_t slot = 0; // the language's place in languages()
};

struct SourceInfo
{
    std::string package;
    std::string category;
    std::string licence;
    std::int64_t pairs = 0;
};

struct Translation
{
    std::string text;
    std::int64_t source_id = 0;
    std::string note; // part of speech, sense, "plural of ..."; often empty
    // How its record says the Pashto of the pair, where that is not the spelling's romanization
    // (a word spelt like another: کرم, cabbage, karám); empty for the spelling's.
    std::string roman;
};

// Why an entry is on a page: the word searched is a form of its headword. The page says
// "children: plural of child" (as forms::describe does), or with the detail after the headword.
struct FormOf
{
    std::string form;
    std::string description;
    std::string detail;
};

struct Entry
{
    std::int64_t id = 0;  // the first pair row of the entry
    std::string headword; // in the source language of the lookup
    std::vector<Translation> translations;
    bool typed_spelling = false; // headword is the typed spelling, not the first one stored
    std::vector<FormOf> form_of; // the searched word's forms of this headword, when found so
};

// "children: plural of child", "وکړل: perfective past of کول, 3rd person plural".
std::string describe(const FormOf& f, std::string_view headword);

// A search as a result page shows it (Store::find_word).
struct Found
{
    std::vector<Entry> entries;
    bool spelling_matters = false; // another spelling of the same key could find other entries
};

class Store
{
public:
    // Reads the database at path, or says why it cannot.
    static Result<std::unique_ptr<Store>> open(const std::string& path);
    // The same, then each added database in turn (in the same layout: a user's dictionary), its
    // pairs after the main one's; an added database that cannot be read is left out and named in
    // failures with the reason.
    static Result<std::unique_ptr<Store>> open(const std::string& path, const std::vector<std::string>& added,
                                               std::vector<std::pair<std::string, std::string>>& failures);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::vector<Language>& languages() const { return languages_; }
    // Parses a lang value ("GermanToPashto", "PashtoToEnglish"); false when unknown.
    bool parse_direction(std::string_view lang, Direction& out) const;
    const Language* language(std::string_view code) const;

    // The entry whose key in the lookup's source language equals key (or equals it without its
    // blanks), with at most limit translations; typed, when stored as such, is the headword shown.
    std::vector<Entry> lookup(const Direction& dir, std::string_view key, std::size_t limit,
                              std::string_view typed = {}) const;
    // The entries a result page shows for a search of typed (whose key is key), at most limit
    // translations each: the entry of the word spelt exactly as typed (NFC), then the entries of
    // the headwords it is a form of (spelt so), then what only folds the same (the rest of the
    // key's entry, the headwords of forms that fold the same), each entry once.
    // A word that finds nothing is tried again without what text often joins to it: from Pashto a
    // د (of) before it (دافغانستان, ددې), from English a possessive 's after it (America's); the
    // entries found so say so on their first line.
    Found find_word(const Direction& dir, std::string_view key, std::string_view typed,
                    std::size_t limit) const;
    // The forms of headwords, for inflection tables.
    const FormsIndex& forms() const { return forms_; }
    // Entries with more than one word that contain key as a word or run of words.
    std::vector<Entry> phrases(const Direction& dir, std::string_view key, std::size_t limit) const;
    // For a miss: headwords that begin with key first, then near spellings (edit distance).
    std::vector<SuggestionIndex::Hit> suggest(const Direction& dir, std::string_view key,
                                              std::size_t limit) const;
    // Headwords that begin with key, best first: the headword equal to key, then by the rank of
    // their best translation (our core vocabulary first), then in the order of their keys.
    std::vector<std::string> starting_with(const Direction& dir, std::string_view key,
                                           std::size_t limit) const;
    // A Pashto spelling known from the word list, even without a translation.
    bool is_known_pashto(std::string_view key) const;

    // The romanization shown beside a Pashto spelling; empty when there is none.
    std::string_view romanization(std::string_view pashto) const { return romanizations_.roman_of(pashto); }
    std::size_t romanization_count() const { return romanizations_.size(); }
    struct RomanizedHit
    {
        std::string pashto;     // the Pashto word: a headword of dir, or a form of one
        std::string pashto_key; // its key
        std::string roman;      // the romanization it was found by
        RomanIndex::Tier tier = RomanIndex::Tier::exact;
    };
    // From Pashto, a key in Latin letters: the headwords of dir it is a romanization of, exact
    // ones first, then folded ones, or else (with near) those a few edits away;
    // within each, our core vocabulary first and the romanization closest to what was typed.
    std::vector<RomanizedHit> find_romanized(const Direction& dir, std::string_view key, std::size_t limit,
                                             bool near) const;
    // The same for a prefix in Latin letters: the headwords it spells whole first (a form too, as
    // spelt), then those whose romanization begins with it (best rank and shortest first), or
    // where there are none, near ones; each in its first stored spelling.
    std::vector<std::string> romanized_starting_with(const Direction& dir, std::string_view key,
                                                     std::size_t limit) const;

    const SourceInfo* source(std::int64_t id) const;
    // One row per package, with licence and the number of pairs it gave.
    std::vector<SourceInfo> packages() const;
    std::int64_t pashto_word_count() const { return pashto_words_; }
    std::string meta(const std::string& key) const;

private:
    // Texts live once each in arena_; entries point into it and into their direction's pools.
    struct StoredTranslation
    {
        std::string_view text;
        std::uint32_t source = 0; // into source_ids_
        std::uint32_t note = 0;   // into notes_ (0: none) and note_romans_
    };
    struct StoredEntry
    {
        std::int64_t id = 0;
        std::string_view key;
        std::uint32_t first_spelling = 0; // into spellings, first stored first
        std::uint32_t spelling_count = 0;
        std::uint32_t first_translation = 0; // into translations, ranked
        std::uint32_t translation_count = 0;
        std::uint32_t first_variant = 0; // into variants: the key's entry of each spelling alone
        std::int8_t rank = 0;            // of the best translation: our core vocabulary lowest
        std::uint8_t variant_count = 0;  // none when the key has one spelling
    };
    struct WordUse
    {
        std::uint32_t word = 0; // word id
        std::uint32_t entry = 0;
        auto operator<=>(const WordUse&) const = default;
    };
    // The words of a direction's entries of more than one word, for phrases().
    struct PhraseIndex
    {
        std::vector<std::uint32_t> words;      // word ids, entry after entry
        std::vector<std::uint32_t> word_begin; // by entry: where its words begin (one more at the end)
        std::vector<WordUse> by_word;          // sorted: for each word id, the phrases that have it
        // Ids of the words, and each id's word (a view into the stored texts).
        KeyTable word_ids;
        std::vector<std::string_view> word_texts;
    };
    struct DirectionData
    {
        std::vector<StoredEntry> entries;  // by first pair row
        std::vector<StoredEntry> variants; // of keys with several spellings: one per spelling
        std::vector<std::string_view> spellings;
        std::vector<StoredTranslation> translations;
        KeyTable by_key;                      // entries by key
        std::vector<std::uint32_t> key_order; // entries sorted by key: headwords by their beginning
        // Made by the first search that asks for phrases (phrases_of), as few directions are used.
        mutable std::once_flag phrases_made;
        mutable PhraseIndex phrases;
        // To Pashto only (from Pashto uses pashto_index_), made by the first search that needs it
        // (suggestions_of): most directions are never asked for one.
        mutable std::once_flag suggestions_made;
        mutable SuggestionIndex suggestions;
    };
    class Loader;

    Store() = default;
    const DirectionData* data_for(const Direction& dir) const;
    static const SuggestionIndex& suggestions_of(const DirectionData& data);
    static const PhraseIndex& phrases_of(const DirectionData& data);
    const StoredEntry* find(const DirectionData& data, std::string_view key) const;
    const StoredEntry* romanized_entry(const DirectionData& data, const RomanIndex::Match& m) const;
    // The variant of e spelt exactly spelling, or null.
    static const StoredEntry* variant(const DirectionData& data, const StoredEntry& e,
                                      std::string_view spelling);
    Entry make_entry(const DirectionData& data, const StoredEntry& e, std::size_t limit) const;
    Translation translation(const StoredTranslation& t) const
    {
        return Translation{
            std::string(t.text), source_ids_[t.source], std::string(notes_[t.note]),
            std::string(t.note < note_romans_.size() ? note_romans_[t.note] : std::string_view())};
    }
    // find_word of the word as written, with no second try.
    Found find_spelt(const Direction& dir, std::string_view key, std::string_view typed,
                     std::size_t limit) const;

    std::vector<Language> languages_;
    std::map<std::int64_t, SourceInfo> sources_;
    std::map<std::string, std::string, std::less<>> meta_;
    std::vector<DirectionData> to_pashto_;   // by language slot
    std::vector<DirectionData> from_pashto_; // by language slot
    SuggestionIndex pashto_index_;           // Pashto keys of every direction and the word list
    RomanIndex romanizations_;
    std::vector<std::unique_ptr<char[]>> arena_;
    std::vector<std::int64_t> source_ids_;                    // of the translations' sources
    std::vector<std::string_view> notes_{std::string_view()}; // each note once (texts in arena_)
    // By note number: the record's own romanization of the pair's Pashto, for the few pairs of a
    // word spelt like another, which have a note number of their own; shorter than notes_.
    std::vector<std::string_view> note_romans_;
    FormsIndex forms_;
    std::int64_t pashto_words_ = 0;
};

} // namespace dorvanik
