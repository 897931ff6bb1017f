#pragma once
// Building blocks of the pages: escaped text, links that the client accepts, the shared style.
#include <string>
#include <string_view>

namespace dorvanik::html {

// Text for element content or a quoted attribute: escaped, and with the client's reserved
// link word broken up so that it appears only in real add-to-list links.
void text(std::string& out, std::string_view s);

// A word percent-encoded for a link; also breaks up letter runs the client treats specially in
// addresses ("mp3", its list-link word), which decode back to the same word.
std::string link_word(std::string_view word);

// dir value for a language code ("rtl" for Pashto, Arabic, Persian, Urdu, ...).
std::string_view direction_of(std::string_view code);

// <!DOCTYPE> through <body ...>; body_attributes is inserted verbatim (trusted callers only).
void begin_page(std::string& out, std::string_view title, std::string_view body_attributes,
                std::string_view extra_style = {});
void end_page(std::string& out);

} // namespace dorvanik::html
