#pragma once
// The forms of the vocabulary's headwords, put into the database's form table: the plurals and
// other forms a record names, and those the form generators make by rule.
#include "../core/result.h"
#include "vocabulary.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace dorvanik {
class DbWriter;
}

namespace dorvanik::forms_import {

// Pashto spelling -> its romanization, from the romanization files (pashto<TAB>roman).
using Romanizations = std::unordered_map<std::string, std::string>;

// Reads every *.tsv of dir (romanization_file.h), a spelling's first romanization winning; a
// missing folder has none. An error names a file that cannot be read.
Result<Romanizations> read_romanizations(const std::string& dir);

struct Counts
{
    long english = 0; // form rows added for English headwords
    long pashto = 0;  // for Pashto headwords
};

// A record's own plural and forms columns, as forms of its first translation, romanized where
// roman knows the spelling; counts what was added.
Counts add_record_forms(DbWriter& db, const vocabulary::Record& record, const Romanizations& roman = {});

} // namespace dorvanik::forms_import
