#include "commands.h"

#include "../core/lang_name.h"
#include "../core/normalize.h"
#include "../core/schema.h"
#include "../core/sqlite_util.h"
#include "dictionary.h"
#include "writer.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>

namespace dorvanik::import_commands {

int add(int argc, char** argv)
{
    std::string db_path;
    std::string dictd;
    std::string stardict;
    std::string lang;
    std::string code;
    std::string package;
    std::string licence = "as its owner licensed it";
    const std::map<std::string_view, std::string*> values = {
        {"--db", &db_path}, {"--dictd", &dictd},  {"--stardict", &stardict}, {"--lang", &lang},
        {"--code", &code},  {"--name", &package}, {"--licence", &licence},
    };
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        const auto it = values.find(key);
        if (it == values.end()) {
            std::cerr << "dorvanik-import add: unknown option " << key << "\n";
            return 2;
        }
        *it->second = argv[i + 1];
    }
    if (db_path.empty() || (dictd.empty() == stardict.empty()) ||
        (lang.find("ToPashto") == std::string::npos && lang.rfind("PashtoTo", 0) != 0)) {
        std::cerr << "usage: dorvanik-import add --db FILE (--dictd FILE.index | --stardict FILE.ifo)\n"
                     "         --lang XToPashto|PashtoToX [--code BCP47] [--name NAME] [--licence TEXT]\n";
        return 2;
    }
    const auto parsed = parse_lang_name(lang);
    if (!parsed) {
        std::cerr << "dorvanik-import add: a language name is ASCII letters only, and not Pashto\n";
        return 2;
    }
    const std::string& name = parsed->name;
    const bool to_pashto = parsed->to_pashto;
    const auto read = dictd.empty() ? dictionary::read_stardict(stardict) : dictionary::read_dictd(dictd);
    if (!read) {
        std::cerr << "dorvanik-import add: " << read.error().message << "\n";
        return 1;
    }
    const dictionary::Book& book = *read;
    DbWriter db;
    if (const auto opened = db.open(db_path); !opened) {
        std::cerr << "dorvanik-import add: " << opened.error().message << "\n";
        return 1;
    }
    std::string lang_code = db.language_code(name);
    if (lang_code.empty()) {
        if (code.empty()) {
            std::cerr << "dorvanik-import add: " << name << " is a new language; give its code with --code\n";
            return 2;
        }
        lang_code = code;
        db.set_language(lang_code, name, 1000);
    }
    if (package.empty()) {
        package = book.name.empty() ? std::filesystem::path(dictd.empty() ? stardict : dictd).stem().string()
                                    : book.name;
    }
    const std::int64_t source = db.source(package, "dictionary " + lang, licence);
    long added = 0;
    for (const auto& a : book.articles) {
        const bool ok = to_pashto
                            ? db.add_pair(lang_code, a.headword, a.definition, source, schema::to_pashto)
                            : db.add_pair(lang_code, a.definition, a.headword, source, schema::from_pashto);
        added += ok ? 1 : 0;
    }
    if (const auto finished = db.finish(); !finished) {
        std::cerr << "dorvanik-import add: " << finished.error().message << "\n";
        return 1;
    }
    std::cout << "dorvanik-import: added " << added << " of " << book.articles.size() << " articles from "
              << package << "\n";
    return 0;
}

int stats(const std::string& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    const auto cannot_read = [&](const std::string& why) {
        std::cerr << "dorvanik-import stats: cannot read " << path << ": " << why << "\n";
        return 1;
    };
    if (rc != SQLITE_OK) {
        return cannot_read(sqlite3_errstr(rc));
    }
    const auto names = sql::prepare(db.get(), "SELECT code, name FROM language ORDER BY position");
    if (!names) {
        return cannot_read(names.error().message);
    }
    const auto counts = sql::language_counts(db.get());
    if (!counts) {
        return cannot_read(counts.error().message);
    }
    std::printf("%-12s %10s %10s\n", "language", "to Pashto", "from Pashto");
    const auto printed = sql::each_row(db.get(), names->get(), [&](sqlite3_stmt* row) {
        const auto it = counts->find(sql::column_text(row, 0));
        if (it != counts->end()) {
            std::printf("%-12s %10lld %10lld\n", sql::column_text(row, 1).c_str(),
                        static_cast<long long>(it->second.first), static_cast<long long>(it->second.second));
        }
    });
    if (!printed) {
        std::cerr << "dorvanik-import stats: " << printed.error().message << "\n";
        return 1;
    }
    return 0;
}

int rekey(int argc, char** argv)
{
    if (argc != 4 || std::string_view(argv[2]) != "--db") {
        std::cerr << "usage: dorvanik-import rekey --db FILE\n";
        return 2;
    }
    const std::string path = argv[3];
    DbWriter db;
    const auto failed = [&](const Error& e) {
        std::cerr << "dorvanik-import rekey: " << path << ": " << e.message << "\n";
        return 1;
    };
    if (const auto opened = db.open_for_rekey(path); !opened) {
        return failed(opened.error());
    }
    const auto rekeyed = db.rekey();
    if (!rekeyed) {
        return failed(rekeyed.error());
    }
    if (const auto finished = db.finish(); !finished) {
        return failed(finished.error());
    }
    const long pairs = rekeyed->pairs;
    const long words = rekeyed->words;
    std::cout << "dorvanik-import: re-keyed " << pairs << " pairs and " << words << " Pashto spellings in "
              << path << " by key rules " << key_rules_version << "\n";
    return 0;
}

} // namespace dorvanik::import_commands
