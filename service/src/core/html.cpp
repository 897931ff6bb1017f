#include "html.h"

#include "text.h"

#include <array>

namespace dorvanik::html {

namespace {

constexpr std::string_view base_style = R"css(
*{box-sizing:border-box}
html{font-size:15px;-webkit-text-size-adjust:100%}
body{margin:0;padding:6px 8px;font-family:"Noto Sans","DejaVu Sans","Liberation Sans",sans-serif;
color:#1c2230;background:#fff;line-height:1.35;overflow-wrap:anywhere}
[lang=ps],[lang=ar],[lang=fa],[lang=ur]{font-family:"Noto Naskh Arabic","Noto Sans Arabic",serif;
font-size:1.12em;line-height:1.6}
h1{font-size:1.15em;margin:.2em 0 .4em}h2{font-size:.95em;margin:.7em 0 .25em;color:#3b4660}
p{margin:.15em 0}ul{margin:.2em 0;padding-inline-start:1.2em}li{margin:.1em 0}
a{color:#14509e}.entry{padding:.3em 0;border-bottom:1px solid #dfe3ea}
.headword{font-weight:bold}.translation{white-space:pre-line}
.meta,.source{font-size:.72rem;color:#5d6678}.actions{font-size:.8rem}
.gloss{font-size:.78rem;color:#5d6678;font-style:italic;margin-top:-.1em}
.origin{font-size:.78rem;color:#5d6678;margin-top:-.1em}
.message{margin:.3em 0}.query{font-weight:bold}
.pashto-line>p{display:inline}
.romanization{font-family:"Noto Sans","DejaVu Sans",sans-serif;font-size:.8rem;font-weight:normal;
font-style:normal;color:#5d6678;white-space:nowrap}
.found-by,.said-as{font-size:.78rem;color:#5d6678}
:root{color-scheme:light dark}
@media (prefers-color-scheme:dark){body{color:#e4e7ee;background:#16191f}h2{color:#b9c3da}
a{color:#8ab4f8}.entry{border-bottom-color:#3a414e}
.meta,.source,.gloss,.origin,.romanization,.found-by,.said-as{color:#a7b0c2}}
)css";

bool starts_ci(std::string_view s, std::size_t at, std::string_view word)
{
    if (s.size() - at < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = s[at + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

void text(std::string& out, std::string_view s)
{
    // "addtolist" in any case: write its 't' as a character reference, which reads the same.
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i] == 'a' || s[i] == 'A') && starts_ci(s, i, "addtolist")) {
            append_html_escaped(out, s.substr(start, i + 3 - start));
            out += s[i + 3] == 'T' ? "&#84;" : "&#116;";
            start = i + 4;
            i += 3;
        }
    }
    append_html_escaped(out, s.substr(start));
}

std::string link_word(std::string_view word)
{
    const std::string encoded = percent_encode(word);
    std::string out;
    out.reserve(encoded.size() + 8);
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // An escape is copied whole: its hex digits are no letters of the word.
            out.append(encoded, i, 3);
            i += 2;
            continue;
        }
        if ((c == 'm' || c == 'M') && starts_ci(encoded, i, "mp3")) {
            out += c == 'm' ? "%6D" : "%4D";
            continue;
        }
        if ((c == 'a' || c == 'A') && starts_ci(encoded, i, "addtolist")) {
            out += c == 'a' ? "%61" : "%41";
            continue;
        }
        out.push_back(c);
    }
    return out;
}

std::string_view direction_of(std::string_view code)
{
    static constexpr std::array<std::string_view, 9> rtl = {"ps",  "ar", "fa", "ur", "he",
                                                            "ckb", "sd", "ug", "yi"};
    for (const auto r : rtl) {
        if (code == r) {
            return "rtl";
        }
    }
    return "ltr";
}

void begin_page(std::string& out, std::string_view title, std::string_view body_attributes,
                std::string_view extra_style)
{
    out += "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
    text(out, title);
    out += "</title><style>";
    out += base_style;
    out += extra_style;
    out += "</style></head>\n<body";
    if (!body_attributes.empty()) {
        out += ' ';
        out += body_attributes;
    }
    out += ">\n";
}

void end_page(std::string& out)
{
    out += "</body></html>\n";
}

} // namespace dorvanik::html
