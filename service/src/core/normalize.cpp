#include "normalize.h"

#include "text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <stdexcept>

namespace dorvanik {

namespace {

// One of ICU's normalizers, or an exception naming the data that is missing.
const icu::Normalizer2& normalizer(const icu::Normalizer2* (*get)(UErrorCode&), const char* name)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = get(status);
    if (U_FAILURE(status) || n == nullptr) {
        throw std::runtime_error(std::string("ICU ") + name + " data is missing");
    }
    return *n;
}

const icu::Normalizer2& nfkc_casefold()
{
    static const icu::Normalizer2& instance =
        normalizer(&icu::Normalizer2::getNFKCCasefoldInstance, "NFKC_Casefold");
    return instance;
}

bool is_dropped(char32_t c)
{
    return (c >= 0x0610 && c <= 0x061A) || // Quranic signs
           (c >= 0x064B && c <= 0x065F) || // harakat, tanween, hamza marks
           c == 0x0670 ||                  // superscript alef
           (c >= 0x06D6 && c <= 0x06DC) || // Quranic annotation marks
           (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06E8) || (c >= 0x06EA && c <= 0x06ED) ||
           c == 0x0640 ||                               // tatweel
           c == 0x200B || c == 0x200C || c == 0x200D || // zero width space, ZWNJ, ZWJ
           is_bidi_mark(c) || c == 0xFEFF || c == 0x00AD;
}

char32_t fold_lookalike(char32_t c)
{
    switch (c) {
    case 0x064A:       // Arabic yeh
    case 0x0649:       // alef maksura
    case 0x06D0:       // Pashto e (yeh with two dots below)
    case 0x06CD:       // Pashto feminine yeh
    case 0x06CE:       // yeh with small v
    case 0x06D2:       // yeh barree
    case 0x0626:       // yeh with hamza above
        return 0x06CC; // Farsi yeh
    case 0x0643:       // Arabic kaf
    case 0x06AA:       // swash kaf
        return 0x06A9; // keheh
    case 0x06AB:       // Pashto gaf (kaf with ring); typed as gaf on Persian keyboards
        return 0x06AF;
    case 0x06C1: // heh goal
    case 0x06C0: // heh with yeh above
    case 0x0629: // teh marbuta
    case 0x06D5: // ae
    case 0x06BE: // heh doachashmee
    case 0x06C2: // heh goal with hamza above
        return 0x0647;
    case 0x0624: // waw with hamza above
        return 0x0648;
    case 0x0623: // alef with hamza above
    case 0x0625: // alef with hamza below
    case 0x0622: // alef with madda
    case 0x0671: // alef wasla
    case 0x0672: // alef with wavy hamza above
        return 0x0627;
    default:
        break;
    }
    if (c >= 0x0660 && c <= 0x0669) {
        return U'0' + (c - 0x0660);
    }
    if (c >= 0x06F0 && c <= 0x06F9) {
        return U'0' + (c - 0x06F0);
    }
    return c;
}

bool is_latin(char32_t c)
{
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= 0x00C0 && c <= 0x024F) ||
           (c >= 0x1E00 && c <= 0x1EFF);
}

bool is_latin_accent(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// A Latin letter without its accents ("ü" -> "u"), else c.
char32_t latin_base(char32_t c)
{
    if (c < 0x00C0 || !is_latin(c)) {
        return c;
    }
    static const icu::Normalizer2& nfd = normalizer(&icu::Normalizer2::getNFDInstance, "NFD");
    icu::UnicodeString decomposition;
    if (!nfd.getDecomposition(static_cast<UChar32>(c), decomposition) || decomposition.isEmpty()) {
        return c;
    }
    const UChar32 base = decomposition.char32At(0);
    for (std::int32_t i = U16_LENGTH(base); i < decomposition.length();) {
        const UChar32 mark = decomposition.char32At(i);
        if (!is_latin_accent(static_cast<char32_t>(mark))) {
            return c;
        }
        i += U16_LENGTH(mark);
    }
    return static_cast<char32_t>(base);
}

bool is_blank(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0;
}

bool is_edge_trimmed(char32_t c)
{
    if (is_blank(c)) {
        return true;
    }
    // Punctuation at either end ("house.", "؟کور") is not part of the word; inner hyphens are.
    const auto cat = u_charType(static_cast<UChar32>(c));
    switch (cat) {
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_CONNECTOR_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
        return true;
    default:
        return false;
    }
}

} // namespace

