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
    // The word of a search is decoded leniently, being what a person typed: a '%' that starts no
    // valid escape ("50%", "%zz") stays as it is, and this is set.
    bool word_has_stray_percent = false;

    // The first value of name, or nullptr.
    const std::string* param(std::string_view name) const;
};

TargetError parse_target(std::string_view raw, Target& out);

// The host[:port] values a Host header may name for the links of a page: the listen address and
// the loopback names with its port, and the public names the operator gave, all lower-cased and
// without the port when it is 80.
std::vector<std::string> allowed_hosts(std::string_view listen_host_header,
                                       const std::vector<std::string>& public_hosts = {});

// "http://" + the Host header lower-cased (without a port of 80) when it is one of allowed, either
// side's port 80 being the same as none; else "http://" + fallback.
std::string service_base(std::string_view host_header, const std::vector<std::string>& allowed,
                         std::string_view fallback_host);

} // namespace dorvanik
