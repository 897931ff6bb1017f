/*
 * Extracts names and terms from CLDR XML and cleans up strings from user interfaces for use as
 * dictionary terms. Most of the cldr functions read one language's file into a map whose keys,
 * such as "territory/AF", do not depend on the language, so that the maps of two languages can be
 * joined by key. cldr_keyword_pairs takes both languages at once and matches keywords through the
 * emoji they describe. Text from the XML is trimmed and must pass usable before it is kept. The
 * remaining functions test or reduce single strings and give an empty string or false for what
 * does not fit.
 */
#include "locale_data.h"

#include "../core/normalize.h"
#include "xml.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace dorvanik::locale_data {

namespace {

using Path = std::vector<xml::Element>;

// A missing attribute and an empty one look the same here; code that must tell them apart calls
// attribute itself.
std::string attr(const xml::Element& e, std::string_view key)
{
    const std::string* v = e.attribute(key);
    return v != nullptr ? *v : std::string();
}

// The nearest enclosing element called name, or nullptr.
const xml::Element* enclosing(const Path& path, std::string_view name)
{
    // Searches from the leaf outwards, and the leaf itself counts. The result points into path and
    // must not outlive it.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it->name == name) {
            return &*it;
        }
    }
    return nullptr;
}

// Braces mark patterns with placeholders such as {0}, and three arrows are CLDR's marker for an
// inherited value; neither is a term.
bool usable(const std::string& text)
{
    return !text.empty() && text != "↑↑↑" && text.find('{') == std::string::npos &&
           text.find('}') == std::string::npos;
}

// emplace does not replace, so the first usable text for a key wins. An unusable text does not
// occupy its key.
void put(std::map<std::string, Term>& out, std::string key, std::string_view category,
         const std::string& text)
{
    if (usable(text)) {
        out.emplace(std::move(key), Term{std::string(category), text});
    }
}

void trim_in_place(std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    // A string of blanks alone has no first character to keep, and substr would throw if it were
    // given npos.
    if (b == std::string::npos) {
        s.clear();
        return;
    }
    const auto e = s.find_last_not_of(" \t\r\n");
    s = s.substr(b, e - b + 1);
}

} // namespace

