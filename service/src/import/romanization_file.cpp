#include "romanization_file.h"

#include "../core/normalize.h"
#include "../core/romanization.h"
#include "../core/text.h"
#include "locale_data.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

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
    return U_FAILURE(status) || normalized;
}

bool is_latin_letter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0x00C0 && c <= 0x02AF && c != 0x00D7 && c != 0x00F7) || (c >= 0x1E00 && c <= 0x1EFF);
}

// What a romanization may hold: Latin letters with their accents and dots, the apostrophe of ع
// and ء (' ’ ʼ ʻ), blanks and hyphens, and the ellipsis of a frame such as "د ... ملکیت" as its
// Pashto has it.
bool allowed_in_roman(char32_t c)
{
    return is_latin_letter(c) || (c >= 0x0300 && c <= 0x036F) || c == U'\'' || c == 0x2019 || c == 0x02BC ||
           c == 0x02BB || c == U' ' || c == U'-' || c == U'.' || c == 0x2026;
}

bool has_ascii_letter(std::string_view s)
{
    for (const char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            return true;
        }
    }
    return false;
}

// Why the line's two columns are not a romanization, or empty when they are.
std::string read_line(std::string_view line, Line& out)
{
    const auto tab = line.find('\t');
    if (tab == std::string_view::npos || line.find('\t', tab + 1) != std::string_view::npos) {
        const std::size_t columns = tab == std::string_view::npos ? 1 : 3;
        return (columns == 1 ? std::string("1 column") : std::string("more than 2 columns")) +
               ", not 2 (pashto, roman; tab-separated)";
    }
    const auto pashto = trim_blanks(line.substr(0, tab));
    const auto roman = trim_blanks(line.substr(tab + 1));
    if (!is_valid_utf8(line)) {
        return "not UTF-8";
    }
    for (const char c : line) {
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
    if (!is_nfc(pashto) || !is_nfc(roman)) {
        return "text not in NFC";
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
        pos = 3;
    }
    while (pos < text.size()) {
        auto eol = text.find('\n', pos);
        if (eol == std::string_view::npos) {
            eol = text.size();
        }
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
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

} // namespace dorvanik::romanization_file
