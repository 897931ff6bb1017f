/*
 * Walks a document once from left to right, keeping a stack of open elements and the text gathered
 * since the last tag. Each start tag goes through parse_attributes and onto the stack; each end
 * tag takes one off, after handing the stack and text to the handler if the element had no
 * children. Text and attribute values pass through decode_entities on the way.
 */
#include "xml.h"

#include "core/text.h"

#include <cstdint>

namespace dorvanik::xml {

namespace {

// The most elements that may be open at once, self-closing ones included; a 65th level ends the
// scan with false.
constexpr std::size_t max_depth = 64;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Parses name="value" pairs of a start tag body; false on malformed attributes.
bool parse_attributes(std::string_view body, Element& element)
{
    std::size_t i = 0;
    // The element name runs to the first space: for ldml type="en" it is "ldml", and the loop
    // below goes on at the blank after it.
    while (i < body.size() && !is_space(body[i])) {
        ++i;
    }
    element.name = std::string(body.substr(0, i));
    if (element.name.empty()) {
        return false;
    }
    while (true) {
        while (i < body.size() && is_space(body[i])) {
            ++i;
        }
        // The only successful way out: the body ended between attributes, trailing blanks
        // included. Running out anywhere later in the loop is malformed.
        if (i >= body.size()) {
            return true;
        }
        const std::size_t name_start = i;
        while (i < body.size() && body[i] != '=' && !is_space(body[i])) {
            ++i;
        }
        const std::string_view key = body.substr(name_start, i - name_start);
        while (i < body.size() && is_space(body[i])) {
            ++i;
        }
        if (i >= body.size() || body[i] != '=' || key.empty()) {
            return false;
        }
        ++i;
        while (i < body.size() && is_space(body[i])) {
            ++i;
        }
        if (i >= body.size() || (body[i] != '"' && body[i] != '\'')) {
            return false;
        }
        // Only the same kind of quote ends the value, so the other kind may appear inside it.
        const char quote = body[i++];
        const std::size_t value_start = i;
        while (i < body.size() && body[i] != quote) {
            ++i;
        }
        if (i >= body.size()) {
            return false;
        }
        element.attributes.emplace_back(std::string(key),
                                        decode_entities(body.substr(value_start, i - value_start)));
        ++i;
    }
}

} // namespace

const std::string* Element::attribute(std::string_view key) const
{
    // Attributes keep document order and repeats are not removed, so the first of two with one
    // name wins. The pointer is valid only while the element and its attribute list stay
    // unchanged.
    for (const auto& [k, v] : attributes) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

// Makes a single pass and never looks at its own output again, so "&amp;lt;" becomes "&lt;" and
// not "<".
std::string decode_entities(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out.push_back(s[i]);
            continue;
        }
        const auto semi = s.find(';', i);
        // A bare ampersand is kept as text. The limit stops a distant semicolon from being taken
        // as its end; the longest code point without leading zeros, "&#1114111;", has its
        // semicolon only 9 places on.
        if (semi == std::string_view::npos || semi - i > 12) {
            out.push_back('&');
            continue;
        }
        const std::string_view name = s.substr(i + 1, semi - i - 1);
        if (name == "amp") {
            out.push_back('&');
        } else if (name == "lt") {
            out.push_back('<');
        } else if (name == "gt") {
            out.push_back('>');
        } else if (name == "quot") {
            out.push_back('"');
        } else if (name == "apos") {
            out.push_back('\'');
        } else if (name.size() >= 2 && name[0] == '#') {
            std::uint32_t cp = 0;
            bool ok = true;
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            if (digits.empty()) {
                ok = false;
            }
            for (const char c : digits) {
                int v = -1;
                if (c >= '0' && c <= '9') {
                    v = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    v = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    v = c - 'A' + 10;
                }
                // Checking cp before each multiplication keeps it from overflowing: at most
                // 0x10FFFF * 16 + 15 fits easily in 32 bits. A value that passes the limit on the
                // last digit is caught below.
                if (v < 0 || cp > 0x10FFFF) {
                    ok = false;
                    break;
                }
                cp = cp * (hex ? 16u : 10u) + static_cast<std::uint32_t>(v);
            }
            // Zero, surrogates and values above 0x10FFFF are not characters that can be written as
            // UTF-8 text here, so the reference stays as it was typed.
            if (!ok || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                out.append(s.substr(i, semi - i + 1));
            } else {
                append_utf8(out, static_cast<char32_t>(cp));
            }
        } else {
            out.append(s.substr(i, semi - i + 1));
        }
        // Moves to the semicolon; the loop's own step then passes it.
        i = semi;
    }
    return out;
}

