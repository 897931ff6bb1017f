// dorvanik-import: builds the dictionary database from locale data installed by Debian packages,
// and adds dictionaries in dictd or StarDict format to an existing database.
#include "../core/lang_name.h"
#include "../core/normalize.h"
#include "../core/schema.h"
#include "../core/sqlite_util.h"
#include "../core/text.h"
#include "dictionary.h"
#include "files.h"
#include "locale_data.h"
#include "mo.h"
#include "vocabulary.h"
#include "writer.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

using dorvanik::DbWriter;

struct LanguageInfo
{
    const char* code;
    const char* name;
    std::vector<std::string> locale_dirs; // gettext catalog folders, best first
    bool latin = false;                   // written in Latin script
};

// The languages the built-in dictionary pairs with Pashto, in list order.
const std::vector<LanguageInfo>& languages()
{
    static const std::vector<LanguageInfo> list = {
        {"en", "English", {}, true},         {"de", "German", {"de"}, true},
        {"fr", "French", {"fr"}, true},      {"es", "Spanish", {"es"}, true},
        {"it", "Italian", {"it"}, true},     {"pt", "Portuguese", {"pt", "pt_BR"}, true},
        {"nl", "Dutch", {"nl"}, true},       {"sv", "Swedish", {"sv"}, true},
        {"pl", "Polish", {"pl"}, true},      {"ru", "Russian", {"ru"}, false},
        {"tr", "Turkish", {"tr"}, true},     {"ar", "Arabic", {"ar"}, false},
        {"fa", "Persian", {"fa"}, false},    {"ur", "Urdu", {"ur"}, false},
        {"hi", "Hindi", {"hi"}, false},      {"uz", "Uzbek", {"uz"}, true},
        {"zh", "Chinese", {"zh_CN"}, false}, {"ja", "Japanese", {"ja"}, false},
    };
    return list;
}

// Short licence names of the packages the data comes from (full texts: /usr/share/doc/PKG/copyright).
std::string licence_of(const std::string& package)
{
    static const std::map<std::string, std::string> known = {
        {"unicode-cldr-core", "Unicode-DFS-2016"},
        {"iso-codes", "LGPL-2.1+"},
        {"libglib2.0-data", "LGPL-2.1+"},
        {"libgtk2.0-common", "LGPL-2+"},
        {"libgtk-3-common", "LGPL-2+"},
        {"at-spi2-common", "LGPL-2+"},
        {"libgdk-pixbuf2.0-common", "LGPL-2+"},
        {"xdg-user-dirs", "GPL-2+"},
        {"software-properties-common", "GPL-2+"},
        {"tesseract-ocr-pus", "Apache-2.0"},
        {"gnome-desktop3-data", "LGPL-2+"},
        {"zenity-common", "LGPL-2+"},
        {"evince-common", "GPL-2+"},
        {"gedit-common", "GPL-2+"},
        {"rhythmbox-data", "GPL-2+"},
        {"cheese-common", "GPL-2+"},
        {"gnome-panel-data", "GPL-2+"},
        {"gnome-session-common", "GPL-2+"},
        {"nautilus-data", "GPL-3+"},
        {"epiphany-browser-data", "GPL-3+"},
        {"gnome-terminal-data", "GPL-3+"},
    };
    const auto it = known.find(package);
    return it != known.end() ? it->second : "see /usr/share/doc/" + package + "/copyright";
}

