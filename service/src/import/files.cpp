/*
 * Reads files whole, lists a directory by suffix and cuts text into lines, so that parsers can
 * work on memory alone.
 */
#include "files.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace dorvanik::files {

std::optional<std::string> read(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.append(buffer, n);
    }
    // fread returns 0 at the end of the file as well as on an error, so ferror has to tell them
    // apart before the file is closed. An empty file gives an empty string, not nullopt.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::string> list(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    std::error_code ec;
    // If dir cannot be opened, ec takes the error and the loop has nothing to visit, so the list
    // is empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(entry.path().string());
        }
    }
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string_view next_line(std::string_view text, std::size_t& pos)
{
    const auto eol = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    // After the last line pos is text.size(), which ends a caller's loop. For "a\nb" it goes 0, 2,
    // 3.
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    return line;
}

} // namespace dorvanik::files
