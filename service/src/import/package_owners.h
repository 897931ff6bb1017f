#pragma once
// Which installed Debian package ships a file, from dpkg's file lists.
#include <string>
#include <unordered_map>

namespace dorvanik {

class PackageOwners
{
public:
    // Reads the file lists (*.list) of info_dir, keeping the locale, CLDR and tessdata files.
    explicit PackageOwners(const std::string& info_dir);
    // The package that ships path, or fallback.
    std::string owner(const std::string& path, const std::string& fallback) const;

private:
    std::unordered_map<std::string, std::string> owners_;
};

} // namespace dorvanik
