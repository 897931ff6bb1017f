// Locale data readers: gettext catalogs, the XML reader with CLDR extraction, UI-term cleaning, and
// the reader of the core vocabulary.
#include "import/locale_data.h"
#include "import/mo.h"
#include "import/vocabulary.h"
#include "import/xml.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const auto& m : dorvanik::mo::parse(input)) {
        dorvanik::locale_data::ui_term(m.id, 3, 48);
        dorvanik::locale_data::ui_term(m.text, 6, 144);
    }
    dorvanik::locale_data::cldr_main(input);
    dorvanik::locale_data::cldr_annotations(input);
    dorvanik::locale_data::cldr_keyword_pairs(input, input);
    dorvanik::xml::decode_entities(input);
    dorvanik::locale_data::ui_term(input, 3, 48);
    for (const auto& r : dorvanik::vocabulary::parse(input).records) {
        dorvanik::vocabulary::gloss(r);
    }
    return 0;
}
