/*
 * Turns the files of a dictd or StarDict dictionary into a Book of plain-text articles. The path
 * readers find the sibling files, load them whole and pass their bytes to the parsers, which
 * unpack gzip data and walk the index entry by entry. An entry's offset and size are checked
 * against the unpacked data before they are used, and the data is then charged to a Budget. Both
 * parsers hand their text to add_article, which drops what is unusable, and end in finished(),
 * which turns an empty book into an error. A bad entry is skipped where the next one can still be
 * found.
 */
#include "dictionary.h"

#include "../core/text.h"
#include "files.h"
#include "gzip.h"
#include "xml.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>

namespace dorvanik::dictionary {

namespace {

// dictd numbers: base 64 with the alphabet A-Z a-z 0-9 + /, most significant digit first.
std::optional<std::uint64_t> dictd_number(std::string_view s)
{
    // Ten digits of 6 bits make 60 bits, so the value cannot overflow 64. For example, "Bk" is 1 *
    // 64 + 36 = 100.
    if (s.empty() || s.size() > 10) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : s) {
        int d = -1;
        if (c >= 'A' && c <= 'Z') {
            d = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            d = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            d = c - '0' + 52;
        } else if (c == '+') {
            d = 62;
        } else if (c == '/') {
            d = 63;
        } else {
            return std::nullopt;
        }
        value = value * 64 + static_cast<std::uint64_t>(d);
    }
    return value;
}

// Strips tabs, carriage returns and newlines as well as blanks, so files with CRLF line ends give
// the same fields as those with LF. The result is a copy and does not depend on s.
std::string trim(std::string_view s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\n' || s[b] == '\r')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\n' || s[e - 1] == '\r')) {
        --e;
    }
    return std::string(s.substr(b, e - b));
}

// Cuts s to at most max bytes without splitting a UTF-8 sequence.
std::string clip(std::string s, std::size_t max)
{
    if (s.size() <= max) {
        return s;
    }
    std::size_t cut = max;
    // s[cut] is the first byte to go. While it is a continuation byte (10xxxxxx) the cut falls
    // inside a character and moves back to its lead byte: with max 4 and a two-byte character at
    // bytes 3 and 4, the cut becomes 3.
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    s.resize(cut);
    s += "…";
    return s;
}

// Compression is recognised by the bytes and not by the file's name, so a plain file under a
// packed name is read too. The limit holds for plain data as well; nullopt covers both corrupt and
// oversized input.
std::optional<std::string> maybe_inflate(std::string_view data, std::size_t max_bytes)
{
    if (gzip::is_gzip(data)) {
        return gzip::inflate(data, max_bytes);
    }
    if (data.size() > max_bytes) {
        return std::nullopt;
    }
    return std::string(data);
}

std::string collapse_lines(std::string_view s)
{
    // Keep line breaks (at most one blank line), collapse other blank runs.
    std::string out;
    // Blanks and line breaks are held back as pending state and written when the next visible
    // character arrives. That drops them at both ends of the text and around line breaks: "a \n
    // b" becomes "a\nb", and three newlines in a row become two.
    int newlines = 0;
    bool space = false;
    for (const char c : s) {
        if (c == '\n') {
            ++newlines;
            space = false;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            space = !out.empty() && newlines == 0;
            continue;
        }
        if (newlines > 0 && !out.empty()) {
            out += newlines > 1 ? "\n\n" : "\n";
        } else if (space) {
            out.push_back(' ');
        }
        newlines = 0;
        space = false;
        out.push_back(c);
    }
    return out;
}

// At most max bytes of s, cut where no UTF-8 sequence is split.
std::string_view cut_utf8(std::string_view s, std::size_t max)
{
    if (s.size() <= max) {
        return s;
    }
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0u) == 0x80u) {
        --cut;
    }
    return s.substr(0, cut);
}

// The article data a book may read in all: articles may share or overlap their data, but a file
// whose index points at its data over and over again must not make reading it endless.
struct Budget
{
    std::size_t left;
    // Four times the unpacked data plus 1 MiB, so that small books have room for shared articles:
    // 1 MiB of data allows 5 MiB of reading.
    explicit Budget(std::size_t data_size) : left(data_size * 4 + (std::size_t{1} << 20)) {}
    // The data of one article, cut to max_article_bytes; false when the budget is spent.
    bool take(std::string_view& data)
    {
        // The cut comes before the charge, so one article costs at most max_article_bytes however
        // long its entry says it is. The caller's view is shortened in place.
        data = cut_utf8(data, max_article_bytes);
        if (data.size() > left) {
            return false;
        }
        left -= data.size();
        return true;
    }
};

