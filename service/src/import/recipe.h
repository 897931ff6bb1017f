#pragma once
// The recipe of the built-in dictionary database: which installed locale data gives which pairs.
#include <string>

namespace dorvanik::recipe {

struct BuildOptions
{
    std::string out;
    std::string cldr = "/usr/share/unicode/cldr/common";
    std::string locale = "/usr/share/locale";
    std::string wordlist;
    // Our own vocabulary: a folder (every *-en-ps.tsv in it, core-en-ps.tsv first, then the
    // others in name order; names-en-ps.tsv is a source of its own) or one such file.
    std::string vocabulary;
    std::string romanization; // a folder of romanization files (*.tsv), or empty
    std::string inflection;   // a folder of inflection files (*.tsv): the Pashto forms; or empty
    std::string dpkg_info = "/var/lib/dpkg/info";
    // WordNet's exception lists (wordnet-base: /usr/share/wordnet): with them, the English forms of
    // the vocabulary's headwords go into the form table; a list missing there fails the build.
    std::string wordnet;
};

// Builds the database at o.out (through a temporary file beside it) and prints what it added;
// returns the exit status of dorvanik-import build.
int build(const BuildOptions& o);

} // namespace dorvanik::recipe
