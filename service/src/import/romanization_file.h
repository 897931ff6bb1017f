#pragma once
// Romanization files (service/data/vocabulary/romanization/*.tsv): one Pashto spelling a line with
// its romanization, `pashto<TAB>roman`; lines starting with `#` are comments. Reading a file checks
// every line; a line that breaks the format is reported with its number, never skipped quietly.
#include "line_problem.h"

#include <string>
#include <string_view>
#include <vector>

namespace dorvanik::romanization_file {

struct Line
{
    int line = 0;
    std::string pashto; // in Pashto script, NFC
    std::string roman;  // in Latin letters, NFC: "x̌ədzá"
};

using Problem = LineProblem;

struct Book
{
    std::vector<Line> lines;
    std::vector<Problem> problems; // every malformed line, in order
};

Book parse(std::string_view text);

} // namespace dorvanik::romanization_file