// Keeps an article when its headword and its definition (blank runs collapsed) are text that is
// not empty and valid UTF-8; the definition is cut to max_definition bytes.
void add_article(Book& book, std::string headword, std::string_view definition)
{
    // The text is validated whole before it is clipped, and clipping keeps characters intact, so
    // what is stored is still valid UTF-8.
    std::string text = collapse_lines(definition);
    if (headword.empty() || text.empty() || !is_valid_utf8(headword) || !is_valid_utf8(text)) {
        return;
    }
    book.articles.push_back(Article{std::move(headword), clip(std::move(text), max_definition)});
}

// The book, or an error when none of its articles was usable.
Result<Book> finished(Book book, std::string_view format)
{
    if (book.articles.empty()) {
        return Error{"no usable articles in the " + std::string(format) + " index"};
    }
    return book;
}

} // namespace

// Replaces block ends by newlines and drops other tags, then decodes entities and collapses
// blanks. The order matters: entities are decoded after the tags are gone, so an escaped
// "&lt;b&gt;" survives as the text "<b>" and is not taken for a tag.
std::string strip_markup(std::string_view s)
{
    std::string text;
    text.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '<') {
            text.push_back(s[i]);
            continue;
        }
        const auto close = s.find('>', i);
        // A '<' that is never closed ends the text; what was gathered before it is kept.
        if (close == std::string_view::npos) {
            break;
        }
        std::string tag = ascii_lower(s.substr(i + 1, close - i - 1));
        // The whole inside of the tag is compared, lower-cased, so "<BR>" matches.
        if (tag == "br" || tag == "br/" || tag == "br /" || tag == "/p" || tag == "/div" || tag == "/li" ||
            tag == "/dtrn" || tag == "/ex") {
            text.push_back('\n');
        }
        i = close;
    }
    return collapse_lines(xml::decode_entities(text));
}

// Each index line holds a headword, an offset and a length, separated by tabs; a fourth column is
// ignored. Offsets count from the start of the unpacked data, which is why the .dict is inflated
// before the index is walked.
Result<Book> parse_dictd(std::string_view index, std::string_view dict_data, std::size_t max_bytes)
{
    Book book;
    auto dict = maybe_inflate(dict_data, max_bytes);
    if (!dict) {
        return Error{"the .dict file is corrupt or too large"};
    }
    Budget budget(dict->size());
    std::size_t pos = 0;
    while (pos < index.size()) {
        const std::string_view line = files::next_line(index, pos);
        const auto tab1 = line.find('\t');
        if (tab1 == std::string_view::npos) {
            continue;
        }
        const auto tab2 = line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos) {
            continue;
        }
        auto tab3 = line.find('\t', tab2 + 1);
        const std::string_view head = line.substr(0, tab1);
        const auto offset = dictd_number(line.substr(tab1 + 1, tab2 - tab1 - 1));
        const auto length = dictd_number(
            line.substr(tab2 + 1, tab3 == std::string_view::npos ? std::string_view::npos : tab3 - tab2 - 1));
        // The length is compared with what remains after the offset, since adding the two could
        // overflow. With 100 bytes of data, offset 90 and length 20, the remaining 10 is less than
        // 20 and the entry is skipped. This check also keeps the substr calls below within range.
        if (!offset || !length || *offset > dict->size() || dict->size() - *offset < *length) {
            continue;
        }
        // These entries describe the dictionary itself and must not become articles. They are
        // handled ahead of the budget and cost nothing from it.
        if (head.rfind("00database", 0) == 0 || head.rfind("00-database", 0) == 0) {
            if (head == "00databaseshort" || head == "00-database-short") {
                book.name = trim(std::string_view(*dict).substr(*offset, *length));
                // The entry may repeat its own key on the first line, so with two lines or more
                // the name is what follows the first.
                if (const auto nl = book.name.find('\n'); nl != std::string::npos) {
                    book.name = trim(book.name.substr(nl + 1));
                }
            }
            continue;
        }
        std::string headword = trim(head);
        std::string_view data = std::string_view(*dict).substr(*offset, *length);
        // Running out of budget or of article slots ends the loop but is no error: the articles
        // read so far are kept, and cut_short tells the caller.
        if (!budget.take(data) || book.articles.size() >= max_articles) {
            book.cut_short = true;
            break;
        }
        std::string definition = trim(data);
        // Most dictd articles repeat the headword (and a pronunciation) on their first line.
        if (definition.rfind(headword, 0) == 0) {
            const auto nl = definition.find('\n');
            definition = nl == std::string::npos ? std::string() : trim(definition.substr(nl + 1));
        }
        add_article(book, std::move(headword), definition);
    }
    return finished(std::move(book), "dictd");
}

