// Connecting to the TCP address a port's text names.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

struct addrinfo;

namespace platform {

// How long opening a port on a socket may hold the program, name resolution included.
constexpr std::chrono::milliseconds kConnectBound{2000};
// How long one attempt to connect again may take, inside a read.
constexpr std::chrono::milliseconds kReconnectBound{500};

// The host-name lookups of one source (of one address), one at a time. A lookup runs on a
// thread of its own, so that a resolver that does not answer cannot hold the program past a
// bound; one that outlives its bound goes on alone, and the next attempt to connect waits for
// it, and takes its answer, rather than starting another. A source that reconnects to a host
// whose resolver hangs so keeps one thread, however often it tries.
class HostLookup {
  public:
    // getaddrinfo's shape; tests give resolvers of their own.
    using Resolver = std::function<int(const char* host, const char* port, const addrinfo* hints,
                                       addrinfo** found)>;
    HostLookup();
    explicit HostLookup(Resolver resolver);
    ~HostLookup();
    HostLookup(const HostLookup&) = delete;
    HostLookup& operator=(const HostLookup&) = delete;

    // The addresses of host and port (for freeaddrinfo), or null when the lookup failed or
    // has not answered by `deadline`.
    addrinfo* Resolve(const std::string& host, const std::string& port,
                      std::chrono::steady_clock::time_point deadline);

  private:
    struct Pending;
    Resolver resolver_;
    std::shared_ptr<Pending> pending_;  // the lookup in flight, or finished and not yet taken
};

// Connects to "HOST:PORT" ("[v6-address]:PORT" for a literal IPv6 address; an empty host is
// the loopback 127.0.0.1; `defaultPort` when the port is left out, or null if it is required).
// A numeric host needs no lookup; a name is looked up by `lookup`. Resolving and trying each
// address in turn all end within `bound`. Returns a connected non-blocking socket, or -1.
int ConnectTcp(const std::string& address, const char* defaultPort, std::chrono::milliseconds bound,
               HostLookup& lookup);

}  // namespace platform
