#include "platform/serial/bus_link.h"

#include <poll.h>

#include <algorithm>

#include "platform/serial/read_cut.h"

namespace platform {

using Clock = std::chrono::steady_clock;

uint64_t MicrosecondsUntil(BusDeadline deadline) {
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
    return static_cast<uint64_t>(std::max<int64_t>(left.count(), 1));
}

std::unique_ptr<BusLink> BusLink::Open(BusDeadline deadline) {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) return nullptr;
    std::unique_ptr<BusLink> link(new BusLink(bus));
    // Calls that sd-bus makes by itself (none of ours: they all carry their own) stay bounded.
    sd_bus_set_method_call_timeout(bus, MicrosecondsUntil(deadline));
    if (!link->WaitUntil(deadline, [bus] { return sd_bus_is_ready(bus) > 0; })) return nullptr;
    return link;
}

BusLink::~BusLink() {
    // Closing without a flush: what had to reach the service was sent with a reply awaited.
    sd_bus_close_unref(bus_);
}

BusMessage BusLink::NewCall(const char* service, const char* path, const char* interface,
                            const char* member) {
    sd_bus_message* call = nullptr;
    if (sd_bus_message_new_method_call(bus_, &call, service, path, interface, member) < 0)
        return nullptr;
    return BusMessage(call);
}

BusMessage BusLink::Call(const BusMessage& call, BusDeadline deadline, std::string* error) {
    if (call == nullptr || !alive_ || Clock::now() >= deadline) return nullptr;
    sd_bus_error failure = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call(bus_, call.get(), MicrosecondsUntil(deadline), &failure, &reply);
    if (r < 0) {
        if (error) *error = failure.name ? failure.name : "";
        // A broken connection, not an answer of the service.
        if (r == -ECONNRESET || r == -ENOTCONN || r == -EPIPE) alive_ = false;
        sd_bus_error_free(&failure);
        return nullptr;
    }
    return BusMessage(reply);
}

bool BusLink::CallAsync(const BusMessage& call, std::chrono::milliseconds timeout,
                        sd_bus_message_handler_t reply, void* userdata) {
    if (call == nullptr || !alive_) return false;
    auto usec = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    // A floating slot: the bus owns it, and drops it, handler and all, when it closes.
    if (sd_bus_call_async(bus_, nullptr, call.get(), reply, userdata, static_cast<uint64_t>(usec)) <
        0) {
        alive_ = false;
        return false;
    }
    return true;
}

bool BusLink::AddMatch(const char* match, sd_bus_message_handler_t handler, void* userdata) {
    // The bus takes the match before any call sent after it, so no signal that answers a later
    // call is missed; its reply is not awaited.
    return sd_bus_add_match_async(bus_, nullptr, match, handler, nullptr, userdata) >= 0;
}

void BusLink::Process() {
    while (alive_) {
        int r = sd_bus_process(bus_, nullptr);
        if (r < 0) alive_ = false;
        if (r <= 0) return;
    }
}

bool BusLink::WaitUntil(BusDeadline deadline, const std::function<bool()>& done) {
    for (;;) {
        Process();
        if (done()) return true;
        if (!alive_ || Clock::now() >= deadline || ReadIsCut()) return false;
        // sd-bus's own timeouts (a call's) end the wait too, so that Process sees them.
        uint64_t usec = MicrosecondsUntil(deadline);
        uint64_t own = 0;
        if (sd_bus_get_timeout(bus_, &own) >= 0 && own != UINT64_MAX) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            uint64_t nowUsec = static_cast<uint64_t>(now.tv_sec) * 1000000u +
                               static_cast<uint64_t>(now.tv_nsec) / 1000u;
            usec = std::min(usec, own > nowUsec ? own - nowUsec : 0);
        }
        // A read the person cuts short ends the wait.
        pollfd p[2] = {{sd_bus_get_fd(bus_), static_cast<short>(sd_bus_get_events(bus_)), 0},
                       {ReadCutFd(), POLLIN, 0}};
        if (p[0].fd < 0 || p[0].events < 0) {
            alive_ = false;
            return false;
        }
        int ms = static_cast<int>((usec + 999) / 1000);
        if (poll(p, p[1].fd >= 0 ? 2 : 1, ms) < 0 && errno != EINTR) {
            alive_ = false;
            return false;
        }
    }
}

bool ReadVariant(sd_bus_message* message, char type, void* value) {
    char kind = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &kind, &contents) <= 0 || kind != 'v') return false;
    if (contents == nullptr || contents[0] != type || contents[1] != 0) {
        sd_bus_message_skip(message, "v");
        return false;
    }
    return sd_bus_message_read(message, "v", contents, value) > 0;
}

bool ReadQueued(BusLink& link, std::deque<char>& queue, const bool& gone, LineRhythm& rhythm,
                BYTE* buffer, DWORD size, DWORD* got,
                const std::function<void(BusDeadline)>& wait) {
    const BusDeadline deadline = Clock::now() + NextReadBound(rhythm);
    DWORD count = 0;
    for (;;) {
        while (count < size && !queue.empty()) {
            buffer[count++] = static_cast<BYTE>(queue.front());
            queue.pop_front();
        }
        if (count == size || gone || !link.alive()) break;
        if (Clock::now() >= deadline || ReadIsCut()) break;
        wait(deadline);
    }
    // A cut read is no silent one.
    if (!ReadIsCut()) rhythm.emptyReads = count == 0 ? rhythm.emptyReads + 1 : 0;
    if (got) *got = count;
    return count > 0 || (!gone && link.alive());
}

}  // namespace platform