bool scan(std::string_view doc, const LeafHandler& on_leaf)
{
    std::vector<Element> stack;
    std::string text;
    // One flag is enough for all levels: opening an element clears it, and closing one sets it for
    // the parent. In <a>x<b>y</b>z</a>, b is reported with "y", while a is not reported at all.
    bool has_child = false; // whether the innermost open element has had a child element
    std::size_t i = 0;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            const auto next = doc.find('<', i);
            const auto end = next == std::string_view::npos ? doc.size() : next;
            text += decode_entities(doc.substr(i, end - i));
            i = end;
            continue;
        }
        if (doc.substr(i, 4) == "<!--") {
            const auto end = doc.find("-->", i + 4);
            if (end == std::string_view::npos) {
                return false;
            }
            i = end + 3;
            continue;
        }
        if (doc.substr(i, 9) == "<![CDATA[") {
            const auto end = doc.find("]]>", i + 9);
            if (end == std::string_view::npos) {
                return false;
            }
            // CDATA is taken literally, so an "&amp;" inside it stays as five characters. It joins
            // the text around it.
            text.append(doc.substr(i + 9, end - i - 9));
            i = end + 3;
            continue;
        }
        if (doc.substr(i, 2) == "<?" || doc.substr(i, 2) == "<!") {
            // Declarations and a DOCTYPE; an internal subset in brackets is skipped whole.
            std::size_t j = i + 2;
            int brackets = 0;
            while (j < doc.size() && (doc[j] != '>' || brackets > 0)) {
                if (doc[j] == '[') {
                    ++brackets;
                } else if (doc[j] == ']') {
                    --brackets;
                }
                ++j;
            }
            if (j >= doc.size()) {
                return false;
            }
            i = j + 1;
            continue;
        }
        const auto close = doc.find('>', i);
        if (close == std::string_view::npos) {
            return false;
        }
        std::string_view tag = doc.substr(i + 1, close - i - 1);
        i = close + 1;
        if (!tag.empty() && tag.front() == '/') {
            if (stack.empty()) {
                return false;
            }
            if (!has_child) {
                // Called before the pop, so the last entry of the path is the leaf itself. Path
                // and text are reused afterwards; a handler that wants to keep them must copy
                // them.
                on_leaf(stack, text);
            }
            stack.pop_back();
            has_child = true;
            text.clear();
            continue;
        }
        const bool self_closing = !tag.empty() && tag.back() == '/';
        if (self_closing) {
            tag.remove_suffix(1);
        }
        Element element;
        if (!parse_attributes(tag, element)) {
            return false;
        }
        if (stack.size() >= max_depth) {
            return false;
        }
        // Drops what the parent had gathered, such as indentation, so a leaf's text starts empty.
        text.clear();
        if (self_closing) {
            stack.push_back(std::move(element));
            // Reported as a leaf with empty text, pushed only for the length of the call so that
            // the path includes it.
            on_leaf(stack, text);
            stack.pop_back();
            has_child = true;
        } else {
            stack.push_back(std::move(element));
            has_child = false;
        }
    }
    // Elements still open at the end mean the document was cut off.
    return stack.empty();
}

} // namespace dorvanik::xml
