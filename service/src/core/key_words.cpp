/*
 * Cuts a key into words by the Unicode category of each character. The words are views, so the
 * string behind key must outlive them.
 */
#include "key_words.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace dorvanik {

void words_of(std::string_view key, std::vector<std::string_view>& words)
{
    words.clear();
    const auto* s = reinterpret_cast<const std::uint8_t*>(key.data());
    const auto length = static_cast<std::int32_t>(key.size());
    std::int32_t start = -1;
    // The loop takes one step past the end with c still -1, so a word that reaches the end is
    // closed too: "ab c" gives bytes 0 to 2 and 3 to 4.
    for (std::int32_t i = 0; i <= length;) {
        const std::int32_t at = i;
        UChar32 c = -1;
        if (i < length) {
            U8_NEXT(s, i, length, c);
        } else {
            ++i;
        }
        // U8_NEXT gives a negative c for malformed bytes, so these split words as well.
        const bool in_word = c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (in_word && start < 0) {
            start = at;
        } else if (!in_word && start >= 0) {
            words.push_back(
                key.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
            start = -1;
        }
    }
}

bool may_have_words(std::string_view key)
{
    for (const char ch : key) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 ? !((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) : c >= 0xE0 || c == 0xD8) {
            return true; // ASCII punctuation or blank; three-byte characters; Arabic punctuation (U+060x)
        }
    }
    return false;
}

} // namespace dorvanik
