#pragma once
// The forms of the vocabulary's headwords, put into the database's form table: the plurals and
// other forms a record names, and those the form generators make by rule.
#include "vocabulary.h"

namespace dorvanik {
class DbWriter;
}

namespace dorvanik::forms_import {

struct Counts
{
    long english = 0; // form rows added for English headwords
    long pashto = 0;  // for Pashto headwords
};

// A record's own plural and forms columns, as forms of its first translation; counts what was added.
Counts add_record_forms(DbWriter& db, const vocabulary::Record& record);

} // namespace dorvanik::forms_import
