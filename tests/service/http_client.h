#pragma once
// A raw HTTP/1.1 client for tests: sends bytes exactly as given, so hostile requests can be made.
#include <string>
#include <vector>

namespace dorvanik::test {

struct RawResponse
{
    int status = 0; // 0 when no status line came back
    std::string headers;
    std::string body;
};

// Connects to 127.0.0.1:port, sends request, reads until the server closes or timeout_ms passes.
RawResponse send_raw(int port, const std::string& request, int timeout_ms = 5000);
// Sends each request on one connection, waiting for each complete answer (by Content-Length)
// before the next; returns the statuses in order (0 for requests that got no answer).
std::vector<int> send_sequence(int port, const std::vector<std::string>& requests, int timeout_ms = 5000);
// A GET with Host: 127.0.0.1:port and Connection: close.
RawResponse get(int port, const std::string& target);
// A connected socket to 127.0.0.1:port, or -1.
int connect_loopback(int port);
// A free TCP port on 127.0.0.1 (bound and released).
int free_port();
bool port_open(int port);

} // namespace dorvanik::test
