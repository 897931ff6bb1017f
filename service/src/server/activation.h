#pragma once
// A listening socket handed over by the service manager (systemd's socket activation: LISTEN_PID
// and LISTEN_FDS name this process and the descriptors from 3 on), and the address it is bound to.
#include "../core/result.h"

#include <optional>
#include <string>

namespace dorvanik {

// The handed-over listening socket, or none when none was handed to this process. The variables
// are removed so that nothing this process starts takes them for its own. A hand-over meant for
// this process that it cannot use is an error (more than one descriptor, say: the service serves
// one address).
Result<std::optional<int>> handed_listen_socket();

struct BoundAddress
{
    std::string host; // an IP literal
    int port = 0;
};

// The address a socket is bound to.
Result<BoundAddress> bound_address(int fd);

} // namespace dorvanik
