// dorvanik-service: the dictionary service the desktop client talks to.
#include "options.h"

#include "../core/service.h"
#include "../core/store.h"
#include "../core/text.h"
#include "../import/user_dictionaries.h"

#include "activation.h"
#include "http_server.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#ifndef DORVANIK_DEFAULT_DB
#define DORVANIK_DEFAULT_DB "dorvanik.sqlite"
#endif

namespace {

// Each connection is a file descriptor: allow as many as the system lets this process have.
void raise_open_file_limit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            std::cerr << "dorvanik-service: cannot raise the open file limit; it stays at " << limit.rlim_cur
                      << "\n";
        }
    }
}

// The database of the build this binary belongs to; else one installed beside it
// (PREFIX/bin/dorvanik-service -> PREFIX/share/dorvanik/dorvanik.sqlite).
std::string default_database(const char* argv0)
{
    std::error_code ec;
    if (std::filesystem::exists(DORVANIK_DEFAULT_DB, ec)) {
        return DORVANIK_DEFAULT_DB;
    }
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        exe = std::filesystem::path(argv0);
    }
    for (const char* relative : {"../share/dorvanik/dorvanik.sqlite", "data/dorvanik.sqlite"}) {
        const auto candidate = exe.parent_path() / relative;
        if (std::filesystem::exists(candidate, ec)) {
            return candidate.lexically_normal().string();
        }
    }
    return DORVANIK_DEFAULT_DB;
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are taken by one thread with sigwait, which stops the server cleanly; the
    // mask is set before any other thread starts so that all of them inherit it.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    auto parsed = dorvanik::parse_options(argc, argv, DORVANIK_DEFAULT_DB);
    if (!parsed) {
        std::cerr << "dorvanik-service: " << parsed.error().message << "\n" << dorvanik::usage();
        return 2;
    }
    dorvanik::Options& options = *parsed;
    if (options.show_help) {
        std::cout << dorvanik::usage();
        return 0;
    }
    // A socket handed over by the service manager is served in place of --listen's address.
    const auto handed_over = dorvanik::handed_listen_socket();
    if (!handed_over) {
        std::cerr << "dorvanik-service: " << handed_over.error().message << "\n";
        return 2;
    }
    const std::optional<int> handed = *handed_over;
    if (handed) {
        const auto bound = dorvanik::bound_address(*handed);
        if (!bound) {
            std::cerr << "dorvanik-service: cannot use the handed-over socket: " << bound.error().message
                      << "\n";
            return 2;
        }
        options.host = bound->host;
        options.port = bound->port;
    }
    if (!handed && options.exit_when_idle.count() > 0) {
        std::cerr << "dorvanik-service: --exit-when-idle applies only to a socket the service manager "
                     "handed over, which starts the service again; serving until stopped\n";
        options.exit_when_idle = std::chrono::seconds(0);
    }
    if (!dorvanik::is_loopback(options.host) && !options.allow_non_loopback) {
        std::cerr << "dorvanik-service: refusing to listen on " << options.host
                  << ", which is not a loopback address; pass --allow-non-loopback to do it anyway\n";
        return 2;
    }
    if (!options.db_given) {
        options.db = default_database(argv[0]);
    }
    // The user's own dictionaries: imported (or taken from their caches) before the store reads
    // them after the main database. One that cannot be read is left out, never the service.
    dorvanik::UserDictionaryReport report;
    report.folder =
        options.dictionaries_given ? options.dictionaries : dorvanik::user_dictionaries::default_folder();
    const auto found = dorvanik::user_dictionaries::prepare(
        report.folder, dorvanik::user_dictionaries::default_cache_folder(), options.db, std::cerr);
    std::vector<std::string> caches;
    for (const auto& d : found.dictionaries) {
        caches.push_back(d.cache);
    }
    report.skipped = found.skipped;
    std::vector<std::pair<std::string, std::string>> unread;
    const auto opened = dorvanik::Store::open(options.db, caches, unread);
    if (!opened) {
        std::cerr << "dorvanik-service: cannot use the database " << dorvanik::loggable(options.db) << ": "
                  << dorvanik::loggable(opened.error().message) << "\n";
        return 1;
    }
    const dorvanik::Store& store = **opened;
    for (const auto& d : found.dictionaries) {
        const auto failed =
            std::find_if(unread.begin(), unread.end(), [&](const auto& u) { return u.first == d.cache; });
        if (failed == unread.end()) {
            report.loaded.push_back({d.file, d.name, d.direction});
        } else {
            std::cerr << "dorvanik-service: dictionary " << dorvanik::loggable(d.file)
                      << " skipped: its cache " << dorvanik::loggable(d.cache)
                      << " cannot be read: " << dorvanik::loggable(failed->second) << "\n";
            report.skipped.emplace_back(d.file, "its cache cannot be read: " + failed->second);
        }
    }
    // Loading leaves much freed scratch memory behind; give it back before serving.
    malloc_trim(0);
    const dorvanik::Service service(store, options.host_header(), options.cache_pages, options.public_hosts,
                                    std::move(report));

    std::signal(SIGPIPE, SIG_IGN);
    raise_open_file_limit();

    dorvanik::ServerLimits limits;
    limits.threads = options.threads;
    limits.max_connections = options.max_connections;
    limits.exit_when_idle = options.exit_when_idle;
    dorvanik::HttpServer server(service, limits);
    const auto serving = handed ? server.adopt(*handed) : server.listen(options.host, options.port);
    if (!serving) {
        std::cerr << "dorvanik-service: cannot listen on " << options.host_header() << ": "
                  << serving.error().message << "\n";
        return 1;
    }
    std::thread stopper([&server, &signals] {
        int received = 0;
        sigwait(&signals, &received);
        server.stop();
    });
    std::cerr << "dorvanik-service: listening on http://" << options.host_header() << " with "
              << dorvanik::loggable(options.db) << " (" << limits.threads << " threads)\n";
    server.run();
    // run() returns after a signal, whose stopper is done; should it return otherwise, the
    // stopper is woken with a signal of its own. One sent after the stopper took its signal stays
    // pending, unseen, until exit.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "dorvanik-service: stopped\n";
    return 0;
}