// The callback sees one element at a time with the path that leads to it. Display names, calendars
// and date fields are told by an enclosing element, and those branches return even when nothing
// matched, so that their elements cannot fall through to the rules for zones, currencies and units
// at the end.
std::map<std::string, Term> cldr_main(std::string_view xml_text)
{
    std::map<std::string, Term> out;
    xml::scan(xml_text, [&out](const Path& path, const std::string& raw) {
        // The rules below look at the parent, so an element without one is passed over first.
        if (path.size() < 2) {
            return;
        }
        const xml::Element& leaf = path.back();
        const xml::Element& parent = path[path.size() - 2];
        if (leaf.attribute("alt") != nullptr) {
            return; // short and variant forms
        }
        std::string text = raw;
        trim_in_place(text);
        const std::string type = attr(leaf, "type");
        if (enclosing(path, "localeDisplayNames") != nullptr) {
            if (leaf.name == "language" && parent.name == "languages") {
                put(out, "language/" + type, "language names", text);
            } else if (leaf.name == "territory" && parent.name == "territories") {
                put(out, "territory/" + type, "country and region names", text);
            } else if (leaf.name == "script" && parent.name == "scripts") {
                put(out, "script/" + type, "script names", text);
            } else if (leaf.name == "type" && parent.name == "types") {
                // The key attribute is part of the map key, because the same type name can occur
                // under several keys.
                put(out, "type/" + attr(leaf, "key") + "/" + type, "calendar and locale terms", text);
            } else if (leaf.name == "key" && parent.name == "keys") {
                put(out, "key/" + type, "calendar and locale terms", text);
            }
            return;
        }
        if (const xml::Element* calendar = enclosing(path, "calendar")) {
            const std::string kind = attr(*calendar, "type");
            if (kind != "gregorian" && kind != "persian" && kind != "islamic") {
                return;
            }
            if (leaf.name == "month" && parent.name == "monthWidth" && attr(parent, "type") == "wide") {
                // The calendar and the context both go into the key, as in
                // "month/gregorian/format/1", so a month's form within a date and its form
                // standing alone stay separate terms.
                const xml::Element* context = enclosing(path, "monthContext");
                put(out,
                    "month/" + kind + "/" + (context != nullptr ? attr(*context, "type") : "") + "/" + type,
                    "month names", text);
            } else if (kind == "gregorian" && leaf.name == "day" && parent.name == "dayWidth" &&
                       attr(parent, "type") == "wide") {
                // Days are read from the Gregorian calendar only, so the key leaves the calendar
                // out: "day/format/sun".
                const xml::Element* context = enclosing(path, "dayContext");
                put(out, "day/" + (context != nullptr ? attr(*context, "type") : "") + "/" + type,
                    "day names", text);
            } else if (kind == "gregorian" && leaf.name == "dayPeriod" && parent.name == "dayPeriodWidth" &&
                       attr(parent, "type") == "wide") {
                const xml::Element* context = enclosing(path, "dayPeriodContext");
                // For times of day the context is a condition and not part of the key, so a period
                // has one entry.
                if (context != nullptr && attr(*context, "type") == "stand-alone") {
                    put(out, "dayperiod/" + type, "times of day", text);
                }
            }
            return;
        }
        if (const xml::Element* field = enclosing(path, "field")) {
            // Whole names are compared, so shortened variants such as "year-short" are left out.
            static constexpr std::array<std::string_view, 12> kept = {
                "era",     "year", "quarter", "month",  "week", "day",
                "weekday", "hour", "minute",  "second", "zone", "dayperiod"};
            const std::string kind = attr(*field, "type");
            bool wanted = false;
            for (const auto k : kept) {
                wanted = wanted || kind == k;
            }
            if (!wanted) {
                return;
            }
            // Comparing addresses makes sure that the leaf sits directly in the field and not
            // deeper. Of the relative forms just the nearest are kept; for the field day, -1, 0
            // and 1 are yesterday, today and tomorrow.
            if (leaf.name == "displayName" && &parent == field) {
                put(out, "field/" + kind, "calendar words", text);
            } else if (leaf.name == "relative" && &parent == field &&
                       (type == "-1" || type == "0" || type == "1")) {
                put(out, "field/" + kind + "/" + type, "calendar words", text);
            }
            return;
        }
        if (leaf.name == "standard" && parent.name == "long" && path.size() >= 3 &&
            path[path.size() - 3].name == "metazone") {
            put(out, "metazone/" + attr(path[path.size() - 3], "type"), "time zone names", text);
        } else if (leaf.name == "characterLabel" && parent.name == "characterLabels") {
            put(out, "characterlabel/" + type, "character group names", text);
        } else if (leaf.name == "exemplarCity" && parent.name == "zone") {
            put(out, "city/" + attr(parent, "type"), "city names", text);
        } else if (leaf.name == "displayName" && parent.name == "currency" &&
                   leaf.attribute("count") == nullptr) {
            // Names with a count attribute are plural forms for use after a number; the plain name
            // has none.
            put(out, "currency/" + attr(parent, "type"), "currency names", text);
        } else if (leaf.name == "displayName" && parent.name == "unit") {
            // The same unit type occurs under several lengths. Without this test the first length
            // in the file would take the key, as put keeps the first text.
            const xml::Element* length = enclosing(path, "unitLength");
            if (length != nullptr && attr(*length, "type") == "long") {
                put(out, "unit/" + attr(parent, "type"), "unit names", text);
            }
        }
    });
    return out;
}

namespace {

// Skin-tone variants would repeat every person emoji five times over.
bool has_skin_tone(const std::string& cp)
{
    // The range holds the five emoji modifiers. An emoji can consist of several code points with
    // the modifier in the middle, so the whole string is searched.
    for (const char32_t c : to_u32(cp)) {
        if (c >= 0x1F3FB && c <= 0x1F3FF) {
            return true;
        }
    }
    return false;
}

} // namespace

// Annotations of type tts hold an emoji's single spoken name. The keyword lists, which have no
// type, are read by cldr_keyword_pairs instead.
std::map<std::string, Term> cldr_annotations(std::string_view xml_text)
{
    std::map<std::string, Term> out;
    xml::scan(xml_text, [&out](const Path& path, const std::string& raw) {
        const xml::Element& leaf = path.back();
        if (leaf.name == "annotation" && attr(leaf, "type") == "tts" && !has_skin_tone(attr(leaf, "cp"))) {
            std::string text = raw;
            trim_in_place(text);
            put(out, "emoji/" + attr(leaf, "cp"), "emoji names", text);
        }
    });
    return out;
}

