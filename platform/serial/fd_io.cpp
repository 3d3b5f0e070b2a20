/*
 * Moves bytes over non-blocking descriptors under a deadline: a transfer is tried first, and poll
 * is entered only when the descriptor would block. Reads and writes share one wait helper, which
 * reduces poll's outcome to ready, out of time or failed. The rule that shortens the wait on a
 * silent line sits here too.
 */
#include "platform/serial/fd_io.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Waits for `events` until the deadline: 1 ready, 0 deadline passed or the read cut, -1 failed
// or hung up.
int WaitFor(int fd, short events, Deadline deadline) {
    const bool reading = events == POLLIN;  // a write is never cut
    for (;;) {
        // Rounded up, so 0.4 ms left polls for 1 ms instead of spinning with a zero timeout.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0 || (reading && ReadIsCut())) return 0;
        pollfd p[2] = {{fd, events, 0}, {ReadCutFd(), POLLIN, 0}};
        int r = poll(p, reading && p[1].fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) continue;  // rounding: let the deadline test decide
        // Tested before the hang-up, so bytes sent just before the other end closed are still
        // read. When only the cut descriptor woke poll, neither test holds and the next pass
        // returns 0.
        if (p[0].revents & events) return 1;
        if (p[0].revents != 0) return -1;  // POLLHUP, POLLERR or POLLNVAL without the event
    }
}

}  // namespace

std::chrono::milliseconds NextReadBound(const LineRhythm& rhythm) {
    return rhythm.emptyReads >= kSilentReads ? kSilentBound : kReadBound;
}

long ReadSome(int fd, BYTE* buffer, size_t size, Deadline deadline) {
    if (size == 0) return 0;
    for (;;) {
        ssize_t n = read(fd, buffer, size);
        if (n > 0) return n;
        if (n == 0) return -1;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
        int ready = WaitFor(fd, POLLIN, deadline);
        if (ready <= 0) return ready;
    }
}

bool WriteAll(int fd, const BYTE* buffer, DWORD size, DWORD* written, Deadline deadline,
              bool socket) {
    DWORD sent = 0;
    bool ok = true;
    while (sent < size) {
        ssize_t n = socket ? send(fd, buffer + sent, size - sent, MSG_NOSIGNAL)
                           : write(fd, buffer + sent, size - sent);
        if (n > 0) {
            sent += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            WaitFor(fd, POLLOUT, deadline) == 1)
            continue;
        // A failed or timed-out wait ends here too, and `written` then tells how much went out,
        // say 40 of 100 bytes.
        ok = false;
        break;
    }
    if (written) *written = sent;
    return ok;
}

}  // namespace platform
