// Bounded reads and complete writes on the non-blocking descriptors behind serial sources:
// the read loop with its hang-up rule that every descriptor source shares.
#pragma once

#include <chrono>
#include <cstddef>

#include "platform/win_types.h"

namespace platform {

using Deadline = std::chrono::steady_clock::time_point;

// How long one read of a source waits at most: a silent port must not hang the program.
constexpr std::chrono::milliseconds kReadBound{1000};

// Reads what the descriptor holds, waiting until the deadline for the first byte. Returns the
// count read, 0 when the deadline came first, or -1 when the other end is gone (end of file,
// hang-up, error).
long ReadSome(int fd, BYTE* buffer, size_t size, Deadline deadline);

// One read of a source: fills `buffer` until `size` bytes are there or kReadBound has passed.
// Each block received goes through `keep`, which may drop bytes in place and returns the count
// it kept. Bytes that came before a hang-up are still delivered; the next read fails. False
// when the other end is gone and nothing came.
template <typename Keep>
bool ReadBounded(int fd, BYTE* buffer, DWORD size, DWORD* got, Keep keep) {
    const Deadline deadline = std::chrono::steady_clock::now() + kReadBound;
    DWORD count = 0;
    bool alive = true;
    while (count < size) {
        long n = ReadSome(fd, buffer + count, size - count, deadline);
        if (n < 0) alive = false;
        if (n <= 0) break;
        count += static_cast<DWORD>(keep(buffer + count, static_cast<size_t>(n)));
    }
    if (got) *got = count;
    return alive || count > 0;
}

inline bool ReadBounded(int fd, BYTE* buffer, DWORD size, DWORD* got) {
    return ReadBounded(fd, buffer, size, got, [](BYTE*, size_t n) { return n; });
}

// Writes every byte unless the descriptor fails or the deadline passes; `written` gets the
// count sent. Sockets go through send() so that a closed peer is an error, not SIGPIPE.
bool WriteAll(int fd, const BYTE* buffer, DWORD size, DWORD* written, Deadline deadline,
              bool socket);

}  // namespace platform
