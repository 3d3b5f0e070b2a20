// GetTickCount64 and the clock behind it.
#include <chrono>
#include <functional>
#include <utility>

#include "platform/frontend.h"
#include "platform/windows/windowing.h"

namespace {

// Gives milliseconds from an installed source, or from the steady clock while none is set. Passing
// an empty function to SetTickSource brings the steady clock back, since GetTickCount64 tests the
// source on each call.
std::function<uint64_t()>& TickSource() {
    static std::function<uint64_t()> source;
    return source;
}

}  // namespace

namespace platform {

void SetTickSource(std::function<uint64_t()> milliseconds) {
    TickSource() = std::move(milliseconds);
}

}  // namespace platform

uint64_t GetTickCount64() {
    if (TickSource()) return TickSource()();
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}
