#pragma once
// Romanization files (service/data/vocabulary/romanization/*.tsv): one Pashto spelling a line with
// its romanization, `pashto<TAB>roman`, and where one spelling is two words said differently, a
// third column naming the record the line belongs to (`کرم<TAB>karám<TAB>cabbage n`: its English
// headword, and its part of speech where the headword alone is not enough); lines starting with
// `#` are comments. Reading a file checks every line; a line that breaks the format is reported
// with its number, never skipped quietly.
#include "line_problem.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dorvanik::romanization_file {

struct Line
{
    int line = 0;
    std::string pashto;  // in Pashto script, NFC
    std::string roman;   // in Latin letters, NFC: "x̌ədzá"
    std::string english; // the record it belongs to (third column), or empty: every record's
    std::string pos;     // that record's part of speech, when the column names one
};

using Problem = LineProblem;

struct Book
{
    std::vector<Line> lines;
    std::vector<Problem> problems; // every malformed line, in order
};

Book parse(std::string_view text);

// The file of the names' romanizations: its lines belong to the records of names-en-ps.tsv only,
// so that a name's capital (Khaan) never shows on a common word spelt alike.
inline constexpr std::string_view names_file = "names.tsv";

// What the files say of each spelling and record, read in name order.
class Romanizations
{
public:
    // A line that names its record, with where it was read.
    struct Named
    {
        std::string file;
        Line line;
        bool names = false; // of names.tsv: it names a record of names-en-ps.tsv
    };

    // Adds the lines of the file called file (a path; names.tsv by its name), after those before.
    void add(const std::string& file, const Book& book);
    // What a spelling shows where no line names its record: its first line without a third
    // column outside names.tsv, else names.tsv's; empty when there is none.
    std::string_view of(std::string_view pashto) const;
    // The spelling pashto in the record (english, pos) of names-en-ps.tsv (names) or of another
    // records file: the line that names that record, else for a name names.tsv's line, else the
    // spelling's outside names.tsv (for a name, of()): never a name's for a common word.
    std::string_view of(std::string_view pashto, bool names, std::string_view english,
                        std::string_view pos) const;
    // The spelling's romanization outside names.tsv and with no third column; empty when none.
    std::string_view common_of(std::string_view pashto) const;
    // The lines that name a record, in the order read: the build checks each names one.
    const std::vector<Named>& named() const { return named_; }
    // Every romanization (pashto, roman), what of(pashto) gives before the others: the order the
    // database keeps them in, whose first romanization of a spelling is the one shown.
    std::vector<std::pair<std::string, std::string>> in_order() const;
    bool empty() const { return spelling_.empty() && names_.empty() && named_.empty(); }

private:
    static std::string key(bool names, std::string_view pashto, std::string_view english,
                           std::string_view pos);

    std::unordered_map<std::string, std::string> spelling_; // outside names.tsv, no third column
    std::unordered_map<std::string, std::string> names_;    // names.tsv, no third column
    std::unordered_map<std::string, std::string> by_record_;
    std::vector<Named> named_;
    std::vector<std::pair<std::string, std::string>> common_order_, names_order_;
};

} // namespace dorvanik::romanization_file
