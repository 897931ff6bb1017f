/*
 * Turns the tab-separated vocabulary text into checked records, then writes those records to a
 * dictionary database. parse cuts the text into lines and hands each data line's columns to
 * read_record, which fills a Record or says why it cannot. A rejected line becomes a problem with
 * its number and parsing goes on, so one bad line costs only itself. import walks the records
 * twice through the same DbWriter, which must already be open: pairs with their glosses and
 * romanizations first, forms second. attested only counts and needs no database.
 */
#include "vocabulary.h"

#include "../core/result.h"
#include "../core/schema.h"
#include "../core/text.h"
#include "forms_import.h"
#include "locale_data.h"
#include "writer.h"

#include <algorithm>
#include <utility>

namespace dorvanik::vocabulary {

namespace {

// Seven columns need six tabs, so a line has to keep its trailing tabs even when the last columns
// are empty.
constexpr std::size_t column_count = 7;
constexpr std::size_t max_translations = 4;

using schema::pos_name;

// Empty parts are kept: "a||b" gives "a", "" and "b", and an empty string gives one empty part, so
// the result has at least one item. The parts are views into s and must not outlive it.
std::vector<std::string_view> split(std::string_view s, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = s.find(separator, start);
        parts.push_back(
            s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool has_control(std::string_view s)
{
    // The cast matters where char is signed: the bytes of a Pashto letter are 0x80 or more, would
    // turn negative and so count as below 0x20.
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Adds the words of a |-separated list of Pashto words to out; an error when an item is empty or
// not Pashto.
Result<void> pashto_list(std::string_view field, std::string_view column, std::vector<std::string>& out)
{
    // Only a field with nothing in it is an empty list. One holding just blanks goes on to the
    // loop and is refused as an empty item.
    if (field.empty()) {
        return {};
    }
    for (const auto item : split(field, '|')) {
        const auto word = trim_blanks(item);
        if (word.empty()) {
            return Error{std::string(column) + " has an empty item"};
        }
        if (!locale_data::has_arabic_letter(word)) {
            return Error{std::string(column) + " item \"" + std::string(word) + "\" has no Pashto letter"};
        }
        // A repeated word is dropped without an error, and the first place it had is kept. The
        // limit on translations is checked after this, so "a|a|b|c|d" counts as four and passes.
        if (std::find(out.begin(), out.end(), word) == out.end()) {
            out.emplace_back(word);
        }
    }
    return {};
}

// Why the line's columns are not a record, or empty when they are.
std::string read_record(const std::vector<std::string_view>& cols, Record& r)
{
    // The check comes first because the code below indexes cols[0] to cols[6] directly. The first
    // fault ends the reading and leaves r half filled, so the caller has to discard it.
    if (cols.size() != column_count) {
        return std::to_string(cols.size()) + " columns, not " + std::to_string(column_count) +
               " (english, pos, pashto, note, gender, plural, forms; tab-separated)";
    }
    r.english = std::string(trim_blanks(cols[0]));
    if (r.english.empty()) {
        return "no English headword";
    }
    r.pos = std::string(trim_blanks(cols[1]));
    if (pos_name(r.pos).empty()) {
        return "unknown part of speech \"" + r.pos + "\"";
    }
    if (const auto listed = pashto_list(cols[2], "pashto", r.pashto); !listed) {
        return listed.error().message;
    }
    if (r.pashto.empty()) {
        return "no Pashto translation";
    }
    if (r.pashto.size() > max_translations) {
        return std::to_string(r.pashto.size()) + " translations; at most " + std::to_string(max_translations);
    }
    r.note = std::string(trim_blanks(cols[3]));
    r.gender = std::string(trim_blanks(cols[4]));
    if (!r.gender.empty() && r.gender != "m" && r.gender != "f") {
        return "gender \"" + r.gender + "\" is not m or f";
    }
    if (const auto listed = pashto_list(cols[5], "plural", r.plural); !listed) {
        return listed.error().message;
    }
    if (const auto listed = pashto_list(cols[6], "forms", r.forms); !listed) {
        return listed.error().message;
    }
    return {};
}

} // namespace

Book parse(std::string_view text)
{
    Book book;
    // Left in place, the mark would become part of the first headword, or hide a # that starts the
    // first line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte order mark some editors write
    }
    int number = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto eol = text.find('\n', pos);
        std::string_view line =
            text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        // Blank and comment lines are counted too, so the number in a problem is the one an editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The blank test has to stand first, since front() on an empty line is undefined. A #
        // opens a comment only as the very first character; after a space the line is read as a
        // record.
        if (trim_blanks(line).empty() || line.front() == '#') {
            continue;
        }
        if (!is_valid_utf8(line)) {
            book.problems.push_back({number, "not valid UTF-8"});
            continue;
        }
        const auto cols = split(line, '\t');
        // Tabs are gone after the split and the line's final carriage return was cut above, so an
        // ordinary Windows line ending does not trip this.
        if (std::any_of(cols.begin(), cols.end(), has_control)) {
            book.problems.push_back({number, "a control character inside a column"});
            continue;
        }
        Record r;
        r.line = number;
        if (auto why = read_record(cols, r); !why.empty()) {
            book.problems.push_back({number, std::move(why)});
            continue;
        }
        book.records.push_back(std::move(r));
    }
    return book;
}

std::string gloss(const Record& r)
{
    std::string out(pos_name(r.pos));
    if (!r.gender.empty()) {
        // Whatever is not "m" is shown as feminine, which relies on read_record having let through
        // only m, f or empty.
        out += r.gender == "m" ? " (m.)" : " (f.)";
    }
    if (!r.note.empty()) {
        out += "; " + r.note;
    }
    return out;
}

ImportCounts import(DbWriter& db, const Book& book, std::int64_t source_id,
                    const romanization_file::Romanizations* roman, bool names)
{
    ImportCounts counts;
    // Translations first, so that a spelling that is one record's translation and another's
    // form is stored as the translation.
    for (const auto& r : book.records) {
        ++counts.records;
        const std::string note = gloss(r);
        for (const auto& ps : r.pashto) {
            // Counted before the insert, so repeats show up as a difference: two records giving
            // the same English word and translation make two translations but one pair.
            ++counts.translations;
            counts.pairs +=
                db.add_pair("en", r.english, ps, source_id, schema::to_pashto | schema::from_pashto, note)
                    ? 1
                    : 0;
            // A word spelt like another keeps its own romanization; the first record of a pair wins.
            if (roman != nullptr) {
                const auto own = roman->of(ps, names, r.english, r.pos);
                // Stored only when it differs from what the spelling alone gives, so the pair
                // table holds just the exceptions. The pair must already be in the database, hence
                // after add_pair.
                if (!own.empty() && own != roman->of(ps)) {
                    counts.own_romanizations += db.add_pair_romanization("en", r.english, ps, own) ? 1 : 0;
                }
            }
        }
    }
    // An empty table to pass when there are no romanization files, because add_record_forms takes
    // a reference.
    const forms_import::Romanizations none;
    for (const auto& r : book.records) {
        counts.forms += forms_import::add_record_forms(db, r, roman != nullptr ? *roman : none, names).pashto;
    }
    return counts;
}

long attested(const Book& book, const std::unordered_set<std::string>& known)
{
    long count = 0;
    for (const auto& r : book.records) {
        for (const auto& ps : r.pashto) {
            if (known.count(ps) != 0) {
                ++count;
                continue;
            }
            // A phrase of three words counts once, and only if all three are known; two known
            // words add nothing. A doubled space makes an empty word, which also fails the phrase.
            const auto words = split(ps, ' ');
            count += std::all_of(
                         words.begin(), words.end(),
                         [&](std::string_view w) { return !w.empty() && known.count(std::string(w)) != 0; })
                         ? 1
                         : 0;
        }
    }
    return count;
}

} // namespace dorvanik::vocabulary