// Which installed package ships a file, from dpkg's file lists.
class PackageOwners
{
public:
    explicit PackageOwners(const std::string& info_dir)
    {
        for (const auto& list : dorvanik::files::list(info_dir, ".list")) {
            const auto data = dorvanik::files::read(list);
            if (!data) {
                continue;
            }
            std::string package = std::filesystem::path(list).stem().string();
            if (const auto colon = package.find(':'); colon != std::string::npos) {
                package.resize(colon); // multi-arch qualifier
            }
            std::size_t pos = 0;
            while (pos < data->size()) {
                const auto eol = data->find('\n', pos);
                const std::string_view line(data->data() + pos,
                                            (eol == std::string::npos ? data->size() : eol) - pos);
                pos = eol == std::string::npos ? data->size() : eol + 1;
                if (line.find("/locale/") != std::string_view::npos ||
                    line.find("/cldr/") != std::string_view::npos ||
                    line.find("tessdata") != std::string_view::npos) {
                    owners_.emplace(std::string(line), package);
                }
            }
        }
    }
    std::string owner(const std::string& path, const std::string& fallback) const
    {
        const auto it = owners_.find(path);
        return it != owners_.end() ? it->second : fallback;
    }

private:
    std::unordered_map<std::string, std::string> owners_;
};

struct BuildOptions
{
    std::string out;
    std::string cldr = "/usr/share/unicode/cldr/common";
    std::string locale = "/usr/share/locale";
    std::string wordlist;
    std::string vocabulary; // our own core vocabulary (core-en-ps.tsv)
    std::string dpkg_info = "/var/lib/dpkg/info";
};

struct Counter
{
    std::map<std::string, long> added; // by language code
    long total = 0;
    void count(bool added_row, const std::string& code)
    {
        if (added_row) {
            ++added[code];
            ++total;
        }
    }
};

void import_cldr(DbWriter& db, const BuildOptions& o, const PackageOwners& owners, Counter& counter)
{
    using Extractor = std::map<std::string, dorvanik::locale_data::Term> (*)(std::string_view);
    const std::vector<std::pair<std::string, Extractor>> kinds = {
        {"main", &dorvanik::locale_data::cldr_main},
        {"annotations", &dorvanik::locale_data::cldr_annotations},
        {"annotationsDerived", &dorvanik::locale_data::cldr_annotations},
        {"subdivisions", &dorvanik::locale_data::cldr_subdivisions},
    };
    for (const auto& [folder, extract] : kinds) {
        const std::string ps_path = o.cldr + "/" + folder + "/ps.xml";
        const auto ps_xml = dorvanik::files::read(ps_path);
        if (!ps_xml) {
            std::cerr << "dorvanik-import: missing " << ps_path << "\n";
            continue;
        }
        const auto ps_terms = extract(*ps_xml);
        // What every locale inherits where it says nothing itself.
        const auto root_xml = dorvanik::files::read(o.cldr + "/" + folder + "/root.xml");
        const auto root_terms = root_xml ? extract(*root_xml) : decltype(ps_terms){};
        const std::string package = owners.owner(ps_path, "unicode-cldr-core");
        std::map<std::string, std::int64_t> source_ids;
        for (const auto& lang : languages()) {
            const auto other_xml = dorvanik::files::read(o.cldr + "/" + folder + "/" + lang.code + ".xml");
            if (!other_xml) {
                continue;
            }
            const auto other_terms = extract(*other_xml);
            for (const auto& [key, ps] : ps_terms) {
                if (!dorvanik::locale_data::has_arabic_letter(ps.text)) {
                    continue;
                }
                const auto it = other_terms.find(key);
                std::string other_text;
                if (it != other_terms.end()) {
                    other_text = it->second.text;
                } else if (lang.latin && key.rfind("city/", 0) == 0) {
                    // CLDR leaves most city names out of Latin-script locales: they inherit the
                    // root name, or else the name in the zone identifier.
                    const auto root = root_terms.find(key);
                    other_text = root != root_terms.end()
                                     ? root->second.text
                                     : dorvanik::locale_data::city_from_zone(std::string_view(key).substr(5));
                }
                if (other_text.empty()) {
                    continue;
                }
                auto& source = source_ids[ps.category];
                if (source == 0) {
                    source = db.source(package, "CLDR " + ps.category, licence_of(package));
                }
                counter.count(db.add_pair(lang.code, other_text, ps.text, source), lang.code);
            }
        }
    }
}

