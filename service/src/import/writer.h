#pragma once
// Writes the dictionary database: keys are normalised here, so every row is findable the same
// way a query is. Duplicate pairs are ignored (the first source wins).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

#include "../core/result.h"
#include "forms.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dorvanik {

class DbWriter
{
public:
    DbWriter();
    ~DbWriter();
    DbWriter(const DbWriter&) = delete;
    DbWriter& operator=(const DbWriter&) = delete;

    // A new database at path (an existing file there is replaced).
    Result<void> create(const std::string& path);
    // An existing database, to add a dictionary to it; refused when its keys were made by other
    // key rules than this program's (see rekey).
    Result<void> open(const std::string& path);
    // An existing database whatever its key rules, to re-key it.
    Result<void> open_for_rekey(const std::string& path);
    struct Rekeyed
    {
        long pairs = 0;
        long words = 0; // Pashto spellings
    };
    // Makes every key again by this program's key rules and records them; counts what it wrote.
    Result<Rekeyed> rekey();

    bool set_language(std::string_view code, std::string_view name, int position);
    // The code of the language called name, or empty.
    std::string language_code(std::string_view name);
    std::int64_t source(std::string_view package, std::string_view category, std::string_view licence);
    // directions: schema::to_pashto | schema::from_pashto; note: shown beside the translation. True
    // when a new row was added.
    bool add_pair(std::string_view lang, std::string_view word, std::string_view ps, std::int64_t source_id,
                  int directions = 3, std::string_view note = {});
    // The Pashto words written so far by every source but except_source: each blank-separated
    // word of the pairs' Pashto side, and the word-list spellings.
    std::unordered_set<std::string> pashto_words_except(std::int64_t except_source);
    bool add_pashto_word(std::string_view word, std::int64_t source_id);
    // A form of headword (lang: schema::english_forms or schema::pashto_forms; pos as in the
    // vocabulary). True when a new row was added; false for a form already there, an empty or
    // invalid text, or a database made before forms.
    bool add_form(std::string_view lang, std::string_view headword, std::string_view pos,
                  const forms::Form& form);
    // A romanization of a Pashto spelling; true when new. False in a database without the table.
    bool add_romanization(std::string_view ps, std::string_view roman);
    // The romanization of the Pashto of the pair (lang, word, ps), where its word is said otherwise
    // than the spelling's first romanization; true when added. False when the pair has one already,
    // there is no such pair, or the database is without the table.
    bool add_pair_romanization(std::string_view lang, std::string_view word, std::string_view ps,
                               std::string_view roman);
    void set_meta(std::string_view key, std::string_view value);

    // Builds the indexes, commits and compacts. Nothing is visible before this. Without indexes
    // it only commits: for a database only ever read whole into memory.
    Result<void> finish(bool indexes = true);

private:
    Result<void> exec(const char* sql);
    Result<void> open_database(const std::string& path, bool check_rules);
    std::string key_rules();
    sqlite3_stmt* prepare(const char* sql);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_pair_ = nullptr;
    sqlite3_stmt* insert_note_ = nullptr; // null in a database without notes
    sqlite3_stmt* insert_word_ = nullptr;
    sqlite3_stmt* insert_form_ = nullptr; // null in a database without forms
    sqlite3_stmt* insert_source_ = nullptr;
    sqlite3_stmt* find_source_ = nullptr;
    sqlite3_stmt* insert_romanization_ = nullptr;      // null in a database without romanizations
    sqlite3_stmt* insert_pair_romanization_ = nullptr; // null in a database without them
};

} // namespace dorvanik
