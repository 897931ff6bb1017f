#pragma once
// Terms out of locale data: CLDR files (keyed by their place in the file, so the same key in two
// languages is a translation pair) and gettext user-interface strings.
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik::locale_data {

struct Term
{
    std::string category; // e.g. "day names"
    std::string text;
};

// key -> term. main: common/main/xx.xml; annotations: emoji names (text-to-speech form);
// subdivisions: provinces and states.
std::map<std::string, Term> cldr_main(std::string_view xml);
std::map<std::string, Term> cldr_annotations(std::string_view xml);
std::map<std::string, Term> cldr_subdivisions(std::string_view xml);

// Emoji keywords of another language paired with Pashto ones: two keywords pair when each is
// the only keyword of its language listed for exactly the same set of emoji.
std::vector<std::pair<std::string, std::string>> cldr_keyword_pairs(std::string_view other_xml,
                                                                    std::string_view ps_xml);

// A user-interface string as a dictionary term: mnemonics ("_File", "(_F)", "&Open") and trailing
// ellipses or colons removed. Empty when it is no term: placeholders, markup, paths, digits,
// several lines, more than max_words words or more than max_bytes bytes.
std::string ui_term(std::string_view s, std::size_t max_words, std::size_t max_bytes);

// The city name CLDR falls back to for a time zone ("America/New_York" -> "New York"); empty
// for zones that are no city.
std::string city_from_zone(std::string_view zone);

// True when s has at least one letter of the Arabic script.
bool has_arabic_letter(std::string_view s);

} // namespace dorvanik::locale_data