void import_emoji_keywords(DbWriter& db, const BuildOptions& o, const PackageOwners& owners, Counter& counter)
{
    const std::string ps_path = o.cldr + "/annotations/ps.xml";
    const auto ps_xml = dorvanik::files::read(ps_path);
    if (!ps_xml) {
        return;
    }
    const std::string package = owners.owner(ps_path, "unicode-cldr-core");
    const std::int64_t source = db.source(package, "CLDR emoji keywords", licence_of(package));
    for (const auto& lang : languages()) {
        const auto other_xml = dorvanik::files::read(o.cldr + "/annotations/" + lang.code + ".xml");
        if (!other_xml) {
            continue;
        }
        for (const auto& [word, ps] : dorvanik::locale_data::cldr_keyword_pairs(*other_xml, *ps_xml)) {
            if (dorvanik::locale_data::has_arabic_letter(ps)) {
                counter.count(db.add_pair(lang.code, word, ps, source), lang.code);
            }
        }
    }
}

std::string catalog_category(const std::string& domain)
{
    if (domain.rfind("iso_3166-3", 0) == 0) {
        return "ISO 3166 former country names";
    }
    if (domain.rfind("iso_3166", 0) == 0) {
        return "ISO 3166 country names";
    }
    if (domain.rfind("iso_639", 0) == 0) {
        return "ISO 639 language names";
    }
    return domain + " interface terms";
}

void import_catalogs(DbWriter& db, const BuildOptions& o, const PackageOwners& owners, Counter& counter)
{
    auto catalogs = dorvanik::files::list(o.locale + "/ps/LC_MESSAGES", ".mo");
    // Names from the ISO standards first: they are the most careful translations.
    std::stable_partition(catalogs.begin(), catalogs.end(), [](const std::string& p) {
        return std::filesystem::path(p).filename().string().rfind("iso_", 0) == 0;
    });
    for (const auto& ps_path : catalogs) {
        const std::string domain = std::filesystem::path(ps_path).stem().string();
        // Widget property names ("Y pad", "Accept focus") are no words anyone looks up.
        if (domain.size() > 11 && domain.compare(domain.size() - 11, 11, "-properties") == 0) {
            continue;
        }
        const bool iso = domain.rfind("iso_", 0) == 0;
        const std::size_t max_words = iso ? 8 : 3;
        const std::size_t max_bytes = iso ? 80 : 48;
        const auto data = dorvanik::files::read(ps_path);
        if (!data) {
            continue;
        }
        // English msgid -> Pashto text.
        std::map<std::string, std::string> pashto;
        for (const auto& m : dorvanik::mo::parse(*data)) {
            const std::string id = dorvanik::locale_data::ui_term(m.id, max_words, max_bytes);
            const std::string text = dorvanik::locale_data::ui_term(m.text, max_words + 3, max_bytes * 3);
            // A label whose colon was moved to the front for right-to-left display ("Name:" as
            // ":نوم") is a label, not a word.
            if (!id.empty() && !text.empty() && text.front() != ':' &&
                dorvanik::locale_data::has_arabic_letter(text)) {
                pashto.emplace(m.id, text);
            }
        }
        if (pashto.empty()) {
            continue;
        }
        const std::string package = owners.owner(ps_path, domain);
        const std::int64_t source = db.source(package, catalog_category(domain), licence_of(package));
        for (const auto& lang : languages()) {
            if (lang.locale_dirs.empty()) {
                for (const auto& [id, ps] : pashto) {
                    const std::string word = dorvanik::locale_data::ui_term(id, max_words, max_bytes);
                    counter.count(db.add_pair(lang.code, word, ps, source), lang.code);
                }
                continue;
            }
            for (const auto& dir : lang.locale_dirs) {
                const auto other =
                    dorvanik::files::read(o.locale + "/" + dir + "/LC_MESSAGES/" + domain + ".mo");
                if (!other) {
                    continue;
                }
                for (const auto& m : dorvanik::mo::parse(*other)) {
                    const auto it = pashto.find(m.id);
                    if (it == pashto.end()) {
                        continue;
                    }
                    const std::string word =
                        dorvanik::locale_data::ui_term(m.text, max_words + 1, max_bytes * 3);
                    if (!word.empty() && word != it->second) {
                        counter.count(db.add_pair(lang.code, word, it->second, source), lang.code);
                    }
                }
                break;
            }
        }
    }
}

