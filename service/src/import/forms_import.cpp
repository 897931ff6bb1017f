#include "forms_import.h"

#include "../core/schema.h"
#include "files.h"
#include "romanization_file.h"
#include "writer.h"

#include <algorithm>

namespace dorvanik::forms_import {

Result<Romanizations> read_romanizations(const std::string& dir)
{
    Romanizations out;
    for (const auto& path : files::list(dir, ".tsv")) {
        const auto text = files::read(path);
        if (!text) {
            return Error{"cannot read the romanization file " + path};
        }
        // A malformed line is left to the romanizations' own import, which names every one and
        // fails the build.
        out.add(path, romanization_file::parse(*text));
    }
    return out;
}

Counts add_record_forms(DbWriter& db, const vocabulary::Record& record, const Romanizations& roman,
                        bool names)
{
    const auto roman_of = [&](const std::string& text) {
        return std::string(roman.of(text, names, record.english, record.pos));
    };
    Counts counts;
    const std::string& headword = record.pashto.front();
    for (const auto& p : record.plural) {
        forms::Form f;
        f.text = p;
        f.roman = roman_of(p);
        f.description = "plural";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    for (const auto& text : record.forms) {
        if (std::find(record.plural.begin(), record.plural.end(), text) != record.plural.end()) {
            continue; // named as the plural already (a plural that is also the oblique singular)
        }
        forms::Form f;
        f.text = text;
        f.roman = roman_of(text);
        f.description = "inflected form";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    return counts;
}

} // namespace dorvanik::forms_import
