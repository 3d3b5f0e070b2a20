// Bounded reads and complete writes on the non-blocking descriptors behind serial sources.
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

// Writes every byte unless the descriptor fails or the deadline passes; `written` gets the
// count sent. Sockets go through send() so that a closed peer is an error, not SIGPIPE.
bool WriteAll(int fd, const BYTE* buffer, DWORD size, DWORD* written, Deadline deadline,
              bool socket);

}  // namespace platform