long import_wordlist(DbWriter& db, const BuildOptions& o, const PackageOwners& owners)
{
    if (o.wordlist.empty()) {
        return 0;
    }
    const auto data = dorvanik::files::read(o.wordlist);
    if (!data) {
        std::cerr << "dorvanik-import: cannot read the word list " << o.wordlist << "\n";
        return -1;
    }
    const std::string package =
        owners.owner("/usr/share/tesseract-ocr/5/tessdata/pus.traineddata", "tesseract-ocr-pus");
    const std::int64_t source = db.source(package, "Pashto word list (spellings)", licence_of(package));
    long added = 0;
    std::size_t pos = 0;
    while (pos < data->size()) {
        const auto eol = data->find('\n', pos);
        const std::string_view line(data->data() + pos,
                                    (eol == std::string::npos ? data->size() : eol) - pos);
        pos = eol == std::string::npos ? data->size() : eol + 1;
        std::string word = dorvanik::strip_bidi_marks(line);
        std::erase(word, '\r');
        if (dorvanik::locale_data::has_arabic_letter(word) && db.add_pashto_word(word, source)) {
            ++added;
        }
    }
    return added;
}

// The core vocabulary's name and licence, as the notice and help pages show them.
constexpr const char* vocabulary_package = "Dorvanik core vocabulary";
constexpr const char* vocabulary_licence = "CC0-1.0";

struct VocabularyImport
{
    dorvanik::vocabulary::Book book;
    std::int64_t source = 0;
    dorvanik::vocabulary::ImportCounts counts;
};

// Reads and adds the core vocabulary, before every other source, so that its pairs keep its notes
// where another source has the same pair. A malformed line fails the build: half a vocabulary
// must not ship as if it were whole.
bool import_vocabulary(DbWriter& db, const BuildOptions& o, VocabularyImport& out)
{
    if (o.vocabulary.empty()) {
        return true;
    }
    const auto text = dorvanik::files::read(o.vocabulary);
    if (!text) {
        std::cerr << "dorvanik-import: cannot read the core vocabulary " << o.vocabulary << "\n";
        return false;
    }
    out.book = dorvanik::vocabulary::parse(*text);
    for (const auto& p : out.book.problems) {
        std::cerr << o.vocabulary << ":" << p.line << ": " << p.message << "\n";
    }
    if (!out.book.problems.empty()) {
        std::cerr << "dorvanik-import: " << out.book.problems.size()
                  << " malformed line(s) in the core vocabulary; nothing was built\n";
        return false;
    }
    out.source =
        db.source(vocabulary_package, dorvanik::schema::core_vocabulary_category, vocabulary_licence);
    out.counts = dorvanik::vocabulary::import(db, out.book, out.source);
    return true;
}

