#include "fixture.h"

#include "core/schema.h"
#include "import/writer.h"

namespace dorvanik::test {

std::string write_fixture_database(const std::string& dir, std::string& error)
{
    const std::string path = dir + "/fixture.sqlite";
    DbWriter db;
    if (!db.create(path, error)) {
        return {};
    }
    db.set_language("en", "English", 0);
    db.set_language("de", "German", 1);
    db.set_language("fr", "French", 2); // no pairs: must not be listed
    const auto cldr = db.source("unicode-cldr-core", "CLDR emoji names", "Unicode-DFS-2016");
    const auto names = db.source("unicode-cldr-core", "CLDR language names", "Unicode-DFS-2016");
    const auto words = db.source("tesseract-ocr-pus", "Pashto word list (spellings)", "Apache-2.0");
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
    db.add_pashto_word("کورونه", words);
    db.add_pashto_word("کور", words);
    if (!db.finish(error)) {
        return {};
    }
    return path;
}

} // namespace dorvanik::test
