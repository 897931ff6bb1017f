/*
 * Takes over a listening socket that the service manager opened before this process started, and
 * reads back the address a socket is bound to. The hand-over is described by environment
 * variables, which are read once and then removed, so a second call finds nothing handed over. The
 * descriptor is then checked step by step: open, a socket, a stream, listening. The address lookup
 * keeps no state and works on a descriptor given to it.
 */
#include "activation.h"

#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace dorvanik {

namespace {

constexpr int kFirstHandedFd = 3;

// Accepts only a whole string of digits above zero: "3x" fails because parsing stops before the x,
// and "0" fails the last test. On failure out may still have been written ("3x" leaves 3), so
// callers must go by the result.
bool parse_positive(const char* text, long& out)
{
    if (text == nullptr) {
        return false;
    }
    const std::string_view s(text);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && out > 0;
}

// Text from the environment as it may go into a message: controls and bytes over 0x7E as \xNN.
std::string printable(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : text.substr(0, 64)) {
        // Without the cast, a byte over 0x7F could be negative where char is signed, and the shift
        // below would give an index outside hex. A tab (0x09) becomes \x09.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c > 0x7E || c == '\\' || c == '"') {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

Result<std::optional<int>> handed_listen_socket()
{
    long pid = 0;
    long count = 0;
    const bool for_us = parse_positive(std::getenv("LISTEN_PID"), pid) && pid == ::getpid();
    const char* fds = std::getenv("LISTEN_FDS");
    const bool handed = parse_positive(fds, count);
    // Copied before the variables are removed, since the pointer from getenv may not outlive
    // unsetenv; after that, fds is only compared with null.
    const std::string fds_text = fds == nullptr ? std::string() : std::string(fds);
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    if (!for_us || fds == nullptr) {
        return std::optional<int>(); // meant for another process, or nothing handed over
    }
    // Meant for this process but not a count: serving another address in its place would hide
    // the fault in the service manager's set-up.
    if (!handed) {
        return Error{"LISTEN_FDS is \"" + printable(fds_text) +
                     "\", which is not a number of sockets handed over (the service serves one)"};
    }
    if (count != 1) {
        return Error{"the service manager handed over " + std::to_string(count) +
                     " sockets; the service serves one address (one ListenStream= in the socket unit)"};
    }
    const int fd = kFirstHandedFd;
    int type = 0;
    int listening = 0;
    socklen_t size = sizeof type;
    if (::fcntl(fd, F_GETFD) < 0) {
        return Error{"descriptor 3, which the service manager should have handed over, is not open"};
    }
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) {
        return Error{std::string("the handed-over descriptor is not a socket: ") + std::strerror(errno)};
    }
    if (type != SOCK_STREAM) {
        return Error{"the handed-over descriptor is not a stream socket"};
    }
    // getsockopt overwrites size with the length it wrote, so it is set again for each call.
    size = sizeof listening;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening == 0) {
        return Error{"the handed-over socket is not listening"};
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::optional<int>(fd);
}

Result<BoundAddress> bound_address(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return Error{std::strerror(errno)};
    }
    BoundAddress bound;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        // The port is stored in network byte order: 8080 (0x1F90) read unconverted on a
        // little-endian machine would be 36895.
        bound.port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        bound.port = ntohs(v6->sin6_port);
    } else {
        return Error{"the handed-over socket is not a TCP/IP socket"};
    }
    bound.host = text;
    return bound;
}

} // namespace dorvanik