// The key takes the subdivision's code from the type attribute. Variants marked with alt share
// that code and are passed over.
std::map<std::string, Term> cldr_subdivisions(std::string_view xml_text)
{
    std::map<std::string, Term> out;
    xml::scan(xml_text, [&out](const Path& path, const std::string& raw) {
        const xml::Element& leaf = path.back();
        if (leaf.name == "subdivision" && leaf.attribute("alt") == nullptr) {
            std::string text = raw;
            trim_in_place(text);
            put(out, "subdivision/" + attr(leaf, "type"), "province and state names", text);
        }
    });
    return out;
}

namespace {

std::size_t word_count(const std::string& s)
{
    std::size_t words = 0;
    bool in_word = false;
    for (const char c : s) {
        const bool blank = c == ' ';
        // A word is counted at its first character, so a run of spaces separates just once: "good
        // night" gives 2.
        words += !blank && !in_word ? 1 : 0;
        in_word = !blank;
    }
    return words;
}

} // namespace

// Keywords have no key in common across languages, so the emoji serve as the meeting point: two
// keywords listed for the same emoji, with no rival in either language, are taken as translations.
// The pairs come out in the order of the emoji sets, not of the files, with the other language's
// word first.
std::vector<std::pair<std::string, std::string>> cldr_keyword_pairs(std::string_view other_xml,
                                                                    std::string_view ps_xml)
{
    // keyword -> the emoji it is listed for, per language.
    using Occurrences = std::map<std::string, std::set<std::string>>;
    std::map<std::string, std::string> spelling; // folded keyword -> its first spelling
    auto collect = [&spelling](std::string_view xml_text, bool fold_case) {
        Occurrences occurrences;
        xml::scan(xml_text, [&](const Path& path, const std::string& raw) {
            const xml::Element& leaf = path.back();
            if (leaf.name != "annotation" || leaf.attribute("type") != nullptr) {
                return;
            }
            const std::string cp = attr(leaf, "cp");
            std::size_t pos = 0;
            // pos may equal raw.size() after a bar at the very end, which gives one last empty
            // keyword. The loop ends at the break, once no bar is left.
            while (pos <= raw.size()) {
                const auto bar = raw.find('|', pos);
                std::string keyword =
                    raw.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
                trim_in_place(keyword);
                if (fold_case) {
                    std::string folded = normalise_key(keyword);
                    // Spellings that normalise_key maps to one form count as one keyword, with
                    // their emoji merged. The first spelling is remembered before keyword is
                    // overwritten, since the pairs are to show it and not the folded form.
                    spelling.emplace(folded, keyword);
                    keyword = std::move(folded);
                }
                if (usable(keyword)) {
                    occurrences[keyword].insert(cp);
                }
                if (bar == std::string::npos) {
                    break;
                }
                pos = bar + 1;
            }
        });
        return occurrences;
    };
    const Occurrences other = collect(other_xml, true);
    const Occurrences pashto = collect(ps_xml, false);
    std::set<std::string> shared;
    for (const auto& [keyword, cps] : pashto) {
        // Collects the emoji that have at least one Pashto keyword.
        shared.insert(cps.begin(), cps.end());
    }
    // Group keywords by the exact set of emoji they describe; a set that has one keyword in each
    // language pairs those two.
    std::map<std::set<std::string>, std::vector<std::string>> other_by_set;
    std::map<std::set<std::string>, std::vector<std::string>> pashto_by_set;
    for (const auto& [keyword, cps] : other) {
        // Emoji without Pashto keywords would make the sets differ and hide matches, so they are
        // left out. A word listed for A, B and C, where Pashto covers just A and B, is filed under
        // A and B and can meet a Pashto word with that set.
        std::set<std::string> within;
        for (const auto& cp : cps) {
            if (shared.count(cp) != 0) {
                within.insert(cp);
            }
        }
        if (!within.empty()) {
            other_by_set[within].push_back(keyword);
        }
    }
    for (const auto& [keyword, cps] : pashto) {
        // These sets need no such cut, because shared was built from them.
        pashto_by_set[cps].push_back(keyword);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [cps, words] : other_by_set) {
        const auto it = pashto_by_set.find(cps);
        // A phrase paired with a single Pashto word ("good night" with خوب, sleep) names the
        // same emoji but means something else; a word with a Pashto phrase ("receive" with
        // ترلاسه کول) is how Pashto says many words.
        if (words.size() == 1 && it != pashto_by_set.end() && it->second.size() == 1 &&
            word_count(words.front()) <= word_count(it->second.front())) {
            // words holds folded forms; the lookup brings back the spelling first seen in the
            // file.
            const auto original = spelling.find(words.front());
            pairs.emplace_back(original != spelling.end() ? original->second : words.front(),
                               it->second.front());
        }
    }
    return pairs;
}

