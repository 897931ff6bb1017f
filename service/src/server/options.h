#pragma once
// Command line of dorvanik-service.
#include "../core/result.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace dorvanik {

struct Options
{
    std::string host = "127.0.0.1";
    int port = 8428;
    std::string db;
    bool db_given = false;
    // The folder of the user's own dictionaries; when not given, the default one (see
    // user_dictionaries.h). An empty value means none.
    std::string dictionaries;
    bool dictionaries_given = false;
    bool allow_non_loopback = false;
    std::size_t threads = 0;             // 0: one per core
    std::size_t max_connections = 10000; // open at once; more are answered 503 and closed
    std::size_t cache_pages = 8192;
    std::vector<std::string> public_hosts; // host[:port] names links may use besides the listen address
    // Ends after this long without a connection, when serving a socket the service manager
    // handed over (0: never).
    std::chrono::seconds exit_when_idle{0};
    bool show_help = false;

    // host:port as a client writes it in a Host header ("[::1]:8428" for IPv6).
    std::string host_header() const;
};

// The options of a command line, or what is wrong with it.
Result<Options> parse_options(int argc, const char* const* argv, const std::string& default_db);
bool is_loopback(const std::string& host);
std::string usage();

} // namespace dorvanik
