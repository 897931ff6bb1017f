#pragma once
// Read-only access to the dictionary database: exact lookups on the normalised-key columns,
// phrases through the full-text index, and in-memory suggestion indexes built at open time.
// Safe to use from many threads at once.
#include "suggest.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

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
};

struct Entry
{
    std::int64_t id = 0;  // the first pair row of the entry
    std::string headword; // in the source language of the lookup
    std::vector<Translation> translations;
};

class Store
{
public:
    // Opens path read-only; on failure returns nullptr and sets error.
    static std::unique_ptr<Store> open(const std::string& path, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::vector<Language>& languages() const { return languages_; }
    // Parses a lang value ("GermanToPashto", "PashtoToEnglish"); false when unknown.
    bool parse_direction(std::string_view lang, Direction& out) const;
    const Language* language(std::string_view code) const;

    // The entry whose key in the lookup's source language equals key (none or one), with at most
    // limit translations; typed, when stored as such, is the headword shown.
    std::vector<Entry> lookup(const Direction& dir, const std::string& key, std::size_t limit,
                              std::string_view typed = {}) const;
    // Entries with more than one word that contain key as a word or phrase.
    std::vector<Entry> phrases(const Direction& dir, const std::string& key, std::size_t limit) const;
    // Headwords near key (edit distance) and headwords it begins, for a miss.
    std::vector<SuggestionIndex::Hit> suggest(const Direction& dir, const std::string& key,
                                              std::size_t limit) const;
    // A Pashto spelling known from the word list, even without a translation.
    bool is_known_pashto(const std::string& key) const;

    const SourceInfo* source(std::int64_t id) const;
    // One row per package, with licence and the number of pairs it gave.
    std::vector<SourceInfo> packages() const;
    std::int64_t pashto_word_count() const { return pashto_words_; }
    std::string meta(const std::string& key) const;

private:
    struct Connection;
    class Lease;
    Store() = default;
    std::unique_ptr<Connection> connect(std::string& error) const;
    bool load(std::string& error);
    const SuggestionIndex* index_for(const Direction& dir) const;

    std::string uri_;
    std::vector<Language> languages_;
    std::map<std::int64_t, SourceInfo> sources_;
    std::map<std::string, std::string> meta_;
    std::map<std::string, SuggestionIndex, std::less<>> to_pashto_index_;   // by language code
    std::map<std::string, SuggestionIndex, std::less<>> from_pashto_index_; // by language code
    SuggestionIndex pashto_words_index_;
    std::int64_t pashto_words_ = 0;
    mutable std::mutex pool_mutex_;
    mutable std::vector<std::unique_ptr<Connection>> pool_;
};

} // namespace dorvanik
