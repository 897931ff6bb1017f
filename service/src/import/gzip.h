#pragma once
// Whole-file decompression of gzip and dictzip data (dictzip is gzip with a random-access table).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dorvanik::gzip {

bool is_gzip(std::string_view data);

// The decompressed bytes of every member, or nullopt on corrupt data or output over max_output.
std::optional<std::string> inflate(std::string_view data, std::size_t max_output);

} // namespace dorvanik::gzip