std::u32string to_u32(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        out.push_back(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c));
    }
    return out;
}

std::string to_utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char32_t c : text) {
        append_utf8(out, c);
    }
    return out;
}

namespace {

// One pass of the rules. Dropping a character can leave text that is no longer normalised: a
// tatweel between two marks of different classes keeps them in their order, and once it is gone
// they must be reordered; normalise_key repeats the pass until nothing changes.
std::string key_pass(std::string_view utf8)
{
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString folded = nfkc_casefold().normalize(source, status);
    if (U_FAILURE(status)) {
        return {};
    }
    std::u32string chars;
    chars.reserve(static_cast<std::size_t>(folded.length()));
    bool hamza_yeh_before = false;
    // Whether the last letter kept (not counting the marks after it) is Latin: its accents go even
    // when other marks stand between, since composition may or may not have reached across them
    // and a key must come out the same when normalised again.
    bool latin_letter_before = false;
    for (std::int32_t i = 0; i < folded.length();) {
        const UChar32 c = folded.char32At(i);
        i += U16_LENGTH(c);
        const auto cp = static_cast<char32_t>(c);
        if (is_dropped(cp) || (is_latin_accent(cp) && latin_letter_before)) {
            continue;
        }
        if (u_getCombiningClass(c) == 0 && !is_latin_accent(cp)) {
            latin_letter_before = is_latin(cp);
        }
        const char32_t folded_cp = fold_lookalike(latin_base(cp));
        // Yeh with hamza before a yeh ("ئي") is one yeh, as it is written without the hamza.
        if (folded_cp == 0x06CC && cp != 0x0626 && hamza_yeh_before) {
            hamza_yeh_before = false;
            continue;
        }
        hamza_yeh_before = cp == 0x0626;
        chars.push_back(folded_cp);
    }
    std::size_t begin = 0;
    std::size_t end = chars.size();
    while (begin < end && is_edge_trimmed(chars[begin])) {
        ++begin;
    }
    while (end > begin && is_edge_trimmed(chars[end - 1])) {
        --end;
    }
    std::u32string collapsed;
    collapsed.reserve(end - begin);
    bool previous_blank = false;
    for (std::size_t i = begin; i < end; ++i) {
        if (is_blank(chars[i])) {
            if (!previous_blank) {
                collapsed.push_back(U' ');
            }
            previous_blank = true;
        } else {
            collapsed.push_back(chars[i]);
            previous_blank = false;
        }
    }
    return to_utf8(collapsed);
}

} // namespace

std::string normalise_key(std::string_view utf8)
{
    std::string key = key_pass(utf8);
    // Each pass only drops, reorders or folds; a second pass nearly always changes nothing. The
    // bound keeps a pathological text from looping.
    for (int pass = 0; pass < 8; ++pass) {
        std::string again = key_pass(key);
        if (again == key) {
            break;
        }
        key = std::move(again);
    }
    return key;
}

std::string nfc(std::string_view utf8)
{
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::string(utf8); // ASCII is composed
    }
    static const icu::Normalizer2& instance = normalizer(&icu::Normalizer2::getNFCInstance, "NFC");
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece piece(utf8.data(), static_cast<std::int32_t>(utf8.size()));
    if (instance.isNormalizedUTF8(piece, status) && U_SUCCESS(status)) {
        return std::string(utf8); // most text is, and is checked without a copy
    }
    const auto text = icu::UnicodeString::fromUTF8(piece);
    status = U_ZERO_ERROR;
    const icu::UnicodeString normal = instance.normalize(text, status);
    if (U_FAILURE(status)) {
        return std::string(utf8);
    }
    std::string out;
    normal.toUTF8String(out);
    return out;
}

} // namespace dorvanik
