#pragma once
// Parsing of the request target (path and query) as it came off the wire. Hostile input is the
// normal case here: every failure is reported, never thrown.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik {

inline constexpr std::size_t max_target_length = 8192; // the HTTP library refuses longer request lines itself
inline constexpr std::size_t max_params = 32;

enum class TargetError
{
    none,
    too_long,  // longer than max_target_length
    malformed, // bad percent escape, too many parameters, not an origin-form target
    bad_text,  // decodes to invalid UTF-8, NUL or other control bytes
};

struct Target
{
    std::string path;                                        // decoded
    std::vector<std::pair<std::string, std::string>> params; // decoded, in order

    // The first value of name, or nullptr.
    const std::string* param(std::string_view name) const;
};

TargetError parse_target(std::string_view raw, Target& out);

// "http://" + the Host header lower-cased, when it is a plausible host[:port]; else the fallback.
std::string service_base(std::string_view host_header, std::string_view fallback_host);

} // namespace dorvanik