// The .ifo gives the settings, the .idx the headwords with their places, the .dict the article
// data. The settings must be read first, because they decide how wide an index number is and
// whether articles carry their own type letters.
Result<Book> parse_stardict(std::string_view ifo, std::string_view idx_data, std::string_view dict_data,
                            std::size_t max_bytes)
{
    Book book;
    constexpr std::string_view magic = "StarDict's dict ifo file";
    if (ifo.substr(0, magic.size()) != magic) {
        return Error{"not a StarDict .ifo file"};
    }
    std::map<std::string, std::string> info;
    std::size_t pos = 0;
    while (pos < ifo.size()) {
        const std::string_view line = files::next_line(ifo, pos);
        const auto eq = line.find('=');
        if (eq != std::string_view::npos) {
            info[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }
    // A key that the .ifo lacks reads as an empty string: no name, type letters inside each
    // article, and 4-byte offsets.
    book.name = info["bookname"];
    const std::string types = info["sametypesequence"];
    const bool wide_offsets = info["idxoffsetbits"] == "64";
    auto idx = maybe_inflate(idx_data, max_bytes);
    auto dict = maybe_inflate(dict_data, max_bytes);
    if (!idx || !dict) {
        return Error{"the .idx or .dict file is corrupt or too large"};
    }
    const std::size_t number_size = wide_offsets ? 8 : 4;
    // Reads n bytes, most significant first, so 00 00 01 02 gives 258. It checks no bounds:
    // callers make sure that at + n lies within s, and n is at most 8.
    auto read_be = [](std::string_view s, std::size_t at, std::size_t n) {
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < n; ++k) {
            v = (v << 8) | static_cast<unsigned char>(s[at + k]);
        }
        return v;
    };
    // One field's text, or nothing for binary and unknown fields.
    auto field_text = [](char type, std::string_view data) -> std::string {
        switch (type) {
        case 'm':
        case 'l':
        case 't':
        case 'y':
            return std::string(data);
        case 'g':
        case 'h':
        case 'x':
        case 'k':
        case 'w':
            return strip_markup(data);
        default:
            return {};
        }
    };
    Budget budget(dict->size());
    std::size_t i = 0;
    const std::string_view index = *idx;
    while (i < index.size()) {
        const auto nul = index.find('\0', i);
        // After the headword's NUL come the offset and a 4-byte size. If they do not fit in the
        // rest, there is no following entry to go on to, so reading stops here with what it has.
        if (nul == std::string_view::npos || index.size() - nul - 1 < number_size + 4) {
            break;
        }
        std::string headword = trim(index.substr(i, nul - i));
        const std::uint64_t offset = read_be(index, nul + 1, number_size);
        const std::uint64_t size = read_be(index, nul + 1 + number_size, 4);
        // Moves on before the range check, so that skipping an entry cannot leave the loop on the
        // same one.
        i = nul + 1 + number_size + 4;
        if (offset > dict->size() || dict->size() - offset < size) {
            continue;
        }
        std::string_view data = std::string_view(*dict).substr(offset, size);
        if (!budget.take(data) || book.articles.size() >= max_articles) {
            book.cut_short = true;
            break;
        }
        std::string definition;
        // Joins the fields of an article with single newlines; fields without text leave no empty
        // line behind.
        auto add = [&definition](std::string piece) {
            piece = trim(piece);
            if (!piece.empty()) {
                if (!definition.empty()) {
                    definition += '\n';
                }
                definition += piece;
            }
        };
        bool ok = true;
        // With a type sequence in the .ifo, the letters are not repeated in the data, and the last
        // field has neither terminator nor size but takes all that is left. For "tm", the data
        // "w\0liquid" gives "w" for t and "liquid" for m.
        if (!types.empty()) {
            for (std::size_t t = 0; t < types.size() && ok; ++t) {
                const char type = types[t];
                const bool last = t + 1 == types.size();
                if (last) {
                    add(field_text(type, data));
                } else if (type >= 'a' && type <= 'z') {
                    const auto end = data.find('\0');
                    if (end == std::string_view::npos) {
                        ok = false;
                        break;
                    }
                    add(field_text(type, data.substr(0, end)));
                    data = data.substr(end + 1);
                } else {
                    // A type that is not a lower-case letter has a 4-byte size in front of its
                    // data and is stepped over. If the size does not fit, the start of the next
                    // field is unknown, so the whole article is given up.
                    if (data.size() < 4) {
                        ok = false;
                        break;
                    }
                    const auto n = read_be(data, 0, 4);
                    if (data.size() - 4 < n) {
                        ok = false;
                        break;
                    }
                    data = data.substr(4 + n);
                }
            }
        } else {
            // Here each field starts with its own type letter. The final text field may lack its
            // NUL and then runs to the end. Each turn consumes at least the letter, so the loop
            // ends.
            while (!data.empty() && ok) {
                const char type = data[0];
                data = data.substr(1);
                if (type >= 'a' && type <= 'z') {
                    const auto end = data.find('\0');
                    const auto piece = data.substr(0, end);
                    add(field_text(type, piece));
                    data = end == std::string_view::npos ? std::string_view() : data.substr(end + 1);
                } else if (data.size() >= 4 && data.size() - 4 >= read_be(data, 0, 4)) {
                    data = data.substr(4 + read_be(data, 0, 4));
                } else {
                    ok = false;
                }
            }
        }
        if (ok) {
            add_article(book, std::move(headword), definition);
        }
    }
    return finished(std::move(book), "StarDict");
}

namespace {

// A dictionary named by any of its files: the path without that file's own suffix.
std::string without_suffix(const std::string& path, std::string_view suffix)
{
    // A path without the suffix comes back unchanged, so "books/foo" and "books/foo.index" lead to
    // the same files.
    if (path.size() > suffix.size() && std::string_view(path).substr(path.size() - suffix.size()) == suffix) {
        return path.substr(0, path.size() - suffix.size());
    }
    return path;
}

// The first of the paths that exists, read whole (see files::read_bounded); none there is an
// error without a message.
Result<std::string, files::ReadError> read_first(std::initializer_list<std::string> paths,
                                                 std::size_t max_bytes, const std::string& within)
{
    // The first path that exists decides: if reading it fails, that error is returned and later
    // paths are not tried. A path whose existence cannot be determined counts as absent.
    for (const auto& path : paths) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) {
            continue;
        }
        return files::read_bounded(path, max_bytes, within);
    }
    return files::ReadError{};
}

