// dictd and StarDict readers on arbitrary files. The input is split into the files by 0xFE 0xFD
// separators; the first byte picks the format.
#include "import/dictionary.h"
#include "import/gzip.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> parts;
    std::size_t pos = 0;
    while (parts.size() < 2) {
        const auto cut = input.find("\xFE\xFD", pos);
        if (cut == std::string::npos) {
            break;
        }
        parts.push_back(input.substr(pos, cut - pos));
        pos = cut + 2;
    }
    parts.push_back(input.substr(pos));
    while (parts.size() < 3) {
        parts.emplace_back();
    }
    if (data[0] % 3 == 0) {
        (void)dorvanik::dictionary::parse_dictd(parts[0], parts[1]);
    } else if (data[0] % 3 == 1) {
        (void)dorvanik::dictionary::parse_stardict(parts[0], parts[1], parts[2]);
    } else {
        dorvanik::gzip::inflate(input, 1 << 20);
        dorvanik::dictionary::strip_markup(input);
    }
    return 0;
}
