// dorvanik-service: the dictionary service the desktop client talks to.
#include "options.h"

#include "../core/service.h"
#include "../core/store.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <thread>

#ifndef DORVANIK_DEFAULT_DB
#define DORVANIK_DEFAULT_DB "dorvanik.sqlite"
#endif

namespace {

void send(httplib::Response& res, const dorvanik::Response& page)
{
    res.status = page.status;
    res.set_content(page.body, page.content_type.c_str());
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; img-src 'self'; font-src 'self'");
    res.set_header("Cache-Control", "no-cache");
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
    dorvanik::Options options;
    std::string error;
    if (!dorvanik::parse_options(argc, argv, DORVANIK_DEFAULT_DB, options, error)) {
        std::cerr << "dorvanik-service: " << error << "\n" << dorvanik::usage();
        return 2;
    }
    if (options.show_help) {
        std::cout << dorvanik::usage();
        return 0;
    }
    if (!dorvanik::is_loopback(options.host) && !options.allow_non_loopback) {
        std::cerr << "dorvanik-service: refusing to listen on " << options.host
                  << ", which is not a loopback address; pass --allow-non-loopback to do it anyway\n";
        return 2;
    }
    if (!options.db_given) {
        options.db = default_database(argv[0]);
    }
    auto store = dorvanik::Store::open(options.db, error);
    if (!store) {
        std::cerr << "dorvanik-service: cannot use the database " << options.db << ": " << error << "\n";
        return 1;
    }
    // Loading leaves much freed scratch memory behind; give it back before serving.
    malloc_trim(0);
    const dorvanik::Service service(*store, options.host_header(), options.cache_pages, options.public_hosts);

    std::signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    const std::size_t threads = options.threads;
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(threads);
    };
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(10000);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(64 * 1024);

    // Requests without a body are answered before the library's route matching; the rest go on to
    // the routes below, where the library reads (and limits) the body first.
    server.set_pre_routing_handler([&service](const httplib::Request& req, httplib::Response& res) {
        if (req.method != "GET" && req.method != "HEAD") {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        // The library leaves a GET body unread; answer without it and drop the connection, whose
        // remaining bytes cannot be trusted to start a request.
        const std::string length = req.get_header_value("Content-Length");
        if ((!length.empty() && length != "0") || req.has_header("Transfer-Encoding")) {
            send(res, dorvanik::Service::error_response(length.size() > 5 ? 413 : 400));
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        const std::string host = req.get_header_value("Host");
        send(res, service.handle(dorvanik::Request{req.method, req.target, host}));
        return httplib::Server::HandlerResponse::Handled;
    });
    auto refuse = [](const httplib::Request&, httplib::Response& res) {
        send(res, dorvanik::Service::error_response(405));
    };
    server.Post(".*", refuse);
    server.Put(".*", refuse);
    server.Patch(".*", refuse);
    server.Delete(".*", refuse);
    server.Options(".*", refuse);
    // Failures the HTTP library detects itself (a malformed request line, an over-long address,
    // an over-large body) get the same small page; an over-long address counts as a bad request.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (res.status == 414) {
                res.status = 400;
            }
            if (res.body.empty()) {
                send(res, dorvanik::Service::error_response(res.status));
            }
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(res, dorvanik::Service::error_response(500));
    });

    if (!server.bind_to_port(options.host, options.port)) {
        std::cerr << "dorvanik-service: cannot listen on " << options.host << ":" << options.port << "\n";
        return 1;
    }
    std::atomic<bool> listening_ended{false};
    std::thread stopper([&server, &signals, &listening_ended] {
        int received = 0;
        sigwait(&signals, &received);
        // A signal can arrive before the accept loop runs, when stop() would have nothing to stop.
        while (!server.is_running() && !listening_ended.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        server.stop();
    });
    std::cerr << "dorvanik-service: listening on http://" << options.host_header() << " with " << options.db
              << "\n";
    const bool ok = server.listen_after_bind();
    listening_ended = true;
    // listen_after_bind also returns when the socket fails; wake the stopper then. After a signal
    // it has already returned, and this one stays pending, unseen, until exit.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "dorvanik-service: stopped\n";
    return ok ? 0 : 1;
}
