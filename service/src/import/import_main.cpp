// dorvanik-import: builds the dictionary database from locale data installed by Debian packages,
// and adds dictionaries in dictd or StarDict format to an existing database.
#include "commands.h"
#include "recipe.h"

#include <iostream>
#include <string>
#include <string_view>

namespace {

// Written to stderr with exit status 2 for a command line main rejects. The build options are
// spelled again in main's comparisons, so a new one has to be added in both places.
const char* usage_text =
    "usage: dorvanik-import build --out FILE [--cldr DIR] [--locale DIR] [--wordlist FILE]\n"
    "                             [--vocabulary DIR|FILE.tsv] [--romanization DIR] [--dpkg-info DIR]\n"
    "                             [--wordnet DIR] [--inflection DIR]\n"
    "       dorvanik-import add --db FILE (--dictd FILE.index | --stardict FILE.ifo)\n"
    "                           --lang XToPashto|PashtoToX [--code BCP47] [--name NAME]\n"
    "       dorvanik-import stats FILE\n"
    "       dorvanik-import rekey --db FILE    (makes its search keys again by this version's rules)\n";

} // namespace

// Exit status 2 marks a usage error found here; otherwise the status is whatever the chosen
// command returns.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << usage_text;
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "build") {
        dorvanik::recipe::BuildOptions o;
        // Options come as name and value, hence the step of two: "build --out a --cldr b" has argc
        // 6, and i takes 2 and 4. A repeated option keeps its last value.
        for (int i = 2; i < argc; i += 2) {
            const std::string_view key = argv[i];
            // Must come before argv[i + 1] is read: for a name without a value that is argv[argc],
            // a null pointer, from which no std::string may be built.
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
            } else if (key == "--romanization") {
                o.romanization = value;
            } else if (key == "--inflection") {
                o.inflection = value;
            } else if (key == "--wordnet") {
                o.wordnet = value;
            } else if (key == "--dpkg-info") {
                o.dpkg_info = value;
            } else {
                std::cerr << usage_text;
                return 2;
            }
        }
        // With no options the loop never runs, so a missing --out reaches build as the default of
        // o.out.
        return dorvanik::recipe::build(o);
    }
    if (command == "add") {
        return dorvanik::import_commands::add(argc, argv);
    }
    if (command == "rekey") {
        return dorvanik::import_commands::rekey(argc, argv);
    }
    // The count guards argv[2]; stats with no file or with extra arguments falls through to the
    // usage text.
    if (command == "stats" && argc == 3) {
        return dorvanik::import_commands::stats(argv[2]);
    }
    std::cerr << usage_text;
    return 2;
}
