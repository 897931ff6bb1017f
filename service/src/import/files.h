#pragma once
// Whole-file reading for the importer.
#include "../core/result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanik::files {

std::optional<std::string> read(const std::string& path);

// A file of a folder the user fills, read with care: opened without blocking (a FIFO or a device
// put in its place never stalls the read), then it must be a regular file and, when `within` is
// given, lie in that folder or below it (a link that leads out of it is not followed), and at most
// max_bytes are read, whatever its size says (a file of /proc says 0 and never ends).
struct ReadError
{
    std::string message;
    bool too_large = false; // over max_bytes
};
Result<std::string, ReadError> read_bounded(const std::string& path, std::size_t max_bytes,
                                            const std::string& within);
// Regular files in dir whose names end in suffix, sorted by name.
std::vector<std::string> list(const std::string& dir, const std::string& suffix);
bool exists(const std::string& path);
// The line of text that starts at pos, without its '\n'; pos moves to the start of the next one.
std::string_view next_line(std::string_view text, std::size_t& pos);

} // namespace dorvanik::files
