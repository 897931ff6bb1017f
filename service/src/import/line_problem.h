#pragma once
// A malformed line of one of our data files, as the readers report it: its number and why.
#include <string>

namespace dorvanik {

struct LineProblem
{
    int line = 0;
    std::string message;
};

} // namespace dorvanik
