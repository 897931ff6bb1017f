#pragma once
// Whole-file reading for the importer.
#include <optional>
#include <string>
#include <vector>

namespace dorvanik::files {

std::optional<std::string> read(const std::string& path);
// Regular files in dir whose names end in suffix, sorted by name.
std::vector<std::string> list(const std::string& dir, const std::string& suffix);
bool exists(const std::string& path);

} // namespace dorvanik::files
