// Bounded reads and complete writes on the non-blocking descriptors behind serial sources:
// the read loop with its hang-up rule and its pacing that every descriptor source shares.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>

#include "platform/serial/read_cut.h"
#include "platform/win_types.h"

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;

// How long one read of a source waits at most: a silent port must not hang the program.
constexpr std::chrono::milliseconds kReadBound{1000};

// After this many reads in a row that brought nothing, a source's reads wait only
// kSilentBound, until bytes come again: a port left silent (a receiver unplugged at the
// adapter, gpsd without a device) then costs each poll a tenth of a second, not a second,
// while three seconds of silence leave a slow receiver or gpsd's probing their full wait.
constexpr int kSilentReads = 3;
constexpr std::chrono::milliseconds kSilentBound{100};

// Receivers send their sentences in one burst a second. Within a burst bytes come closer
// together than this (one sentence's time at 4800 baud, as gpsd passes them on, is 150 ms);
// between bursts the line pauses for longer (about half a second at 9600 baud).
constexpr std::chrono::milliseconds kBurstPause{200};

// What a source's reads learn of its line, from read to read.
struct LineRhythm {
    int emptyReads = 0;    // reads in a row that brought nothing
    bool pauses = false;   // bytes came in bursts with pauses between them
    bool inBurst = false;  // the last read filled its block while its bytes kept coming
};

// The bound of the next read: kReadBound, or kSilentBound on a line that has been silent.
std::chrono::milliseconds NextReadBound(const LineRhythm& rhythm);

// After a purge: when the last read ended inside a burst, reads and drops (after passing them
// through `drop`) the bytes that keep arriving back to back, until the line pauses for
// kBurstPause, for at most kReadBound, or until the purge is cut. A block read after a purge
// that took the rest of a burst as its start would never hold the burst's GGA sentence; this
// one starts with the next burst. A line that never paused within the bound is taken as one
// without pauses.
template <typename Drop>
void DropRestOfBurst(int fd, LineRhythm& rhythm, Drop drop);

// Reads what the descriptor holds, waiting until the deadline for the first byte. Returns the
// count read, 0 when the deadline came first or the read was cut (read_cut.h), or -1 when the
// other end is gone (end of file, hang-up, error).
long ReadSome(int fd, BYTE* buffer, size_t size, Deadline deadline);

// One read of a source: fills `buffer` until `size` bytes are there or the read's bound
// (NextReadBound) has passed, and notes in `rhythm` what it saw of the line. Each block
// received goes through `keep`, which may drop bytes in place and returns the count it kept.
// Bytes that came before a hang-up are still delivered; the next read fails. False when the
// other end is gone and nothing came. A cut read ends at once and tells `rhythm` only that the
// line was in a burst if bytes were coming, so that the next purge drops its rest.
template <typename Keep>
bool ReadBounded(int fd, BYTE* buffer, DWORD size, DWORD* got, LineRhythm& rhythm, Keep keep) {
    auto last = std::chrono::steady_clock::now();  // the start, then each arrival
    const Deadline deadline = last + NextReadBound(rhythm);
    DWORD count = 0;
    bool alive = true;
    bool pauses = false;
    while (count < size && !ReadIsCut()) {
        long n = ReadSome(fd, buffer + count, size - count, deadline);
        if (n < 0) alive = false;
        if (n <= 0) break;
        const auto now = std::chrono::steady_clock::now();
        if (now - last >= kBurstPause) pauses = true;
        last = now;
        count += static_cast<DWORD>(keep(buffer + count, static_cast<size_t>(n)));
    }
    if (got) *got = count;
    if (ReadIsCut()) {
        // Neither silence nor a whole block: the line's pace is what it was.
        if (count > 0) rhythm.inBurst = true;
        return true;
    }
    if (pauses) rhythm.pauses = true;
    rhythm.emptyReads = count == 0 ? rhythm.emptyReads + 1 : 0;
    rhythm.inBurst = count == size;
    return alive || count > 0;
}

inline bool ReadBounded(int fd, BYTE* buffer, DWORD size, DWORD* got, LineRhythm& rhythm) {
    return ReadBounded(fd, buffer, size, got, rhythm, [](BYTE*, size_t n) { return n; });
}

template <typename Drop>
void DropRestOfBurst(int fd, LineRhythm& rhythm, Drop drop) {
    if (!rhythm.pauses || !rhythm.inBurst) return;
    const Deadline limit = std::chrono::steady_clock::now() + kReadBound;
    BYTE scratch[512];
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= limit) {
            rhythm.pauses = false;
            rhythm.inBurst = false;
            return;
        }
        long n =
            ReadSome(fd, scratch, sizeof scratch, std::min<Deadline>(now + kBurstPause, limit));
        if (n > 0) drop(scratch, static_cast<size_t>(n));
        // A cut purge leaves the rest of the burst to the next one.
        if (ReadIsCut()) return;
        if (n <= 0) {
            rhythm.inBurst = false;
            return;  // the pause, or the line is gone and the read will say so
        }
    }
}

// Writes every byte unless the descriptor fails or the deadline passes; `written` gets the
// count sent. Sockets go through send() so that a closed peer is an error, not SIGPIPE.
bool WriteAll(int fd, const BYTE* buffer, DWORD size, DWORD* written, Deadline deadline,
              bool socket);

}  // namespace platform
