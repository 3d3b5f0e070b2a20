// A connection to the system D-Bus for the sources that ask a system service for positions
// (ModemManager, GeoClue), through sd-bus. Every call has a deadline: nothing here waits
// longer than its caller allows.
#pragma once

#include <systemd/sd-bus.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/fd_io.h"

namespace platform {

using BusDeadline = std::chrono::steady_clock::time_point;

struct BusMessageUnref {
    void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
};
using BusMessage = std::unique_ptr<sd_bus_message, BusMessageUnref>;

class BusLink {
  public:
    // The system bus (DBUS_SYSTEM_BUS_ADDRESS, else the standard socket), connected and
    // authenticated by the deadline; null otherwise.
    static std::unique_ptr<BusLink> Open(BusDeadline deadline);
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    sd_bus* bus() const { return bus_; }
    // False once the connection has failed; it stays failed.
    bool alive() const { return alive_; }

    // A new method call to `member` of `interface` at `path` of `service`, or null.
    BusMessage NewCall(const char* service, const char* path, const char* interface,
                       const char* member);
    // Sends the call and waits for its reply until the deadline; null on an error reply, on
    // the deadline, or on a failed connection. `error` gets the error's name when there is one.
    BusMessage Call(const BusMessage& call, BusDeadline deadline, std::string* error = nullptr);
    // Sends the call; `reply` runs with its reply, or with an error once `timeout` has passed,
    // from a later Process or WaitUntil.
    bool CallAsync(const BusMessage& call, std::chrono::milliseconds timeout,
                   sd_bus_message_handler_t reply, void* userdata);
    // Asks the bus for the signals `match` describes; `handler` runs with each.
    bool AddMatch(const char* match, sd_bus_message_handler_t handler, void* userdata);

    // Handles what has arrived, without waiting.
    void Process();
    // Handles messages as they come until `done()` holds or the deadline has passed; true when
    // `done()` holds.
    bool WaitUntil(BusDeadline deadline, const std::function<bool()>& done);

  private:
    explicit BusLink(sd_bus* bus) : bus_(bus) {}
    sd_bus* bus_;
    bool alive_ = true;
};

// The microseconds from now to the deadline, at least one (sd-bus takes 0 as its default).
uint64_t MicrosecondsUntil(BusDeadline deadline);

// Reads a variant of the given basic type ("u", "i", "b", "d", "s", "o") from `message`, whose
// next item must be a variant; skips it when it holds another type. True when read.
bool ReadVariant(sd_bus_message* message, char type, void* value);

// One read of a source whose bus handlers put its bytes in `queue`: takes the queued bytes
// until the buffer is full, `gone` is set, the connection fails or the read's bound
// (NextReadBound) has passed or the read is cut; in between, `wait(deadline)` handles the bus
// until more may have come. False when nothing came and the source is gone.
bool ReadQueued(BusLink& link, std::deque<char>& queue, const bool& gone, LineRhythm& rhythm,
                BYTE* buffer, DWORD size, DWORD* got, const std::function<void(BusDeadline)>& wait);

}  // namespace platform