// Why a file of a dictionary could not be read; missing says which files it needs.
Error unreadable(const files::ReadError& e, std::size_t max_bytes, const std::string& missing)
{
    if (e.too_large) {
        // The limit is shown in whole MiB by shifting out 20 bits: the default of 2^30 bytes reads
        // as 1024 MiB.
        return Error{"a file of it is over " + std::to_string(max_bytes >> 20) + " MiB"};
    }
    return Error{!e.message.empty() ? e.message : missing};
}

} // namespace

Result<Book> read_dictd(const std::string& index_path, std::size_t max_bytes, const std::string& within)
{
    const std::string base = without_suffix(index_path, ".index");
    const std::string missing = "cannot read " + base + ".index and " + base + ".dict[.dz]";
    const auto index = read_first({base + ".index"}, max_bytes, within);
    if (!index) {
        return unreadable(index.error(), max_bytes, missing);
    }
    // The packed file wins when both are there. The parser looks at the bytes, so it need not be
    // told which one was read.
    const auto dict = read_first({base + ".dict.dz", base + ".dict"}, max_bytes, within);
    if (!dict) {
        return unreadable(dict.error(), max_bytes, missing);
    }
    return parse_dictd(*index, *dict, max_bytes);
}

Result<Book> read_stardict(const std::string& ifo_path, std::size_t max_bytes, const std::string& within)
{
    const std::string base = without_suffix(ifo_path, ".ifo");
    const std::string missing = "cannot read " + base + ".ifo, .idx[.gz] and .dict[.dz]";
    const auto ifo = read_first({base + ".ifo"}, max_bytes, within);
    if (!ifo) {
        return unreadable(ifo.error(), max_bytes, missing);
    }
    const auto idx = read_first({base + ".idx", base + ".idx.gz"}, max_bytes, within);
    if (!idx) {
        return unreadable(idx.error(), max_bytes, missing);
    }
    const auto dict = read_first({base + ".dict.dz", base + ".dict"}, max_bytes, within);
    if (!dict) {
        return unreadable(dict.error(), max_bytes, missing);
    }
    // The parser works on views of these three buffers, but the Book it returns owns its strings
    // and outlives them.
    return parse_stardict(*ifo, *idx, *dict, max_bytes);
}

} // namespace dorvanik::dictionary
