/*
 * Builds a map from file path to package name by scanning the file lists of one folder once, so
 * that owner is a plain lookup of the exact path. A list that cannot be read is skipped.
 */
#include "package_owners.h"

#include "files.h"

#include <filesystem>
#include <string_view>

namespace dorvanik {

PackageOwners::PackageOwners(const std::string& info_dir)
{
    for (const auto& list : files::list(info_dir, ".list")) {
        const auto data = files::read(list);
        if (!data) {
            continue;
        }
        std::string package = std::filesystem::path(list).stem().string();
        // The list "libc6:amd64.list" has the stem "libc6:amd64", which becomes "libc6" here.
        if (const auto colon = package.find(':'); colon != std::string::npos) {
            package.resize(colon); // multi-arch qualifier
        }
        std::size_t pos = 0;
        while (pos < data->size()) {
            const std::string_view line = files::next_line(*data, pos);
            if (line.find("/locale/") != std::string_view::npos ||
                line.find("/cldr/") != std::string_view::npos ||
                line.find("tessdata") != std::string_view::npos) {
                // emplace keeps the first package when several lists name the same path.
                owners_.emplace(std::string(line), package);
            }
        }
    }
}

std::string PackageOwners::owner(const std::string& path, const std::string& fallback) const
{
    const auto it = owners_.find(path);
    return it != owners_.end() ? it->second : fallback;
}

} // namespace dorvanik
