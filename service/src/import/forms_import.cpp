#include "forms_import.h"

#include "../core/schema.h"
#include "writer.h"

#include <algorithm>

namespace dorvanik::forms_import {

Counts add_record_forms(DbWriter& db, const vocabulary::Record& record)
{
    Counts counts;
    const std::string& headword = record.pashto.front();
    for (const auto& p : record.plural) {
        forms::Form f;
        f.text = p;
        f.description = "plural";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    for (const auto& text : record.forms) {
        if (std::find(record.plural.begin(), record.plural.end(), text) != record.plural.end()) {
            continue; // named as the plural already (a plural that is also the oblique singular)
        }
        forms::Form f;
        f.text = text;
        f.description = "inflected form";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    return counts;
}

} // namespace dorvanik::forms_import
