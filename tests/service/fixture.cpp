#include "fixture.h"

#include "core/schema.h"
#include "import/writer.h"

#include <utility>
#include <vector>

namespace dorvanik::test {

namespace {

forms::Form form(std::string text, std::string roman, std::string description, std::string detail = {},
                 std::string table = {}, std::string row = {}, std::string column = {})
{
    return forms::Form{std::move(text),  std::move(roman), std::move(description), std::move(detail),
                       std::move(table), std::move(row),   std::move(column)};
}

// Headwords with forms: a word that is a headword and a form of another (saw), a form of two
// headwords (lives), a word and another's form that fold to one key (هیلۍ duck, هیلې the plural
// of هیله), a form that folds as its headword does (سړي of سړی), two spellings of one key (résumé),
// a Pashto noun with its table (ښځه) and a verb with a detail after its headword (کول).
void add_forms(DbWriter& db, std::int64_t source)
{
    for (const auto& [en, ps] : std::vector<std::pair<const char*, const char*>>{{"child", "ماشوم"},
                                                                                 {"see", "لیدل"},
                                                                                 {"saw", "اره"},
                                                                                 {"life", "ژوند"},
                                                                                 {"live", "اوسېدل"},
                                                                                 {"woman", "ښځه"},
                                                                                 {"duck", "هیلۍ"},
                                                                                 {"hope", "هیله"},
                                                                                 {"do", "کول"},
                                                                                 {"man", "سړی"},
                                                                                 {"résumé", "لنډیز"},
                                                                                 {"resume", "بیا پیلول"}}) {
        db.add_pair("en", en, ps, source);
    }
    db.add_form(schema::english_forms, "child", "n", form("children", "", "plural"));
    db.add_form(schema::english_forms, "see", "v", form("saw", "", "past tense"));
    db.add_form(schema::english_forms, "see", "v", form("seen", "", "past participle"));
    db.add_form(schema::english_forms, "life", "n", form("lives", "", "plural"));
    db.add_form(schema::english_forms, "live", "v",
                form("lives", "", "present tense", "3rd person singular"));
    db.add_form(schema::english_forms, "woman", "n", form("women", "", "plural"));
    const auto noun = [&](const char* text, const char* roman, const char* description, const char* row,
                          const char* column) {
        db.add_form(schema::pashto_forms, "ښځه", "n",
                    form(text, roman, description, {}, "Noun", row, column));
    };
    noun("ښځه", "x̌ədzá", "singular, direct case", "singular", "direct");
    noun("ښځې", "x̌ədzé", "singular, oblique case", "singular", "oblique");
    noun("ښځې", "x̌ədzé", "plural", "plural", "direct");
    noun("ښځو", "x̌ədzó", "plural, oblique case", "plural", "oblique");
    // Another spelling of a cell, in no table: found, not shown beside the table.
    db.add_form(schema::pashto_forms, "ښځه", "n", form("ښزو", "", "plural, oblique case"));
    db.add_form(schema::pashto_forms, "اره", "n", form("ارې", "", "plural")); // in no table
    db.add_form(schema::pashto_forms, "سړی", "n",
                form("سړی", "saṛáy", "singular, direct case", {}, "Noun", "singular", "direct"));
    db.add_form(schema::pashto_forms, "سړی", "n",
                form("سړي", "saṛí", "plural", {}, "Noun", "plural", "direct"));
    db.add_form(schema::pashto_forms, "هیله", "n",
                form("هیلې", "", "plural", {}, "Noun", "plural", "direct"));
    const auto verb = [&](const char* text, const char* description, const char* person, const char* aspect) {
        db.add_form(schema::pashto_forms, "کول", "v",
                    form(text, "", description, person,
                         description == std::string("present") ? "Present" : "Past", person, aspect));
    };
    verb("کوم", "present", "1st person singular", "imperfective");
    verb("کولم", "imperfective past", "1st person singular", "imperfective");
    verb("وکړم", "perfective past", "1st person singular", "perfective");
    verb("کول", "imperfective past", "3rd person plural", "imperfective");
    verb("وکړل", "perfective past", "3rd person plural", "perfective");
}

} // namespace

Result<std::string> write_fixture_database(const std::string& dir)
{
    const std::string path = dir + "/fixture.sqlite";
    DbWriter db;
    if (auto created = db.create(path); !created) {
        return created.error();
    }
    db.set_language("en", "English", 0);
    db.set_language("de", "German", 1);
    db.set_language("fr", "French", 2); // no pairs: must not be listed
    const auto cldr = db.source("unicode-cldr-core", "CLDR emoji names", "Unicode-DFS-2016");
    const auto names = db.source("unicode-cldr-core", "CLDR language names", "Unicode-DFS-2016");
    const auto words = db.source("tesseract-ocr-pus", schema::pashto_spellings_category, "Apache-2.0");
    // A catalog whose every pair another source gave first: a source of nothing.
    db.source("libexample-data", "example interface terms", "GPL-2+");
    db.source("wordnet-base", schema::english_forms_category, "WordNet-3.0");
    db.add_pair("en", "house", "کور", cldr);
    db.add_pair("en", "House", "کور", cldr);
    db.add_pair("en", "house with garden", "کور د باغ سره", cldr);
    db.add_pair("en", "well-known", "مشهور", cldr);
    db.add_pair("en", "Friday", "جمعه", cldr);
    db.add_pair("en", "day", "ورځ", cldr);
    db.add_pair("en", "MP3 player", "غږیز پلیر", cldr);
    db.add_pair("en", "<b>bold</b>", "زړور", cldr);
    db.add_pair("en", "only one way", "یو لوری", cldr, schema::to_pashto);
    db.add_pair("en", "watermelon", "هندوانه", cldr);
    db.add_pair("en", "fruits", "میوه\u200Cها", cldr);
    db.add_pair("en", "mammoth", "لوی", cldr);
    db.add_pair("en", "large", "لوی", names);
    db.add_pair("en", "Pashto", "پښتو", names);
    db.add_pair("en", "cushion", "پشتی", names);
    db.add_pair("de", "Haus", "کور", cldr);
    add_forms(db, names);
    db.add_pashto_word("کورونه", words);
    db.add_pashto_word("کور", words);
    // Romanizations: pages show them, and Latin letters find their words from Pashto.
    db.add_romanization("کور", "kor");
    db.add_romanization("پښتو", "pax̌tó");
    db.add_romanization("ورځ", "wradz");
    if (auto finished = db.finish(); !finished) {
        return finished.error();
    }
    return path;
}

Result<std::unique_ptr<Store>> open_fixture_store(const std::string& dir)
{
    const auto path = write_fixture_database(dir);
    if (!path) {
        return path.error();
    }
    return Store::open(*path);
}

} // namespace dorvanik::test
