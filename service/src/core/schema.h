#pragma once
// The dictionary database layout, shared by the importer that writes it and the store that reads it.
// One row of `pair` links a word of another language with a Pashto word; `directions` says which
// way it may be looked up (1: to Pashto, 2: from Pashto), so one row serves both directions.
// `pair_note` gives a pair a short note shown beside its translation (part of speech, sense, "plural
// of ..."); a database made before it existed has no such table, and its pairs no notes.
// `form` holds the inflected and variant forms of headwords, made by rule at build time: English
// forms (`lang` "en") of the English headwords, Pashto forms ("ps") of the Pashto ones, each with
// what it is and its place in the headword's inflection table (empty when in none); a database
// made before it existed has no such table, and no forms.
// `romanization` gives Pashto spellings in Latin letters (the first of a spelling is the one shown);
// a database made before it has none. `pair_romanization` gives a pair the romanization of its
// Pashto where that word is said otherwise than the spelling's first romanization (کرم, cabbage,
// karám; the district Kurám): a database made before it has none, and every pair the spelling's.

#include <map>
#include <string>
#include <string_view>

namespace dorvanik::schema {

inline constexpr int format_version = 1;
// meta key: the version of the key rules (normalize.h) the word_key, ps_key and pashto_word keys
// were made with.
inline constexpr const char* key_rules_key = "key_rules";

// The key rules a database records; one made before they were recorded used the first rules.
inline std::string key_rules_of(const std::map<std::string, std::string, std::less<>>& meta)
{
    const auto it = meta.find(key_rules_key);
    return it == meta.end() ? std::string("1") : it->second;
}
// The source category of our own core vocabulary: ranked first, named first on the pages.
inline constexpr const char* core_vocabulary_category = "core vocabulary";
// The source category of our own names of people and places (names-en-ps.tsv).
inline constexpr const char* names_category = "names";
// The languages of the form table: English forms of English headwords, Pashto of Pashto ones.
inline constexpr const char* english_forms = "en";
inline constexpr const char* pashto_forms = "ps";
// The source category of the Pashto spellings of the word list (pashto_word), named with their count.
inline constexpr const char* pashto_spellings_category = "Pashto word list (spellings)";
// The source category of what the English forms are made from (WordNet's exception lists): a
// source of forms, not of pairs, named apart on the pages.
inline constexpr const char* english_forms_category = "WordNet exception lists (English forms)";
// The source category of a dictionary the user put in the dictionaries folder begins so
// ("user dictionary, English to Pashto"); ranked last, named apart on the pages.
inline constexpr std::string_view user_dictionary_category = "user dictionary";
inline bool is_user_dictionary(std::string_view category)
{
    return category.substr(0, user_dictionary_category.size()) == user_dictionary_category;
}
// What the pages say of a user dictionary's licence: we do not know it.
inline constexpr const char* user_dictionary_licence = "supplied by the user";

// The parts of speech of our vocabulary's records: the code a record gives (its pos column, and
// the form table's for its forms) and the name its pairs' notes begin with ("noun (m.); ...").
struct PartOfSpeech
{
    std::string_view code;
    std::string_view name;
};
inline constexpr PartOfSpeech parts_of_speech[] = {
    {"n", "noun"},           {"v", "verb"},
    {"adj", "adjective"},    {"adv", "adverb"},
    {"pron", "pronoun"},     {"prep", "preposition"},
    {"conj", "conjunction"}, {"det", "determiner"},
    {"num", "number"},       {"interj", "interjection"},
    {"phrase", "phrase"},
};
// The name of a part of speech by its code; empty for a code that is none.
inline constexpr std::string_view pos_name(std::string_view code)
{
    for (const auto& p : parts_of_speech) {
        if (p.code == code) {
            return p.name;
        }
    }
    return {};
}
// The code of the part of speech a pair's note names first ("noun (m.); a sense" gives "n"); empty
// for a note that begins otherwise (or a pair without one).
inline constexpr std::string_view pos_of_note(std::string_view note)
{
    const std::size_t end = note.find_first_of(" ;");
    const std::string_view first = note.substr(0, end);
    for (const auto& p : parts_of_speech) {
        if (p.name == first) {
            return p.code;
        }
    }
    return {};
}

inline constexpr int to_pashto = 1;
inline constexpr int from_pashto = 2;

inline constexpr const char* create_sql = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE language(code TEXT PRIMARY KEY, name TEXT NOT NULL UNIQUE, position INTEGER NOT NULL);
CREATE TABLE source(
    id INTEGER PRIMARY KEY,
    package TEXT NOT NULL,
    category TEXT NOT NULL,
    licence TEXT NOT NULL,
    UNIQUE(package, category));
CREATE TABLE pair(
    id INTEGER PRIMARY KEY,
    lang TEXT NOT NULL,
    word TEXT NOT NULL,
    word_key TEXT NOT NULL,
    ps TEXT NOT NULL,
    ps_key TEXT NOT NULL,
    directions INTEGER NOT NULL DEFAULT 3,
    source_id INTEGER NOT NULL REFERENCES source(id),
    UNIQUE(lang, word, ps));
CREATE TABLE pair_note(pair_id INTEGER PRIMARY KEY REFERENCES pair(id), note TEXT NOT NULL);
CREATE TABLE form(
    id INTEGER PRIMARY KEY,
    lang TEXT NOT NULL,
    headword TEXT NOT NULL,
    pos TEXT NOT NULL DEFAULT '',
    form TEXT NOT NULL,
    form_key TEXT NOT NULL,
    roman TEXT NOT NULL DEFAULT '',
    description TEXT NOT NULL,
    detail TEXT NOT NULL DEFAULT '',
    inflection_table TEXT NOT NULL DEFAULT '',
    table_row TEXT NOT NULL DEFAULT '',
    table_column TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX form_once ON form(
    lang, headword, form, description, detail, inflection_table, table_row, table_column);
CREATE TABLE pashto_word(key TEXT PRIMARY KEY, word TEXT NOT NULL, source_id INTEGER NOT NULL) WITHOUT ROWID;
CREATE TABLE romanization(ps TEXT NOT NULL, roman TEXT NOT NULL, UNIQUE(ps, roman));
CREATE TABLE pair_romanization(pair_id INTEGER PRIMARY KEY REFERENCES pair(id), roman TEXT NOT NULL);
CREATE VIRTUAL TABLE pair_fts USING fts5(
    word_key, ps_key, content='pair', content_rowid='id', tokenize='unicode61 remove_diacritics 0');
)sql";

// Keeps the importer from writing a form twice; of no use to a reader, so dropped at the end.
inline constexpr const char* drop_build_indexes_sql = "DROP INDEX IF EXISTS form_once;";

// Built after the bulk insert, which is faster than keeping them up to date row by row.
inline constexpr const char* index_sql = R"sql(
CREATE INDEX IF NOT EXISTS pair_by_word ON pair(lang, word_key);
CREATE INDEX IF NOT EXISTS pair_by_ps ON pair(lang, ps_key);
INSERT INTO pair_fts(pair_fts) VALUES('rebuild');
)sql";

} // namespace dorvanik::schema
