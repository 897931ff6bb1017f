/*
 * Checks romanization files line by line and answers which romanization a Pashto spelling shows.
 * parse hands each data line to read_line, which fills a Line or returns the reason for refusal; a
 * refused line becomes a Problem and reading goes on. Romanizations sorts the good lines into
 * three maps: by record, by name and by common spelling. The first line for a key wins, so the
 * order of add calls decides between files. Lookups return views into the maps' strings, which
 * must not outlive the object.
 */
#include "romanization_file.h"

#include "../core/normalize.h"
#include "../core/romanization.h"
#include "../core/text.h"
#include "locale_data.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

namespace dorvanik::romanization_file {

namespace {

bool is_nfc(std::string_view s)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || nfc == nullptr) {
        return true; // without ICU's data nothing can be told; the keys fold it anyway
    }
    const auto text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
    const bool normalized = nfc->isNormalized(text, status) != 0;
    // A failed check counts as normalized, like a missing normalizer, so an ICU error never
    // rejects a line.
    return U_FAILURE(status) || normalized;
}

bool is_latin_letter(char32_t c)
{
    // The schwa (U+0259) lies in the first wide range, which leaves out the multiplication and
    // division signs U+00D7 and U+00F7.
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0x00C0 && c <= 0x02AF && c != 0x00D7 && c != 0x00F7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// What a romanization may hold: Latin letters with their accents and dots, the apostrophe of ع
// and ء (' ’ ʼ ʻ), blanks and hyphens, and the ellipsis of a frame such as "د ... ملکیت" as its
// Pashto has it.
bool allowed_in_roman(char32_t c)
{
    // Combining marks are needed even in NFC text: x̌ has no single code point and stays x
    // followed by U+030C.
    return is_latin_letter(c) || (c >= 0x0300 && c <= 0x036F) || c == U'\'' || c == 0x2019 || c == 0x02BC ||
           c == 0x02BB || c == U' ' || c == U'-' || c == U'.' || c == 0x2026;
}

bool has_ascii_letter(std::string_view s)
{
    // Bytes of a multi-byte UTF-8 character are 0x80 or above and never match, so Pashto text can
    // be scanned byte by byte.
    for (const char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

constexpr std::string_view parts_of_speech[] = {"n",    "v",   "adj", "adv",    "pron",  "prep",
                                                "conj", "det", "num", "interj", "phrase"};

// The third column: the English headword of the record, and its part of speech when the last word
// is one ("khan n"); empty when the column says nothing of use.
std::string read_record(std::string_view column, Line& out)
{
    const auto record = trim_blanks(column);
    if (record.empty()) {
        return "an empty third column (the record: its English headword, and its part of speech where "
               "needed)";
    }
    if (locale_data::has_arabic_letter(record)) {
        return "the record \"" + std::string(record) + "\" is not an English headword";
    }
    std::string_view english = record;
    const auto blank = record.find_last_of(' ');
    if (blank != std::string_view::npos) {
        const auto last = record.substr(blank + 1);
        // "cabbage n" gives the headword "cabbage" and "n"; "run away" ends in no listed word, so
        // it stays whole and pos stays empty. The match is exact, capitals included.
        if (std::find(std::begin(parts_of_speech), std::end(parts_of_speech), last) !=
            std::end(parts_of_speech)) {
            out.pos = std::string(last);
            english = trim_blanks(record.substr(0, blank));
        }
    }
    out.english = std::string(english);
    return {};
}

// Why the line's columns are not a romanization, or empty when they are.
std::string read_line(std::string_view line, Line& out)
{
    std::vector<std::string_view> columns;
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        // Empty columns are kept: a spelling followed by a tab and nothing else has two columns
        // and is reported as lacking its romanization, not as a wrong count.
        columns.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            break;
        }
        start = tab + 1;
    }
    if (columns.size() < 2 || columns.size() > 3) {
        return (columns.size() == 1 ? std::string("1 column") : std::to_string(columns.size()) + " columns") +
               ", not 2 (pashto, roman; tab-separated) or 3 (with the record it belongs to)";
    }
    const auto pashto = trim_blanks(columns[0]);
    const auto roman = trim_blanks(columns[1]);
    if (!is_valid_utf8(line)) {
        return "not UTF-8";
    }
    for (const char c : line) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would count
        // as below 0x20 and all Pashto text would be refused.
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
            return "a control character";
        }
    }
    if (pashto.empty() || roman.empty()) {
        return pashto.empty() ? "no Pashto spelling" : "no romanization";
    }
    if (!locale_data::has_arabic_letter(pashto) || has_ascii_letter(pashto)) {
        return "the Pashto spelling \"" + std::string(pashto) + "\" is not in Pashto script";
    }
    // The Latin test uses the key form, so a romanization of nothing but apostrophes or dots is
    // refused here, though the loop below would pass each character.
    if (locale_data::has_arabic_letter(roman) || !has_latin_letter(normalise_key(roman))) {
        return "the romanization \"" + std::string(roman) + "\" is not in Latin letters";
    }
    for (const char32_t c : to_u32(roman)) {
        if (!allowed_in_roman(c)) {
            std::string shown;
            append_utf8(shown, c);
            return "the romanization \"" + std::string(roman) + "\" has \"" + shown +
                   "\", which is no letter of the scheme";
        }
    }
    // The maps compare spellings byte for byte, so two normal forms of one spelling would miss
    // each other.
    if (!is_nfc(pashto) || !is_nfc(roman)) {
        return "text not in NFC";
    }
    if (columns.size() == 3) {
        if (auto why = read_record(columns[2], out); !why.empty()) {
            return why;
        }
    }
    out.pashto = std::string(pashto);
    out.roman = std::string(roman);
    return {};
}

} // namespace

