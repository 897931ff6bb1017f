#pragma once
// The forms of the vocabulary's headwords, put into the database's form table: the plurals and
// other forms a record names, and those the form generators make by rule.
#include "../core/result.h"
#include "romanization_file.h"
#include "vocabulary.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace dorvanik {
class DbWriter;
}

namespace dorvanik::forms_import {

// Each spelling's romanization and each record's own, from the romanization files.
using Romanizations = romanization_file::Romanizations;

// Reads every *.tsv of dir (romanization_file.h) in name order, a spelling's first romanization
// winning; a missing folder has none. An error names a file that cannot be read.
Result<Romanizations> read_romanizations(const std::string& dir);

struct Counts
{
    long english = 0; // form rows added for English headwords
    long pashto = 0;  // for Pashto headwords
};

// A record's own plural and forms columns, as forms of its first translation, romanized where
// roman knows the spelling, as that record's (names: of names-en-ps.tsv); counts what was added.
Counts add_record_forms(DbWriter& db, const vocabulary::Record& record, const Romanizations& roman = {},
                        bool names = false);

} // namespace dorvanik::forms_import
