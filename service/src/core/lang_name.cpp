/*
 * Tells the two forms apart by cutting off the fixed half of lang and checking what is left.
 */
#include "lang_name.h"

#include "text.h"

namespace dorvanik {

std::optional<LangName> parse_lang_name(std::string_view lang)
{
    static constexpr std::string_view pashto = "Pashto";
    static constexpr std::string_view to_suffix = "ToPashto";
    static constexpr std::string_view from_prefix = "PashtoTo";
    std::string_view name;
    bool to_pashto = true;
    // The suffix is tried first: "PashtoToPashto" leaves the name "Pashto" here and is refused
    // below, without the prefix form being tried.
    if (lang.size() > to_suffix.size() && lang.substr(lang.size() - to_suffix.size()) == to_suffix) {
        name = lang.substr(0, lang.size() - to_suffix.size());
    } else if (lang.size() > from_prefix.size() && lang.substr(0, from_prefix.size()) == from_prefix) {
        name = lang.substr(from_prefix.size());
        to_pashto = false;
    }
    if (!is_ascii_letters(name) || name == pashto) {
        return std::nullopt;
    }
    return LangName{std::string(name), to_pashto};
}

} // namespace dorvanik
