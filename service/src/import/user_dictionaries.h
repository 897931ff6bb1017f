#pragma once
// Dictionaries a user owns, dropped in a folder: found at start, each imported once into a cache
// database of its own (made again when one of its files changes, deleted when it goes), which the
// store reads after the main database.
#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace dorvanik::user_dictionaries {

// $XDG_DATA_HOME/dorvanik/dictionaries, or ~/.local/share/dorvanik/dictionaries when XDG_DATA_HOME
// is unset or not absolute; empty when neither it nor HOME give a place.
std::string default_folder();
// $XDG_CACHE_HOME/dorvanik/dictionaries, or ~/.cache/dorvanik/dictionaries likewise.
std::string default_cache_folder();

// Each file of a dictionary may be this large, as stored and as unpacked.
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;

struct Dictionary
{
    std::string file;      // its .ifo or .index
    std::string name;      // from its metadata, its side file or its file name
    std::string direction; // "EnglishToPashto", "PashtoToGerman"
    std::string cache;     // the database the store reads
    bool imported = false; // false when its cache was still good
};

struct Found
{
    std::vector<Dictionary> dictionaries;
    std::vector<std::pair<std::string, std::string>> skipped; // file, why
};

// Finds the dictionaries in folder and in its subfolders (one level down, not through links):
// StarDict (NAME.ifo with NAME.idx[.gz] and NAME.dict[.dz]) and dictd (NAME.index with
// NAME.dict[.dz]). A new or changed one is imported into cache_folder, an unchanged one is taken
// from there, and the cache of one no longer there is deleted. main_db gives the language names.
// One line per dictionary goes to log. A folder that does not exist holds none.
Found prepare(const std::string& folder, const std::string& cache_folder, const std::string& main_db,
              std::ostream& log);

} // namespace dorvanik::user_dictionaries
