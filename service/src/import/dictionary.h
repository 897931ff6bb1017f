#pragma once
// Readers for the two common formats of dictionaries people own: dictd (.index + .dict[.dz]) and
// StarDict (.ifo + .idx[.gz] + .dict[.dz]). Both give plain-text (headword, definition) pairs.
#include "../core/result.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanik::dictionary {

struct Article
{
    std::string headword;
    std::string definition; // plain text, markup removed, at most max_definition bytes
};

struct Book
{
    std::string name;
    std::vector<Article> articles;
    // Reading stopped early: more than max_articles articles, or an index that points at the same
    // data so often that reading it all would take many times the data's size.
    bool cut_short = false;
};

inline constexpr std::size_t max_definition = 4000;
// An article's data is read up to this many bytes (its text is cut to max_definition after).
inline constexpr std::size_t max_article_bytes = 64 * 1024;
inline constexpr std::size_t max_articles = 1000000;
inline constexpr std::size_t max_decompressed = std::size_t{1} << 30;

// From file contents; `dict` may be gzip/dictzip-compressed (to at most max_bytes). Entries
// pointing outside the data, with invalid UTF-8 or with an empty headword are skipped; a book of
// no usable article is an error.
Result<Book> parse_dictd(std::string_view index, std::string_view dict,
                         std::size_t max_bytes = max_decompressed);
Result<Book> parse_stardict(std::string_view ifo, std::string_view idx, std::string_view dict,
                            std::size_t max_bytes = max_decompressed);

// From files: path is the .index (dictd) or the .ifo (StarDict); the other files sit beside it.
// max_bytes bounds each file, as stored and as unpacked. Each is read as files::read_bounded
// reads: a regular file only, and with `within` given, one in that folder.
Result<Book> read_dictd(const std::string& index_path, std::size_t max_bytes = max_decompressed,
                        const std::string& within = {});
Result<Book> read_stardict(const std::string& ifo_path, std::size_t max_bytes = max_decompressed,
                           const std::string& within = {});

// Markup to text: tags dropped (<br> and block ends become line breaks), entities decoded,
// blank runs collapsed.
std::string strip_markup(std::string_view s);

} // namespace dorvanik::dictionary
