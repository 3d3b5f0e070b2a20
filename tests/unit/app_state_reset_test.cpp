// ResetAppState: whatever the run wrote, the state comes back to its start values, byte for
// byte, though the reset leaves alone the parts of the state that are zero already.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "app/program_entry.h"
#include "base/app_state.h"

namespace {

std::vector<unsigned char> StateBytes() {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&appState);
    return {bytes, bytes + sizeof appState};
}

TEST(ResetAppState, BringsBackTheStartStateFromAnyState) {
    ResetAppState();
    const std::vector<unsigned char> start = StateBytes();
    auto* bytes = reinterpret_cast<unsigned char*>(&appState);

    std::memset(bytes, 0xA5, sizeof appState);
    ResetAppState();
    EXPECT_EQ(StateBytes(), start) << "every byte written";

    // One byte alone in a page that is otherwise zero, at the edges of pages and of the state.
    const size_t last = sizeof appState - 1;
    const size_t offsets[] = {0, 4095, 4096, 8191, sizeof appState / 2, last - 4096, last};
    for (size_t offset : offsets) {
        bytes[offset] = static_cast<unsigned char>(start[offset] ^ 0x5A);
        ResetAppState();
        EXPECT_EQ(StateBytes(), start) << "byte " << offset << " of " << sizeof appState;
    }
    // A notebook written and the log stores filled, as a run leaves them.
    appState.manualLogText[0] = u'x';
    appState.manualLogText[39999] = u'y';
    appState.logLatitude[4999] = 13.0f;
    ResetAppState();
    EXPECT_EQ(StateBytes(), start);
}

}  // namespace
