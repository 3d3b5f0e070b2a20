/*
 * Turns an address text into a connected socket under a single deadline: ConnectTcp splits the
 * text, has HostLookup resolve it, then tries the resulting addresses in order. Names are resolved
 * on a detached thread that shares a Pending record with the HostLookup, so a caller can give up
 * at its deadline and a later call can collect the same answer. The record's mutex guards its
 * result and finished flag. The pending_ pointer itself has no lock, so calls to Resolve on one
 * HostLookup must not overlap.
 */
#include "platform/serial/tcp_connect.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// "[::1]:2947" gives host "::1" and port "2947". Without brackets the last colon splits, so a bare
// "::1" would become host ":" and port "1". Fails on an unclosed bracket, on text other than a
// colon after it, or when neither the text nor the default gives a port.
bool SplitAddress(const std::string& address, const char* defaultPort, std::string& host,
                  std::string& port) {
    size_t portColon;
    if (address.starts_with("[")) {
        size_t close = address.find(']');
        if (close == std::string::npos) return false;
        host = address.substr(1, close - 1);
        if (close + 1 < address.size() && address[close + 1] != ':') return false;
        portColon = close + 1 < address.size() ? close + 1 : std::string::npos;
    } else {
        portColon = address.rfind(':');
        host = address.substr(0, portColon);
    }
    port = portColon == std::string::npos ? "" : address.substr(portColon + 1);
    if (host.empty()) host = "127.0.0.1";
    if (port.empty() && defaultPort) port = defaultPort;
    return !port.empty();
}

bool FinishConnect(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Rounded up, so that 0.3 ms left still polls for 1 ms instead of counting as expired.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLOUT, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR) return false;
        // A timeout or an interrupted poll goes round again, and the check of the time left ends
        // the loop.
        if (r <= 0) continue;
        // A socket turns writable when its connect fails too; SO_ERROR tells the two apart.
        int error = 0;
        socklen_t length = sizeof error;
        return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
}

}  // namespace

struct HostLookup::Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    addrinfo* found = nullptr;
    ~Pending() {
        if (found != nullptr) freeaddrinfo(found);
    }
};

HostLookup::HostLookup() : HostLookup(getaddrinfo) {}
HostLookup::HostLookup(Resolver resolver) : resolver_(std::move(resolver)) {}
// A lookup still in flight keeps its record, and frees its answer, by itself.
HostLookup::~HostLookup() = default;

addrinfo* HostLookup::Resolve(const std::string& host, const std::string& port,
                              Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    // A numeric host is answered here on the calling thread, leaving any pending lookup alone.
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) == 0) return found;

    // A lookup in flight is joined without comparing host and port, so one HostLookup must serve
    // one address.
    if (pending_ == nullptr) {
        pending_ = std::make_shared<Pending>();
        hints.ai_flags = 0;
        // Everything is captured by value, because the thread may outlive both this call and the
        // HostLookup.
        std::thread([pending = pending_, resolver = resolver_, host, port, hints] {
            addrinfo* result = nullptr;
            if (resolver(host.c_str(), port.c_str(), &hints, &result) != 0) result = nullptr;
            std::lock_guard lock(pending->mutex);
            pending->found = result;
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    }
    std::unique_lock lock(pending_->mutex);
    if (!pending_->done.wait_until(lock, deadline, [&] { return pending_->finished; })) {
        return nullptr;  // still in flight: the next attempt waits for it
    }
    // Takes the list out of the record, whose destructor would otherwise free what the caller now
    // owns.
    found = std::exchange(pending_->found, nullptr);
    // Unlocked first, as the reset may destroy the record and its mutex. A failed lookup is
    // cleared as well, so the next attempt starts a new one.
    lock.unlock();
    pending_.reset();
    return found;
}

int ConnectTcp(const std::string& address, const char* defaultPort, std::chrono::milliseconds bound,
               HostLookup& lookup) {
    const auto deadline = Clock::now() + bound;
    std::string host, port;
    if (!SplitAddress(address, defaultPort, host, port)) return -1;
    addrinfo* found = lookup.Resolve(host, port, deadline);
    if (found == nullptr) return -1;

    int fd = -1;
    // Stops at the first address that connects. Once the deadline has passed, FinishConnect
    // returns at once, so the remaining addresses cost no further wait.
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        if (connect(s, a->ai_addr, a->ai_addrlen) == 0 ||
            (errno == EINPROGRESS && FinishConnect(s, deadline)))
            fd = s;
        else
            close(s);
    }
    freeaddrinfo(found);
    return fd;
}

}  // namespace platform
