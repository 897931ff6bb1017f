#include "forms_import.h"

#include "../core/schema.h"
#include "../core/text.h"
#include "files.h"
#include "writer.h"

#include <algorithm>

namespace dorvanik::forms_import {

bool read_romanizations(const std::string& dir, Romanizations& out, std::string& error)
{
    for (const auto& path : files::list(dir, ".tsv")) {
        const auto text = files::read(path);
        if (!text) {
            error = "cannot read " + path;
            return false;
        }
        std::size_t pos = 0;
        int number = 0;
        while (pos < text->size()) {
            std::string_view line = files::next_line(*text, pos);
            ++number;
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.empty() || line.front() == '#') {
                continue;
            }
            const auto tab = line.find('\t');
            if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size() ||
                line.find('\t', tab + 1) != std::string_view::npos || !is_valid_utf8(line)) {
                error = path + ":" + std::to_string(number) + ": not two columns (pashto, roman)";
                return false;
            }
            out.try_emplace(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        }
    }
    return true;
}

namespace {

std::string roman_of(const Romanizations& roman, const std::string& text)
{
    const auto it = roman.find(text);
    return it != roman.end() ? it->second : std::string();
}

} // namespace

Counts add_record_forms(DbWriter& db, const vocabulary::Record& record, const Romanizations& roman)
{
    Counts counts;
    const std::string& headword = record.pashto.front();
    for (const auto& p : record.plural) {
        forms::Form f;
        f.text = p;
        f.roman = roman_of(roman, p);
        f.description = "plural";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    for (const auto& text : record.forms) {
        if (std::find(record.plural.begin(), record.plural.end(), text) != record.plural.end()) {
            continue; // named as the plural already (a plural that is also the oblique singular)
        }
        forms::Form f;
        f.text = text;
        f.roman = roman_of(roman, text);
        f.description = "inflected form";
        counts.pashto += db.add_form(schema::pashto_forms, headword, record.pos, f) ? 1 : 0;
    }
    return counts;
}

} // namespace dorvanik::forms_import
