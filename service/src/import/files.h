#pragma once
// Whole-file reading for the importer.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dorvanik::files {

std::optional<std::string> read(const std::string& path);
// Regular files in dir whose names end in suffix, sorted by name.
std::vector<std::string> list(const std::string& dir, const std::string& suffix);
bool exists(const std::string& path);
// The line of text that starts at pos, without its '\n'; pos moves to the start of the next one.
std::string_view next_line(std::string_view text, std::size_t& pos);

} // namespace dorvanik::files