// "America/Argentina/Buenos_Aires" gives "Buenos Aires", and a zone without a slash is used whole.
// Zones under Etc/ name offsets rather than places, so they give an empty string.
std::string city_from_zone(std::string_view zone)
{
    if (zone.empty() || zone.rfind("Etc/", 0) == 0) {
        return {};
    }
    const auto slash = zone.rfind('/');
    std::string city(zone.substr(slash == std::string_view::npos ? 0 : slash + 1));
    for (char& c : city) {
        if (c == '_') {
            c = ' ';
        }
    }
    return city;
}

// One letter is enough, so mixed text counts too. The ranges leave out the Arabic digits and the
// Arabic comma, so a text made of those alone gives false.
bool has_arabic_letter(std::string_view s)
{
    for (const char32_t c : to_u32(s)) {
        if ((c >= 0x0620 && c <= 0x064A) || (c >= 0x066E && c <= 0x06D3) || (c >= 0x0750 && c <= 0x077F) ||
            (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC)) {
            return true;
        }
    }
    return false;
}

// Reduces an interface label to a bare term, or gives an empty string when it is none. The order
// matters: identifiers are recognised while their underscores are still there, then mnemonic marks
// and trailing punctuation go, and the limits are applied to what is left.
std::string ui_term(std::string_view s, std::size_t max_words, std::size_t max_bytes)
{
    // One underscore marks a mnemonic; more, or one inside a lower-case word, is an identifier.
    const auto underscores = std::count(s.begin(), s.end(), '_');
    // "file_name" is rejected for the lower-case letters on both sides, while "E_xit" passes
    // because E is upper case.
    const auto first = s.find('_');
    if (underscores > 1 ||
        (first != std::string_view::npos && first > 0 && first + 1 < s.size() && s[first - 1] >= 'a' &&
         s[first - 1] <= 'z' && s[first + 1] >= 'a' && s[first + 1] <= 'z')) {
        return {};
    }
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // "(_F)" after a translated label.
        if (c == '(' && i + 3 < s.size() && s[i + 1] == '_' && s[i + 3] == ')') {
            // i stops on the closing bracket, and the loop's own step moves past it.
            i += 3;
            continue;
        }
        // A mark counts as a mnemonic only when something other than a space follows: "&Open"
        // becomes "Open", but "Cut & Paste" keeps its sign.
        if ((c == '_' || c == '&') && i + 1 < s.size() && s[i + 1] != ' ') {
            continue;
        }
        out.push_back(c);
    }
    auto ends_with = [&out](std::string_view tail) {
        return out.size() >= tail.size() && out.compare(out.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Punctuation and blanks can alternate, so passes repeat until one removes nothing. "Open ...
    // :" loses the colon, then the dots, and then the blank that was before them.
    bool trimmed = true;
    while (trimmed) {
        trimmed = false;
        trim_in_place(out);
        for (const std::string_view tail : {"…", "...", ":", "：", "؛"}) {
            if (ends_with(tail)) {
                out.resize(out.size() - tail.size());
                trimmed = true;
            }
        }
    }
    // Abbreviations ("Sun.", "ی.") and single letters are no dictionary terms.
    if (out.empty() || out.size() > max_bytes || out.back() == '.' || to_u32(out).size() < 2) {
        // The upper limit counts bytes but the lower one code points, so a single Pashto letter is
        // rejected although it takes two bytes.
        return {};
    }
    // Digits, placeholders, markup and path signs rule a text out. The underscore is listed
    // because one before a space or at the end was kept above.
    for (const char c : out) {
        if ((c >= '0' && c <= '9') || c == '%' || c == '{' || c == '}' || c == '<' || c == '>' || c == '\\' ||
            c == '/' || c == '=' || c == '@' || c == '|' || c == '$' || c == '#' || c == '\n' || c == '\t' ||
            c == '"' || c == '[' || c == ']' || c == '*' || c == '_') {
            return {};
        }
    }
    // The ends are already trimmed, so there is one word more than there are spaces inside: "Save
    // as" has 2.
    std::size_t words = 1;
    for (const char c : out) {
        if (c == ' ') {
            ++words;
        }
    }
    if (words > max_words) {
        return {};
    }
    return out;
}

} // namespace dorvanik::locale_data
