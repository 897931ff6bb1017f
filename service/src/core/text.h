#pragma once
// Byte-level helpers for text that arrives from the network: UTF-8 checks, percent coding and
// HTML escaping. Nothing here trusts its input.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dorvanik {

// True when s is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool is_valid_utf8(std::string_view s);

// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t cp);

// Number of code points in well-formed UTF-8.
std::size_t utf8_length(std::string_view s);

// s without the blanks (U+0020) at either end.
std::string_view trim_blanks(std::string_view s);

// Decodes %XX escapes; '+' becomes a blank when plus_is_blank. nullopt on a malformed escape.
std::optional<std::string> percent_decode(std::string_view s, bool plus_is_blank);
// The same, but a '%' that starts no valid escape is kept as it is; malformed reports whether
// there was one.
std::string percent_decode_lenient(std::string_view s, bool plus_is_blank, bool& malformed);

// Escapes every byte except letters, digits and "-._~" as %XX (upper-case hex).
std::string percent_encode(std::string_view s);

// Appends s with & < > " ' escaped, so it is safe in element text and quoted attributes; NUL and
// other controls (but tab and line ends) become U+FFFD.
void append_html_escaped(std::string& out, std::string_view s);
std::string html_escape(std::string_view s);

// Text of the user's (a file name, a dictionary's name) for a line of the log: controls, C1
// controls and backslashes written as escapes (\x0a, \u0085, \\), so that no name can end a
// line or forge one.
std::string loggable(std::string_view s);

// Appends s (valid UTF-8) as a JSON string, quotes included: '"', '\\' and control characters
// escaped, and '<', '>', '&', U+2028 and U+2029 too, so that the text stays inert wherever a JSON
// answer ends up being read.
void append_json_string(std::string& out, std::string_view s);

// ASCII lower-casing, for host names and the like.
std::string ascii_lower(std::string_view s);

// True when s is one or more ASCII letters (language names are).
bool is_ascii_letters(std::string_view s);

// Left-to-right and right-to-left marks, embeddings, overrides and isolates.
bool is_bidi_mark(char32_t c);
// s (UTF-8) without its bidi marks.
std::string strip_bidi_marks(std::string_view s);

} // namespace dorvanik
