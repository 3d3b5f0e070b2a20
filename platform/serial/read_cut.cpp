/*
 * Lets CutRead end a read or purge that is still waiting. BeginRead clears any old cut and records
 * the source, the waits watch for a new one, and EndRead reports it and resets the state. The flag
 * serves a quick test, the eventfd wakes a poll().
 */
#include "platform/serial/read_cut.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/frontend.h"
#include "platform/serial/serial_source.h"

namespace platform {
namespace {

// One read runs at a time, on behalf of the program's one thread: one cut serves every port.
struct ReadCutState {
    // Non-blocking, so that Clear's read of a zero count returns at once instead of hanging.
    int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> cut{false};
    SerialSource* source = nullptr;  // the port being read; touched on the program's thread
};

ReadCutState& State() {
    static ReadCutState state;
    return state;
}

void Clear(ReadCutState& state) {
    uint64_t count = 0;
    if (state.fd >= 0) {
        while (read(state.fd, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    state.cut = false;
}

}  // namespace

void BeginRead(SerialSource* source) {
    ReadCutState& state = State();
    Clear(state);
    state.source = source;
}

bool EndRead() {
    ReadCutState& state = State();
    const bool cut = state.cut;
    Clear(state);
    state.source = nullptr;
    return cut;
}

void CutRead() {
    ReadCutState& state = State();
    // Only the first cut of a read goes on to wake the waits and call the source's Cut.
    if (state.cut.exchange(true)) return;
    if (state.fd >= 0) {
        const uint64_t one = 1;
        while (write(state.fd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    if (state.source != nullptr) state.source->Cut();
}

bool ReadIsCut() {
    return State().cut;
}

int ReadCutFd() {
    return State().fd;
}

void SleepUnlessCut(std::chrono::steady_clock::time_point until) {
    for (;;) {
        // Rounded up: 0.4 ms left becomes 1, where rounding down would give 0 and return before
        // `until`.
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ReadIsCut()) return;
        pollfd p{ReadCutFd(), POLLIN, 0};
        int r = poll(&p, p.fd >= 0 ? 1 : 0, static_cast<int>(left.count()));
        // A timeout or a signal goes round again with the time left recomputed.
        if (r > 0) return;
    }
}

}  // namespace platform
