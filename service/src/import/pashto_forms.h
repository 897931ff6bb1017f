#pragma once
// Pashto inflection: the reader of the inflection files (service/data/vocabulary/inflection/*.tsv;
// the vocabulary README describes their columns and class codes) and the generator that makes
// every form of a headword from its line: a noun's cases and numbers, an adjective's genders, a
// verb's tenses, aspects, persons, imperatives and participles, a pronoun's or a determiner's
// own small table.
//
// The forms of a headword include its own cell (a noun's direct singular, a verb's infinitive),
// so that its table is whole; a page shows no form line for the form that is the headword itself.
// Spellings of real text that the search keys fold (ي ی ې ۍ ئ, ك ک, گ ګ) are not made again,
// with one exception; spellings the keys keep apart are made beside the standard one: the
// perfective with و apart (و کړل beside وکړل), the southern س of کېدل's perfective (سو beside
// شو), the negative ن- joined (نشي, نکړ, نلري); and ی for ې in -ېږ- and -ېد- (کیږي beside
// کېږي), which the keys fold, so that a page can name the spelling real text has.
#include "forms.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvanik::pashto_forms {

// A stem or a form written out in a line, with its romanization (empty when unknown).
struct Stem
{
    std::string text;
    std::string roman;
};

struct Item
{
    std::string key; // "pl", "pres", "obl", ...
    Stem value;
};

struct Line
{
    std::string file; // as given to parse(); reports name it
    int number = 0;
    std::string lemma; // the headword as the records write it: noun direct singular, adjective
                       // masculine direct singular, verb infinitive (compound verbs as written)
    std::string pos;   // n, adj, v; pron, det, num for the words with tables of their own
    std::string cls;   // the inflection class: "f-a", "a-ay", "v", "v-phr", ...
    std::vector<Item> items;
    std::string note;

    // The first item with this key, or nullptr.
    const Stem* item(std::string_view key) const;
    std::vector<Stem> all(std::string_view key) const;
};

struct Problem
{
    std::string file;
    int number = 0;
    std::string message;
};

// "inflection/verbs.tsv:12: unknown class "v-x" for a verb"
std::string to_string(const Problem& p);

struct Book
{
    std::vector<Line> lines;
    std::vector<Problem> problems; // every malformed line, in order

    const Line* find(std::string_view lemma, std::string_view pos) const;
};

// Reads one file's text into book; file names the file in reports.
void parse(std::string_view text, std::string_view file, Book& book);

// Checks what no single line can: the verb a compound builds on has its own line, and no headword
// has two lines. Adds a problem for each line that fails.
void check_references(Book& book);

// Every *.tsv of dir, in name order, then check_references; problems name the file within dir
// ("core.tsv"). A file that cannot be read, or a folder with none, is a problem too.
Book read_folder(const std::string& dir);

// The forms of line's headword, given the headword's romanization (empty when unknown; a compound
// verb's words each take the matching word of it). Compound and prefixed verbs find the verb they
// build on in book. A line of a book with problems may give fewer forms; never call it on one
// that check_references has not seen.
forms::Forms generate(const Book& book, const Line& line, std::string_view roman);

} // namespace dorvanik::pashto_forms
