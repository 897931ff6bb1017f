#pragma once
// A listening socket handed over by the service manager (systemd's socket activation: LISTEN_PID
// and LISTEN_FDS name this process and the descriptors from 3 on), and the address it is bound to.
#include <string>

namespace dorvanik {

// The handed-over listening socket, or -1 when none was handed to this process. The variables are
// removed so that nothing this process starts takes them for its own. More than one descriptor is
// an error: the service serves one address.
int handed_listen_socket(std::string& error);

// The address a socket is bound to, as an IP literal and a port.
bool bound_address(int fd, std::string& host, int& port, std::string& error);

} // namespace dorvanik
