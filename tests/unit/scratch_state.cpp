// The unit tests keep the logs' journals in a scratch state folder of the build, never in the
// user's own, and read no ports file of the user's, however they are started.
#include <cstdlib>

namespace {

const bool kScratchState = setenv("XDG_STATE_HOME", TEST_BINARY_DIR "/test-state/unit", 1) == 0;
const bool kScratchConfig = setenv("XDG_CONFIG_HOME", TEST_BINARY_DIR "/test-config/unit", 1) == 0;

}  // namespace
