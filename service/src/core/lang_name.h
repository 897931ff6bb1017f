#pragma once
// The lang value of a lookup and of the importer: "GermanToPashto" or "PashtoToGerman".
#include <optional>
#include <string>
#include <string_view>

namespace dorvanik {

struct LangName
{
    std::string name;      // the language other than Pashto, ASCII letters only
    bool to_pashto = true; // "<name>ToPashto"; else "PashtoTo<name>"
};

// nullopt unless lang has one of the two forms with a name of ASCII letters other than "Pashto".
std::optional<LangName> parse_lang_name(std::string_view lang);

} // namespace dorvanik
