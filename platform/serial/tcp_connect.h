// Connecting to the TCP address a port's text names.
#pragma once

#include <string>

namespace platform {

// Connects to "HOST:PORT" ("[v6-address]:PORT" for a literal IPv6 address; an empty host is
// the loopback 127.0.0.1; `defaultPort` when the port is left out, or null if it is required).
// A name resolves through getaddrinfo; each address gets what is left of about two seconds.
// Returns a connected non-blocking socket, or -1.
int ConnectTcp(const std::string& address, const char* defaultPort);

}  // namespace platform
