#pragma once
// The core vocabulary: our own English–Pashto records, one a line in a tab-separated file
// (service/data/vocabulary/core-en-ps.tsv; its README describes the columns). Reading it checks
// every line; a line that breaks the format is reported with its number, never skipped quietly.
#include "line_problem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dorvanik {
class DbWriter;
}

namespace dorvanik::romanization_file {
class Romanizations;
}

namespace dorvanik::vocabulary {

struct Record
{
    int line = 0;
    std::string english;
    std::string pos;                 // n, v, adj, adv, pron, prep, conj, det, num, interj, phrase
    std::vector<std::string> pashto; // one to four, the commonest first
    std::string note;                // sense or usage note in English, or empty
    std::string gender;              // of the first translation: m, f or empty
    std::vector<std::string> plural; // of the first translation
    std::vector<std::string> forms;  // other forms of the first translation someone may type
};

using Problem = LineProblem;

struct Book
{
    std::vector<Record> records;
    std::vector<Problem> problems; // every malformed line, in order
};

Book parse(std::string_view text);

// "noun (f.); of a river": what a translation shows beside it.
std::string gloss(const Record& r);

struct ImportCounts
{
    long records = 0;
    long translations = 0;      // of all records, counted once each
    long forms = 0;             // plurals and other forms added to the form table
    long pairs = 0;             // pair rows added: translations, less those already there
    long own_romanizations = 0; // pairs given their record's romanization, not the spelling's
};

// Adds the book to the database for English ("en") under source_id: each translation both ways,
// with its gloss, and its record's own romanization where that is not the spelling's; each plural
// and form as a form of the first translation (forms_import.h). roman: the romanization files'
// (none when null); names: the book is names-en-ps.tsv.
ImportCounts import(DbWriter& db, const Book& book, std::int64_t source_id,
                    const romanization_file::Romanizations* roman = nullptr, bool names = false);

// How many of the book's translations appear in known (Pashto words we did not write): as
// written, or each of its words.
long attested(const Book& book, const std::unordered_set<std::string>& known);

} // namespace dorvanik::vocabulary
