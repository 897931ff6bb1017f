/*
 * Turns a command line into an Options value, or into one Error that says which argument is wrong.
 * parse_options walks argv once and hands the text of a value to the small parsers above it, which
 * write their output only after the whole value has passed, so a refused value changes nothing.
 * The host is kept without brackets: parse_listen strips them, is_loopback needs the bare address,
 * and host_header puts them back. Nothing here opens a file or a socket or resolves a name.
 */
#include "options.h"

#include "../core/page_cache.h"

#include <algorithm>
#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <string_view>
#include <thread>

namespace dorvanik {

namespace {

// Takes a whole decimal number from min to max, both included. A minus sign is read, but a plus
// sign or a space is not.
bool parse_number(std::string_view s, long min, long max, long& out)
{
    long value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character that is no digit and calls that a success, so the
    // end must be compared too: "80x" would otherwise pass as 80. Empty text and a number too
    // large for long come back as an error code.
    if (ec != std::errc() || end != s.data() + s.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

// Splits HOST:PORT, where the port must be given and lie from 1 to 65535.
bool parse_listen(std::string_view s, std::string& host, int& port)
{
    std::string_view h;
    std::string_view p;
    if (!s.empty() && s.front() == '[') {
        const auto close = s.find(']');
        // A colon and something after it must follow the bracket. In "[::1]:8428" the bracket
        // closes at index 4, so the host is the 3 characters from index 1, "::1", and the port
        // starts at index 6. "[::1]" alone is refused.
        if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') {
            return false;
        }
        h = s.substr(1, close - 1);
        p = s.substr(close + 2);
    } else {
        // The last colon is the one before the port, so an IPv6 address written without brackets
        // is split there too: "::1:8428" gives "::1" and 8428.
        const auto colon = s.rfind(':');
        if (colon == std::string_view::npos) {
            return false;
        }
        h = s.substr(0, colon);
        p = s.substr(colon + 1);
    }
    long number = 0;
    if (h.empty() || !parse_number(p, 1, 65535, number)) {
        return false;
    }
    host = std::string(h);
    port = static_cast<int>(number);
    return true;
}

// A stretch of time: a number of seconds, or a number with s, m or h after it ("15m").
bool parse_duration(std::string_view s, std::chrono::seconds& out)
{
    long scale = 1;
    if (!s.empty() && (s.back() == 's' || s.back() == 'm' || s.back() == 'h')) {
        scale = s.back() == 's' ? 1 : s.back() == 'm' ? 60 : 3600;
        s.remove_suffix(1);
    }
    long value = 0;
    // The limit of 7 days is divided by the unit before the number is read, so the product below
    // cannot pass 604800 seconds: with "m" up to 10080 is taken, with "h" up to 168. "15m" gives
    // 15 * 60 = 900 seconds. A unit alone leaves empty text, which parse_number refuses, as it
    // does 0.
    if (!parse_number(s, 1, 7L * 24 * 3600 / scale, value)) {
        return false;
    }
    out = std::chrono::seconds(value * scale);
    return true;
}

// host[:port]: a DNS name, an IPv4 address or a bracketed IPv6 address, and digits after a colon.
bool is_host_name(std::string_view s)
{
    if (s.empty() || s.size() > 255) {
        return false;
    }
    // Only the characters are checked, not how they are put together. The ranges are spelled out,
    // so the process's locale has no say in what counts as a letter.
    for (const char c : s) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string Options::host_header() const
{
    // Only an IPv6 address has a colon in the stored host. Without the brackets its own colons
    // would run into the one before the port.
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Decides from the text alone, without asking DNS: any name other than "localhost" is not
// loopback, even if it would resolve to 127.0.0.1. main() refuses to start on a false answer
// unless --allow-non-loopback is given.
bool is_loopback(const std::string& host)
{
    if (host == "localhost") {
        return true;
    }
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
        return std::memcmp(&v6, &loopback, sizeof v6) == 0;
    }
    return false;
}

// The first bad argument ends the parsing with its error, so --help does not hide a mistake
// elsewhere on the line. An option given twice keeps its last value, except --public-host, which
// adds up.
Result<Options> parse_options(int argc, const char* const* argv, const std::string& default_db)
{
    Options out;
    out.db = default_db;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The option's value, or nullptr when the command line ends before it.
        auto value = [&]() -> const char* {
            // Moving i on here keeps the loop from reading the value as an option. What follows is
            // taken as it stands, even if it begins with dashes. arg still views the option's own
            // text, so messages name the option and not its value.
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        auto needs_value = [&] {
            return Error{std::string(arg) + " needs a value"};
        };
        // The value of a numeric option, from min to max.
        auto number = [&](long min, long max, std::size_t& to) -> Result<void> {
            const char* v = value();
            long n = 0;
            if (v == nullptr || !parse_number(v, min, max, n)) {
                return Error{std::string(arg) + " wants a number from " + std::to_string(min) + " to " +
                             std::to_string(max)};
            }
            to = static_cast<std::size_t>(n);
            return {};
        };
        if (arg == "--listen") {
            const char* v = value();
            if (v == nullptr) {
                return needs_value();
            }
            if (!parse_listen(v, out.host, out.port)) {
                return Error{"--listen wants HOST:PORT, e.g. 127.0.0.1:8428"};
            }
        } else if (arg == "--db") {
            const char* v = value();
            if (v == nullptr) {
                return needs_value();
            }
            out.db = v;
            out.db_given = true;
        } else if (arg == "--dictionaries") {
            const char* v = value();
            if (v == nullptr) {
                return needs_value();
            }
            out.dictionaries = v;
            out.dictionaries_given = true;
        } else if (arg == "--threads") {
            if (auto n = number(1, 256, out.threads); !n) {
                return n.error();
            }
        } else if (arg == "--max-connections") {
            if (auto n = number(1, 1000000, out.max_connections); !n) {
                return n.error();
            }
        } else if (arg == "--cache-pages") {
            // Unlike the other counts this one may be 0, which turns the cache off.
            if (auto n = number(0, 1000000, out.cache_pages); !n) {
                return n.error();
            }
        } else if (arg == "--public-host") {
            const char* v = value();
            if (v == nullptr || !is_host_name(v)) {
                return Error{
                    "--public-host wants a host name with an optional port, e.g. dict.example.org:8428"};
            }
            out.public_hosts.emplace_back(v);
        } else if (arg == "--exit-when-idle") {
            const char* v = value();
            if (v == nullptr || !parse_duration(v, out.exit_when_idle)) {
                return Error{"--exit-when-idle wants a time from 1s to 7 days, e.g. 900, 90s, 15m or 1h"};
            }
        } else if (arg == "--allow-non-loopback") {
            out.allow_non_loopback = true;
        } else if (arg == "--help" || arg == "-h") {
            out.show_help = true;
        } else {
            return Error{"unknown argument " + std::string(arg)};
        }
    }
    // 0 can only be the default here, since --threads starts at 1. hardware_concurrency() may
    // itself return 0 when the number is not known, so at least one thread is kept.
    if (out.threads == 0) {
        out.threads = std::max(1u, std::thread::hardware_concurrency());
    }
    return out;
}

// Printed to standard output for --help and to standard error after a parsing error. The defaults
// in the text are written out by hand and must be changed together with those in Options; only the
// cache size is taken from its constant, with the shift by 20 turning bytes into MiB.
std::string usage()
{
    return "usage: dorvanik-service [--listen HOST:PORT] [--db PATH] [--dictionaries DIR] [--threads N]\n"
           "                        [--cache-pages N] [--max-connections N] [--public-host HOST[:PORT]]...\n"
           "                        [--allow-non-loopback]"
           "                        [--exit-when-idle TIME]\n"
           "  --listen HOST:PORT    address to serve on (default 127.0.0.1:8428; loopback only unless\n"
           "                        --allow-non-loopback is given)\n"
           "  --db PATH             dictionary database built by dorvanik-import (default: the build's)\n"
           "  --dictionaries DIR    folder of the user's own dictd and StarDict dictionaries, imported at\n"
           "                        start (default: $XDG_DATA_HOME/dorvanik/dictionaries, else\n"
           "                        ~/.local/share/dorvanik/dictionaries; empty: none)\n"
           "  --threads N           threads, each an event loop for its share of the connections\n"
           "                        (default: one per core)\n"
           "  --max-connections N   connections open at once; more get 503 (default 10000)\n"
           "  --cache-pages N       searches kept for repeated requests (default 8192, 0: none), in\n"
           "                        at most " +
           std::to_string(default_cache_bytes >> 20) +
           " MiB of pages and keys\n"
           "  --public-host H[:P]   a name clients reach the service by, which links may use (the listen\n"
           "                        address, localhost, 127.0.0.1 and [::1] always may); repeatable\n"
           "  --exit-when-idle TIME end after TIME (900, 90s, 15m, 1h) without a connection; only on a\n"
           "                        socket handed over by the service manager, which starts the service\n"
           "                        again on the next connection\n"
           "Started by the service manager with a listening socket (LISTEN_FDS), it serves that socket\n"
           "and --listen is not used.\n";
}

} // namespace dorvanik
