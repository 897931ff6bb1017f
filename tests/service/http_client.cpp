#include "http_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dorvanik::test {

namespace {

int connect_to(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A whole response: headers and as many body bytes as Content-Length announces.
bool response_complete(const std::string& received)
{
    const auto header_end = received.find("\r\n\r\n");
    if (header_end == std::string::npos) {
        return false;
    }
    const auto at = received.find("Content-Length: ");
    if (at == std::string::npos || at > header_end) {
        return false; // read to the end
    }
    return received.size() >= header_end + 4 + std::stoul(received.substr(at + 16, 12));
}

} // namespace

RawResponse send_raw(int port, const std::string& request, int timeout_ms)
{
    RawResponse response;
    const int fd = connect_to(port);
    if (fd < 0) {
        return response;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::size_t sent = 0;
    std::string received;
    bool sending = true;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        if ((p.revents & POLLIN) != 0) {
            char buffer[65536];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            received.append(buffer, static_cast<std::size_t>(n));
        }
        if (sending && (p.revents & POLLOUT) != 0) {
            const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (n < 0) {
                sending = false; // the server may answer and close before reading everything
            } else {
                sent += static_cast<std::size_t>(n);
                sending = sent < request.size();
            }
        }
        if ((p.revents & (POLLERR | POLLHUP)) != 0 && (p.revents & POLLIN) == 0) {
            break;
        }
        if (response_complete(received)) {
            break; // the server may keep the connection open for a while; the answer is all here
        }
    }
    ::close(fd);
    const auto header_end = received.find("\r\n\r\n");
    if (received.rfind("HTTP/1.", 0) == 0 && received.size() >= 12) {
        response.status = std::stoi(received.substr(9, 3));
    }
    if (header_end != std::string::npos) {
        response.headers = received.substr(0, header_end);
        response.body = received.substr(header_end + 4);
    }
    return response;
}

std::vector<int> send_sequence(int port, const std::vector<std::string>& requests, int timeout_ms)
{
    std::vector<int> statuses(requests.size(), 0);
    const int fd = connect_to(port);
    if (fd < 0) {
        return statuses;
    }
    std::string pending;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (::send(fd, requests[i].data(), requests[i].size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(requests[i].size())) {
            break;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        bool complete = false;
        while (!complete && std::chrono::steady_clock::now() < deadline) {
            const auto header_end = pending.find("\r\n\r\n");
            if (header_end != std::string::npos) {
                std::size_t length = 0;
                const auto at = pending.find("Content-Length: ");
                if (at != std::string::npos && at < header_end) {
                    length = std::stoul(pending.substr(at + 16, 12));
                }
                if (pending.size() >= header_end + 4 + length) {
                    if (pending.rfind("HTTP/1.", 0) == 0) {
                        statuses[i] = std::stoi(pending.substr(9, 3));
                    }
                    pending.erase(0, header_end + 4 + length);
                    complete = true;
                    break;
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        if (!complete) {
            break;
        }
    }
    ::close(fd);
    return statuses;
}

int connect_loopback(int port)
{
    return connect_to(port);
}

RawResponse get(int port, const std::string& target)
{
    return send_raw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n");
}

int free_port()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t length = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool port_open(int port)
{
    const int fd = connect_to(port);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

} // namespace dorvanik::test