int build(const BuildOptions& o)
{
    const auto started = std::chrono::steady_clock::now();
    if (o.out.empty()) {
        std::cerr << "dorvanik-import build: --out is required\n";
        return 2;
    }
    if (!dorvanik::files::exists(o.cldr + "/main/ps.xml")) {
        std::cerr << "dorvanik-import: no CLDR data at " << o.cldr << " (install unicode-cldr-core)\n";
        return 1;
    }
    const std::string temporary = o.out + ".partial";
    DbWriter db;
    std::string error;
    if (!db.create(temporary, error)) {
        std::cerr << "dorvanik-import: " << error << "\n";
        return 1;
    }
    int position = 0;
    for (const auto& lang : languages()) {
        db.set_language(lang.code, lang.name, position++);
    }
    const PackageOwners owners(o.dpkg_info);
    Counter counter;
    VocabularyImport core;
    if (!import_vocabulary(db, o, core)) {
        return 1;
    }
    counter.added["en"] += core.counts.pairs;
    counter.total += core.counts.pairs;
    import_cldr(db, o, owners, counter);
    import_catalogs(db, o, owners, counter);
    import_emoji_keywords(db, o, owners, counter);
    const long words = import_wordlist(db, o, owners);
    if (words < 0) {
        return 1;
    }
    // Checked against Pashto we did not write: the word list, CLDR and the catalogs.
    long attested = 0;
    if (core.source != 0) {
        auto known = db.pashto_words_except(core.source);
        // The word list as written: the database keeps one spelling per search key.
        if (const auto list = o.wordlist.empty() ? std::nullopt : dorvanik::files::read(o.wordlist)) {
            std::size_t pos = 0;
            while (pos < list->size()) {
                auto eol = list->find('\n', pos);
                if (eol == std::string::npos) {
                    eol = list->size();
                }
                known.insert(dorvanik::strip_bidi_marks(std::string_view(*list).substr(pos, eol - pos)));
                pos = eol + 1;
            }
        }
        attested = dorvanik::vocabulary::attested(core.book, known);
    }
    db.set_meta("pairs", std::to_string(counter.total));
    if (!db.finish(error)) {
        std::cerr << "dorvanik-import: " << error << "\n";
        return 1;
    }
    std::error_code ec;
    std::filesystem::rename(temporary, o.out, ec);
    if (ec) {
        std::cerr << "dorvanik-import: cannot move the database into place: " << ec.message() << "\n";
        return 1;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "dorvanik-import: " << counter.total << " pairs, " << words << " Pashto spellings in "
              << seconds << " s ->"
              << " " << o.out << "\n";
    for (const auto& lang : languages()) {
        std::cout << "  " << lang.name << ": " << counter.added[lang.code] << "\n";
    }
    if (core.source != 0) {
        const long total = std::max(core.counts.translations, 1L);
        std::cout << "  core vocabulary: " << core.counts.records << " records, " << core.counts.translations
                  << " translations, " << core.counts.forms << " plural and other forms; " << attested
                  << " translations (" << (1000 * attested / total) / 10.0
                  << " %) attested in the Pashto word list, CLDR and the catalogs\n";
    }
    return 0;
}

int add(int argc, char** argv)
{
    std::string db_path;
    std::string dictd;
    std::string stardict;
    std::string lang;
    std::string code;
    std::string package;
    std::string licence = "as its owner licensed it";
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string_view key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--db") {
            db_path = value;
        } else if (key == "--dictd") {
            dictd = value;
        } else if (key == "--stardict") {
            stardict = value;
        } else if (key == "--lang") {
            lang = value;
        } else if (key == "--code") {
            code = value;
        } else if (key == "--name") {
            package = value;
        } else if (key == "--licence") {
            licence = value;
        } else {
            std::cerr << "dorvanik-import add: unknown option " << key << "\n";
            return 2;
        }
    }
    if (db_path.empty() || (dictd.empty() == stardict.empty()) ||
        (lang.find("ToPashto") == std::string::npos && lang.rfind("PashtoTo", 0) != 0)) {
        std::cerr << "usage: dorvanik-import add --db FILE (--dictd FILE.index | --stardict FILE.ifo)\n"
                     "         --lang XToPashto|PashtoToX [--code BCP47] [--name NAME] [--licence TEXT]\n";
        return 2;
    }
    const auto parsed = dorvanik::parse_lang_name(lang);
    if (!parsed) {
        std::cerr << "dorvanik-import add: a language name is ASCII letters only, and not Pashto\n";
        return 2;
    }
    const std::string& name = parsed->name;
    const bool to_pashto = parsed->to_pashto;
    std::string error;
    const auto book = dictd.empty() ? dorvanik::dictionary::read_stardict(stardict, error)
                                    : dorvanik::dictionary::read_dictd(dictd, error);
    if (book.articles.empty()) {
        std::cerr << "dorvanik-import add: " << error << "\n";
        return 1;
    }
    DbWriter db;
    if (!db.open(db_path, error)) {
        std::cerr << "dorvanik-import add: " << error << "\n";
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
        const bool ok =
            to_pashto
                ? db.add_pair(lang_code, a.headword, a.definition, source, dorvanik::schema::to_pashto)
                : db.add_pair(lang_code, a.definition, a.headword, source, dorvanik::schema::from_pashto);
        added += ok ? 1 : 0;
    }
    if (!db.finish(error)) {
        std::cerr << "dorvanik-import add: " << error << "\n";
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
    std::string error;
    dorvanik::sql::LanguageCounts counts;
    const auto names =
        rc == SQLITE_OK
            ? dorvanik::sql::prepare(db.get(), "SELECT code, name FROM language ORDER BY position", error)
            : nullptr;
    if (!names || !dorvanik::sql::language_counts(db.get(), counts, error)) {
        std::cerr << "dorvanik-import stats: cannot read " << path << ": "
                  << (rc == SQLITE_OK ? error : std::string(sqlite3_errstr(rc))) << "\n";
        return 1;
    }
    std::printf("%-12s %10s %10s\n", "language", "to Pashto", "from Pashto");
    const bool ok = dorvanik::sql::each_row(db.get(), names.get(), error, [&](sqlite3_stmt* row) {
        const auto it = counts.find(dorvanik::sql::column_text(row, 0));
        if (it != counts.end()) {
            std::printf("%-12s %10lld %10lld\n", dorvanik::sql::column_text(row, 1).c_str(),
                        static_cast<long long>(it->second.first), static_cast<long long>(it->second.second));
        }
    });
    if (!ok) {
        std::cerr << "dorvanik-import stats: " << error << "\n";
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
    std::string error;
    long pairs = 0;
    long words = 0;
    if (!db.open_for_rekey(path, error) || !db.rekey(pairs, words, error) || !db.finish(error)) {
        std::cerr << "dorvanik-import rekey: " << path << ": " << error << "\n";
        return 1;
    }
    std::cout << "dorvanik-import: re-keyed " << pairs << " pairs and " << words << " Pashto spellings in "
              << path << " by key rules " << dorvanik::key_rules_version << "\n";
    return 0;
}

const char* usage_text =
    "usage: dorvanik-import build --out FILE [--cldr DIR] [--locale DIR] [--wordlist FILE]\n"
    "                             [--vocabulary FILE.tsv] [--dpkg-info DIR]\n"
    "       dorvanik-import add --db FILE (--dictd FILE.index | --stardict FILE.ifo)\n"
    "                           --lang XToPashto|PashtoToX [--code BCP47] [--name NAME]\n"
    "       dorvanik-import stats FILE\n"
    "       dorvanik-import rekey --db FILE    (makes its search keys again by this version's rules)\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << usage_text;
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "build") {
        BuildOptions o;
        for (int i = 2; i < argc; i += 2) {
            const std::string_view key = argv[i];
            if (i + 1 >= argc) {
                std::cerr << usage_text;
                return 2;
            }
            const std::string value = argv[i + 1];
            if (key == "--out") {
                o.out = value;
            } else if (key == "--cldr") {
                o.cldr = value;
            } else if (key == "--locale") {
                o.locale = value;
            } else if (key == "--wordlist") {
                o.wordlist = value;
            } else if (key == "--vocabulary") {
                o.vocabulary = value;
            } else if (key == "--dpkg-info") {
                o.dpkg_info = value;
            } else {
                std::cerr << usage_text;
                return 2;
            }
        }
        return build(o);
    }
    if (command == "add") {
        return add(argc, argv);
    }
    if (command == "rekey") {
        return rekey(argc, argv);
    }
    if (command == "stats" && argc == 3) {
        return stats(argv[2]);
    }
    std::cerr << usage_text;
    return 2;
}