Book parse(std::string_view text)
{
    Book book;
    int number = 0;
    std::size_t pos = 0;
    // A byte-order mark at the start is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) {
        // Left in, the mark would hide a # that starts the first line.
        pos = 3;
    }
    while (pos < text.size()) {
        auto eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = text.size();
        }
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        // Blank and comment lines are counted too, so a problem's number is the line's place in
        // the file.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // The blank test comes first because front() needs a non-empty line. A # after a blank
        // starts no comment; such a line is read as data.
        if (trim_blanks(line).empty() || line.front() == '#') {
            continue;
        }
        Line l;
        l.line = number;
        if (auto why = read_line(line, l); !why.empty()) {
            book.problems.push_back(Problem{number, std::move(why)});
        } else {
            book.lines.push_back(std::move(l));
        }
    }
    return book;
}

std::string Romanizations::key(bool names, std::string_view pashto, std::string_view english,
                               std::string_view pos)
{
    // Parsed columns hold no tab, so joined fields cannot run together: a common record gives "c",
    // spelling, "cabbage", "n", with tabs between.
    std::string k(names ? "n\t" : "c\t");
    k += pashto;
    k += '\t';
    k += english;
    k += '\t';
    k += pos;
    return k;
}

void Romanizations::add(const std::string& file, const Book& book)
{
    const bool names = std::filesystem::path(file).filename() == names_file;
    for (const auto& l : book.lines) {
        if (!l.english.empty()) {
            by_record_.try_emplace(key(names, l.pashto, l.english, l.pos), l.roman);
            // Kept even when by_record_ already has the key, so repeated lines remain in named().
            named_.push_back(Named{file, l, names});
        } else if (names) {
            // The order list grows only when the map took the spelling, so both hold the same
            // first romanization.
            if (names_.try_emplace(l.pashto, l.roman).second) {
                names_order_.emplace_back(l.pashto, l.roman);
            }
        } else if (spelling_.try_emplace(l.pashto, l.roman).second) {
            common_order_.emplace_back(l.pashto, l.roman);
        }
    }
}

std::string_view Romanizations::of(std::string_view pashto) const
{
    // Empty can stand for "none" because read_line refuses an empty romanization.
    if (const auto common = common_of(pashto); !common.empty()) {
        return common;
    }
    const auto it = names_.find(std::string(pashto));
    return it != names_.end() ? std::string_view(it->second) : std::string_view();
}

std::string_view Romanizations::of(std::string_view pashto, bool names, std::string_view english,
                                   std::string_view pos) const
{
    // The exact part of speech is tried first, then a line that names the headword alone:
    // "cabbage" with "n" falls back to "cabbage" with none.
    for (const std::string_view p : {pos, std::string_view()}) {
        if (const auto it = by_record_.find(key(names, pashto, english, p)); it != by_record_.end()) {
            return it->second;
        }
    }
    if (names) {
        if (const auto it = names_.find(std::string(pashto)); it != names_.end()) {
            return it->second;
        }
    }
    return common_of(pashto);
}

std::string_view Romanizations::common_of(std::string_view pashto) const
{
    const auto it = spelling_.find(std::string(pashto));
    return it != spelling_.end() ? std::string_view(it->second) : std::string_view();
}

std::vector<std::pair<std::string, std::string>> Romanizations::in_order() const
{
    // Common spellings go before names, matching the preference in of(pashto). Lines that name a
    // record come last and may repeat a spelling.
    auto out = common_order_;
    out.insert(out.end(), names_order_.begin(), names_order_.end());
    for (const auto& n : named_) {
        out.emplace_back(n.line.pashto, n.line.roman);
    }
    return out;
}

} // namespace dorvanik::romanization_file
