#pragma once
// The HTTP front: Boost.Beast over Asio, one event loop per thread, each connection on one of the
// loops (handed out in turn), so that nothing is locked per request. A request's header must arrive whole
// within a deadline (a client trickling bytes gains nothing), a kept-alive connection may wait idle only so
// long, and open connections are capped. Requests go to Service; errors the front finds itself get Service's
// error pages.
#include "../core/result.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace dorvanik {

class Service;

struct ServerLimits
{
    std::size_t threads = 2;                        // event loops, one thread each
    std::chrono::milliseconds idle_timeout{5000};   // a kept-alive connection waiting for a request
    std::chrono::milliseconds header_timeout{5000}; // from a request's first byte to its whole header
    std::chrono::milliseconds body_timeout{5000};   // reading a (refused) request body
    std::chrono::milliseconds write_timeout{5000};  // sending an answer
    std::size_t max_connections = 10000;
    std::size_t max_header_bytes = 16 * 1024; // request line and headers
    std::size_t max_body_bytes = 64 * 1024;
    // With no connection open for this long the server stops by itself (0: never). Meant for a
    // socket the service manager holds, which starts the service again on the next connection.
    std::chrono::milliseconds exit_when_idle{0};
};

class HttpServer
{
public:
    HttpServer(const Service& service, const ServerLimits& limits);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens, or says why the address cannot be used.
    Result<void> listen(const std::string& host, int port);
    // Serves on a socket that is already listening (handed over by the service manager); takes
    // ownership of fd.
    Result<void> adopt(int fd);
    // Serves until stop(), then returns once the open connections are done (idle ones are closed
    // at once, a request being answered is finished) or the grace period has passed.
    void run();
    // From any thread, also before run().
    void stop(std::chrono::milliseconds grace = std::chrono::milliseconds(5000));

private:
    friend class Session;
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

} // namespace dorvanik
