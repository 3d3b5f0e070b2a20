// Connecting to the TCP address a port's text names.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long opening a port on a socket may hold the program, name resolution included.
constexpr std::chrono::milliseconds kConnectBound{2000};
// How long one attempt to connect again may take, inside a read.
constexpr std::chrono::milliseconds kReconnectBound{500};

// Connects to "HOST:PORT" ("[v6-address]:PORT" for a literal IPv6 address; an empty host is
// the loopback 127.0.0.1; `defaultPort` when the port is left out, or null if it is required).
// A name resolves through getaddrinfo; resolving and trying each address in turn all end
// within `bound`. Returns a connected non-blocking socket, or -1.
int ConnectTcp(const std::string& address, const char* defaultPort,
               std::chrono::milliseconds bound);

}  // namespace platform
