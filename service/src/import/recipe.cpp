#include "recipe.h"

#include "../core/schema.h"
#include "../core/text.h"
#include "english_forms.h"
#include "files.h"
#include "forms_import.h"
#include "locale_data.h"
#include "mo.h"
#include "package_owners.h"
#include "pashto_forms.h"
#include "romanization_file.h"
#include "temporary_file.h"
#include "vocabulary.h"
#include "writer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace dorvanik::recipe {

namespace {

// Prints each malformed line of a data file as "FILE:LINE: why"; returns how many there were.
std::size_t report(const std::string& path, const std::vector<LineProblem>& problems)
{
    for (const auto& p : problems) {
        std::cerr << path << ":" << p.line << ": " << p.message << "\n";
    }
    return problems.size();
}

// Empty locale_dirs mark a language whose words are the msgids themselves, which holds for English
// alone. latin decides whether import_cldr may fill in missing city names.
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
        {"wordnet-base", "WordNet-3.0"},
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

// Tally of the pairs that were really added. A row the writer turned down changes nothing, so
// total stays the sum of the counts by language as long as both are raised together, as build does
// for the core vocabulary.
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
    using Extractor = std::map<std::string, locale_data::Term> (*)(std::string_view);
    // Both annotation folders share one extractor. A new folder needs only a row here, provided
    // its files are named by language code and its keys mean the same in each language.
    const std::vector<std::pair<std::string, Extractor>> kinds = {
        {"main", &locale_data::cldr_main},
        {"annotations", &locale_data::cldr_annotations},
        {"annotationsDerived", &locale_data::cldr_annotations},
        {"subdivisions", &locale_data::cldr_subdivisions},
    };
    for (const auto& [folder, extract] : kinds) {
        const std::string ps_path = o.cldr + "/" + folder + "/ps.xml";
        const auto ps_xml = files::read(ps_path);
        if (!ps_xml) {
            std::cerr << "dorvanik-import: missing " << ps_path << "\n";
            continue;
        }
        const auto ps_terms = extract(*ps_xml);
        // What every locale inherits where it says nothing itself.
        const auto root_xml = files::read(o.cldr + "/" + folder + "/root.xml");
        // Without a root file the map is empty, and city names fall through to the zone
        // identifier.
        const auto root_terms = root_xml ? extract(*root_xml) : decltype(ps_terms){};
        const std::string package = owners.owner(ps_path, "unicode-cldr-core");
        // Source ids of this folder by category. An id is requested when the first pair of a
        // category turns up, so a category without pairs leaves no source behind.
        std::map<std::string, std::int64_t> source_ids;
        for (const auto& lang : languages()) {
            const auto other_xml = files::read(o.cldr + "/" + folder + "/" + lang.code + ".xml");
            if (!other_xml) {
                continue;
            }
            const auto other_terms = extract(*other_xml);
            for (const auto& [key, ps] : ps_terms) {
                // A Pashto locale can hold text in another script, such as a Latin abbreviation;
                // that is no Pashto word and is dropped for every language.
                if (!locale_data::has_arabic_letter(ps.text)) {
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
                    // The key without its five-byte "city/" prefix is the zone:
                    // "city/America/New_York" gives "America/New_York" and then "New York". A zone
                    // that is no city gives an empty text, which the next test skips.
                    other_text = root != root_terms.end()
                                     ? root->second.text
                                     : locale_data::city_from_zone(std::string_view(key).substr(5));
                }
                if (other_text.empty()) {
                    continue;
                }
                // operator[] creates a missing entry as 0, which here means that no source has
                // been requested yet. The reference stores the new id straight in the map.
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
    const auto ps_xml = files::read(ps_path);
    // No message is needed here: import_cldr reads the same path earlier in the build and reports
    // it when missing.
    if (!ps_xml) {
        return;
    }
    const std::string package = owners.owner(ps_path, "unicode-cldr-core");
    const std::int64_t source = db.source(package, "CLDR emoji keywords", licence_of(package));
    for (const auto& lang : languages()) {
        const auto other_xml = files::read(o.cldr + "/annotations/" + lang.code + ".xml");
        if (!other_xml) {
            continue;
        }
        // The two-way uniqueness of a pair is settled in cldr_keyword_pairs; what remains is to
        // drop Pashto keywords without an Arabic letter.
        for (const auto& [word, ps] : locale_data::cldr_keyword_pairs(*other_xml, *ps_xml)) {
            if (locale_data::has_arabic_letter(ps)) {
                counter.count(db.add_pair(lang.code, word, ps, source), lang.code);
            }
        }
    }
}

std::string catalog_category(const std::string& domain)
{
    // The longer prefix has to be tested first, since "iso_3166-3" also begins with "iso_3166" and
    // would otherwise be filed under the current country names.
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
    // The Pashto catalogs decide which domains are imported at all; other languages are only
    // looked up by the same domain name.
    auto catalogs = files::list(o.locale + "/ps/LC_MESSAGES", ".mo");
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
        // Standard names may be long, while interface strings beyond three words tend to be
        // sentences rather than dictionary terms.
        const std::size_t max_words = iso ? 8 : 3;
        const std::size_t max_bytes = iso ? 80 : 48;
        const auto data = files::read(ps_path);
        if (!data) {
            continue;
        }
        // English msgid -> Pashto text.
        std::map<std::string, std::string> pashto;
        for (const auto& m : mo::parse(*data)) {
            const std::string id = locale_data::ui_term(m.id, max_words, max_bytes);
            // The translation gets more room than the msgid, because it may need more words and
            // Arabic letters take two bytes in UTF-8. An interface string may thus have 3 + 3 = 6
            // words and 48 * 3 = 144 bytes.
            const std::string text = locale_data::ui_term(m.text, max_words + 3, max_bytes * 3);
            // A label whose colon was moved to the front for right-to-left display ("Name:" as
            // ":نوم") is a label, not a word.
            if (!id.empty() && !text.empty() && text.front() != ':' && locale_data::has_arabic_letter(text)) {
                // The key is the raw msgid, mnemonics included, because the other catalogs are
                // searched by it below; a cleaned "File" would not match their "_File". If a msgid
                // occurs under several contexts, the first usable translation stays.
                pashto.emplace(m.id, text);
            }
        }
        if (pashto.empty()) {
            continue;
        }
        // When no file list names the catalog, its domain stands in for the package name.
        const std::string package = owners.owner(ps_path, domain);
        const std::int64_t source = db.source(package, catalog_category(domain), licence_of(package));
        for (const auto& lang : languages()) {
            if (lang.locale_dirs.empty()) {
                for (const auto& [id, ps] : pashto) {
                    // Cleans the raw msgid again with the limits used above, so the result cannot
                    // be empty here.
                    const std::string word = locale_data::ui_term(id, max_words, max_bytes);
                    counter.count(db.add_pair(lang.code, word, ps, source), lang.code);
                }
                continue;
            }
            for (const auto& dir : lang.locale_dirs) {
                const auto other = files::read(o.locale + "/" + dir + "/LC_MESSAGES/" + domain + ".mo");
                if (!other) {
                    continue;
                }
                for (const auto& m : mo::parse(*other)) {
                    // Matching goes by msgid alone, without the context, so entries that share a
                    // msgid are all paired with the one Pashto text kept for it.
                    const auto it = pashto.find(m.id);
                    if (it == pashto.end()) {
                        continue;
                    }
                    const std::string word = locale_data::ui_term(m.text, max_words + 1, max_bytes * 3);
                    // Equal texts are skipped, for instance a word that Persian and Pashto spell
                    // alike, as such a pair would translate nothing.
                    if (!word.empty() && word != it->second) {
                        counter.count(db.add_pair(lang.code, word, it->second, source), lang.code);
                    }
                }
                // Only the first folder with a readable catalog counts: "pt_BR" is used when "pt"
                // has no file for this domain, not to fill gaps in it.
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
    const auto data = files::read(o.wordlist);
    if (!data) {
        std::cerr << "dorvanik-import: cannot read the word list " << o.wordlist << "\n";
        return -1;
    }
    const std::string package =
        owners.owner("/usr/share/tesseract-ocr/5/tessdata/pus.traineddata", "tesseract-ocr-pus");
    const std::int64_t source = db.source(package, schema::pashto_spellings_category, licence_of(package));
    long added = 0;
    std::size_t pos = 0;
    while (pos < data->size()) {
        const std::string_view line = files::next_line(*data, pos);
        std::string word = strip_bidi_marks(line);
        std::erase(word, '\r');
        if (locale_data::has_arabic_letter(word) && db.add_pashto_word(word, source)) {
            ++added;
        }
    }
    return added;
}

// Our vocabulary's names and licence, as the notice and help pages show them.
constexpr const char* vocabulary_package = "Dorvanik core vocabulary";
constexpr const char* names_package = "Dorvanik names";
constexpr const char* vocabulary_licence = "CC0-1.0";
constexpr std::string_view vocabulary_suffix = "-en-ps.tsv";
constexpr std::string_view core_file = "core-en-ps.tsv";
constexpr std::string_view names_file = "names-en-ps.tsv";

struct VocabularyImport
{
    vocabulary::Book book; // every record of the core files (the names are not in it)
    std::int64_t source = 0;
    vocabulary::ImportCounts counts;       // of the core files
    vocabulary::ImportCounts names_counts; // of names-en-ps.tsv
    long files = 0;
    forms_import::Romanizations roman; // each spelling's and each record's, for the pairs and forms
    // "pashto\tpos" -> the romanization of the record an inflection line of that headword makes the
    // forms of (see import_vocabulary), and whether that record is a name.
    struct HeadwordRoman
    {
        std::string roman;
        bool names = false; // the record is a name
    };
    std::unordered_map<std::string, HeadwordRoman> headword_roman;
};

bool contains(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A romanization line that names its record must name one that has its spelling (a translation,
// plural or form): in names-en-ps.tsv for a line of names.tsv, in another records file for the
// others. Prints each that does not, with its file and line; returns how many.
std::size_t report_unnamed_records(const forms_import::Romanizations& roman,
                                   const std::vector<std::pair<std::string, vocabulary::Book>>& books)
{
    std::size_t problems = 0;
    for (const auto& n : roman.named()) {
        const auto& l = n.line;
        const bool found = std::any_of(books.begin(), books.end(), [&](const auto& b) {
            if ((std::filesystem::path(b.first).filename() == names_file) != n.names) {
                return false;
            }
            return std::any_of(b.second.records.begin(), b.second.records.end(), [&](const auto& r) {
                return r.english == l.english && (l.pos.empty() || r.pos == l.pos) &&
                       (contains(r.pashto, l.pashto) || contains(r.plural, l.pashto) ||
                        contains(r.forms, l.pashto));
            });
        });
        if (!found) {
            std::cerr << n.file << ":" << l.line << ": no record \"" << l.english
                      << (l.pos.empty() ? "" : " " + l.pos) << "\" of "
                      << (n.names ? std::string(names_file)
                                  : "the records (" + std::string(names_file) + " aside)")
                      << " has the spelling " << l.pashto << "\n";
            ++problems;
        }
    }
    return problems;
}

// The record files a --vocabulary path names: the file itself, or every *-en-ps.tsv of the
// folder, core-en-ps.tsv first, then the others in name order.
std::vector<std::string> vocabulary_files(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
        return {path};
    }
    auto list = files::list(path, std::string(vocabulary_suffix));
    std::stable_partition(list.begin(), list.end(), [](const std::string& p) {
        return std::filesystem::path(p).filename() == core_file;
    });
    return list;
}

// Reads and adds our vocabulary, before every other source, so that its pairs keep their notes
// where another source has the same pair. A malformed line in any file fails the build: half a
// vocabulary must not ship as if it were whole. Every file is checked before any is added.
bool import_vocabulary(DbWriter& db, const BuildOptions& o, VocabularyImport& out)
{
    if (o.vocabulary.empty()) {
        return true;
    }
    const auto paths = vocabulary_files(o.vocabulary);
    if (paths.empty()) {
        std::cerr << "dorvanik-import: no *" << vocabulary_suffix << " file in " << o.vocabulary << "\n";
        return false;
    }
    std::vector<std::pair<std::string, vocabulary::Book>> books;
    std::size_t problems = 0;
    for (const auto& path : paths) {
        const auto text = files::read(path);
        if (!text) {
            std::cerr << "dorvanik-import: cannot read the vocabulary " << path << "\n";
            return false;
        }
        auto book = vocabulary::parse(*text);
        problems += report(path, book.problems);
        books.emplace_back(path, std::move(book));
    }
    if (problems != 0) {
        std::cerr << "dorvanik-import: " << problems
                  << " malformed line(s) in the vocabulary; nothing was built\n";
        return false;
    }
    // Romanizations of the Pashto spellings, for the forms.
    auto& roman = out.roman;
    if (!o.romanization.empty()) {
        auto read = forms_import::read_romanizations(o.romanization);
        if (!read) {
            std::cerr << "dorvanik-import: " << read.error().message << "; nothing was built\n";
            return false;
        }
        roman = std::move(*read);
        if (const auto unnamed = report_unnamed_records(roman, books); unnamed != 0) {
            std::cerr << "dorvanik-import: " << unnamed
                      << " romanization line(s) name a record that is not there; nothing was built\n";
            return false;
        }
    }
    // The record an inflection line belongs to: one whose first translation it is (as the record's
    // plural and forms are that one's), else one with it as another; a common word's before a name's.
    for (const bool first_only : {true, false}) {
        for (const bool names : {false, true}) {
            for (const auto& [path, book] : books) {
                if ((std::filesystem::path(path).filename() == names_file) != names) {
                    continue;
                }
                for (const auto& r : book.records) {
                    for (std::size_t i = 0;
                         i < (first_only ? std::min<std::size_t>(1, r.pashto.size()) : r.pashto.size());
                         ++i) {
                        const auto& ps = r.pashto[i];
                        out.headword_roman.try_emplace(
                            ps + '\t' + r.pos,
                            VocabularyImport::HeadwordRoman{
                                std::string(roman.of(ps, names, r.english, r.pos)), names});
                    }
                }
            }
        }
    }
    for (auto& [path, book] : books) {
        const bool names = std::filesystem::path(path).filename() == names_file;
        const std::int64_t source =
            names ? db.source(names_package, schema::names_category, vocabulary_licence)
                  : db.source(vocabulary_package, schema::core_vocabulary_category, vocabulary_licence);
        const auto counts = vocabulary::import(db, book, source, &roman, names);
        auto& sum = names ? out.names_counts : out.counts;
        sum.records += counts.records;
        sum.translations += counts.translations;
        sum.forms += counts.forms;
        sum.pairs += counts.pairs;
        sum.own_romanizations += counts.own_romanizations;
        ++out.files;
        if (!names) {
            out.source = source;
            std::move(book.records.begin(), book.records.end(), std::back_inserter(out.book.records));
        }
    }
    return true;
}

// The English forms of our records' headwords (children, went, colour), by rule and from WordNet's
// exception lists, under a source row of their own that names the lists and their licence.
long add_english_forms(DbWriter& db, const BuildOptions& o, const PackageOwners& owners,
                       const english_forms::Exceptions& exceptions, const vocabulary::Book& book)
{
    const std::string package = owners.owner(o.wordnet + "/verb.exc", "wordnet-base");
    db.source(package, schema::english_forms_category, licence_of(package));
    long added = 0;
    for (const auto& r : book.records) {
        for (const auto& f : english_forms::generate(r.english, r.pos, exceptions)) {
            added += db.add_form(schema::english_forms, r.english, r.pos, f) ? 1 : 0;
        }
    }
    return added;
}

// The Pashto forms of every headword of the inflection files (a noun's cases and numbers, an
// adjective's genders, a verb's tenses), with their places in its tables, romanized from the
// romanization files where the generator gives none. A malformed line fails the build, with its
// file and line. Returns the forms added, or -1.
long add_pashto_forms(DbWriter& db, const std::string& dir, const VocabularyImport& vocabulary)
{
    const auto book = pashto_forms::read_folder(dir);
    for (const auto& p : book.problems) {
        std::cerr << dir << "/" << pashto_forms::to_string(p) << "\n";
    }
    if (!book.problems.empty()) {
        std::cerr << "dorvanik-import: " << book.problems.size()
                  << " malformed line(s) in the inflection files; nothing was built\n";
        return -1;
    }
    long added = 0;
    for (const auto& line : book.lines) {
        // A headword spelt like another word takes its own record's romanization into its forms;
        // a form the rules cannot romanize takes its spelling's, a name's only in a name's forms.
        const auto it = vocabulary.headword_roman.find(line.lemma + '\t' + line.pos);
        const bool known = it != vocabulary.headword_roman.end();
        const bool name = known && it->second.names;
        const std::string headword = known ? it->second.roman : std::string(vocabulary.roman.of(line.lemma));
        for (auto& f : pashto_forms::generate(book, line, headword)) {
            if (f.roman.empty()) {
                f.roman = name ? vocabulary.roman.of(f.text) : vocabulary.roman.common_of(f.text);
            }
            added += db.add_form(schema::pashto_forms, line.lemma, line.pos, f) ? 1 : 0;
        }
    }
    return added;
}

// How many of the core vocabulary's translations Pashto we did not write attests: the pairs of the
// other sources and the word list as written (the database keeps one spelling per search key).
long attested_translations(DbWriter& db, const BuildOptions& o, const VocabularyImport& core)
{
    // The vocabulary's own source is left out, or each of its translations would attest itself.
    auto known = db.pashto_words_except(core.source);
    if (const auto list = o.wordlist.empty() ? std::nullopt : files::read(o.wordlist)) {
        std::size_t pos = 0;
        while (pos < list->size()) {
            // A last line without a newline ends at the size of the text; pos then becomes size +
            // 1 and the loop stops.
            auto eol = list->find('\n', pos);
            if (eol == std::string::npos) {
                eol = list->size();
            }
            known.insert(strip_bidi_marks(std::string_view(*list).substr(pos, eol - pos)));
            pos = eol + 1;
        }
    }
    return vocabulary::attested(core.book, known);
}

// Reads every romanization file of the folder, in name order, into the database; the first
// romanization of a spelling is the one the pages show. A malformed line fails the build, as the
// core vocabulary's do. Returns the romanizations added, or -1.
long import_romanizations(DbWriter& db, const BuildOptions& o)
{
    if (o.romanization.empty()) {
        return 0;
    }
    std::size_t problems = 0;
    romanization_file::Romanizations read;
    for (const auto& path : files::list(o.romanization, ".tsv")) {
        const auto text = files::read(path);
        if (!text) {
            std::cerr << "dorvanik-import: cannot read the romanization file " << path << "\n";
            return -1;
        }
        const auto book = romanization_file::parse(*text);
        problems += report(path, book.problems);
        read.add(path, book);
    }
    if (problems > 0) {
        std::cerr << "dorvanik-import: " << problems
                  << " malformed line(s) in the romanization files; nothing was built\n";
        return -1;
    }
    // Each spelling's own first, then the names' and the records' own, which only Latin letters
    // find it by.
    long added = 0;
    for (const auto& [pashto, roman] : read.in_order()) {
        added += db.add_romanization(pashto, roman) ? 1 : 0;
    }
    return added;
}

} // namespace

int build(const BuildOptions& o)
{
    const auto started = std::chrono::steady_clock::now();
    if (o.out.empty()) {
        std::cerr << "dorvanik-import build: --out is required\n";
        return 2;
    }
    if (!files::exists(o.cldr + "/main/ps.xml")) {
        std::cerr << "dorvanik-import: no CLDR data at " << o.cldr << " (install unicode-cldr-core)\n";
        return 1;
    }
    std::optional<english_forms::Exceptions> exceptions;
    if (!o.wordnet.empty()) {
        auto read = english_forms::read_exceptions(o.wordnet);
        if (!read) {
            std::cerr << "dorvanik-import: " << read.error().message << "; nothing was built\n";
            return 1;
        }
        exceptions = std::move(*read);
    }
    // Built beside its place and moved there whole, so that a build that fails leaves the last
    // good database (or none) and no partial file.
    TemporaryFile temporary(o.out + ".partial", o.out);
    DbWriter db;
    if (const auto created = db.create(temporary.path()); !created) {
        std::cerr << "dorvanik-import: " << created.error().message << "\n";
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
    const long english_forms = exceptions ? add_english_forms(db, o, owners, *exceptions, core.book) : 0;
    const long pashto_forms = o.inflection.empty() ? 0 : add_pashto_forms(db, o.inflection, core);
    if (pashto_forms < 0) {
        return 1;
    }
    counter.added["en"] += core.counts.pairs + core.names_counts.pairs;
    counter.total += core.counts.pairs + core.names_counts.pairs;
    import_cldr(db, o, owners, counter);
    import_catalogs(db, o, owners, counter);
    import_emoji_keywords(db, o, owners, counter);
    const long words = import_wordlist(db, o, owners);
    const long romanizations = words < 0 ? 0 : import_romanizations(db, o);
    if (words < 0 || romanizations < 0) {
        return 1;
    }
    const long attested = core.source != 0 ? attested_translations(db, o, core) : 0;
    db.set_meta("pairs", std::to_string(counter.total));
    if (const auto finished = db.finish(); !finished) {
        std::cerr << "dorvanik-import: " << finished.error().message << "\n";
        return 1;
    }
    if (const auto moved = temporary.commit(); !moved) {
        std::cerr << "dorvanik-import: cannot move the database into place: " << moved.error().message
                  << "\n";
        return 1;
    }
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "dorvanik-import: " << counter.total << " pairs, " << words << " Pashto spellings in "
              << seconds << " s ->"
              << " " << o.out << "\n";
    for (const auto& lang : languages()) {
        std::cout << "  " << lang.name << ": " << counter.added[lang.code] << "\n";
    }
    if (!o.romanization.empty()) {
        std::cout << "  romanizations: " << romanizations << "; "
                  << core.counts.own_romanizations + core.names_counts.own_romanizations
                  << " translations with their record's own, not their spelling's\n";
    }
    if (core.source != 0) {
        const long total = std::max(core.counts.translations, 1L);
        std::cout << "  core vocabulary: " << core.counts.records << " records, " << core.counts.translations
                  << " translations, " << core.counts.forms << " plural and other forms; " << attested
                  << " translations (" << (1000 * attested / total) / 10.0
                  << " %) attested in the Pashto word list, CLDR and the catalogs; " << core.files
                  << " file(s)\n";
    }
    if (!o.inflection.empty()) {
        std::cout << "  Pashto forms: " << pashto_forms << " (by rule from the inflection files)\n";
    }
    if (exceptions) {
        std::cout << "  English forms: " << english_forms
                  << " (by rule and from WordNet's exception lists)\n";
    }
    if (core.names_counts.records != 0) {
        std::cout << "  names: " << core.names_counts.records << " records, "
                  << core.names_counts.translations << " translations\n";
    }
    return 0;
}

} // namespace dorvanik::recipe
