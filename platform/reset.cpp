#include "platform/frontend.h"
#include "platform/platform_state.h"
#include "platform/serial/serial_source.h"
#include "platform/shell/shared_windows.h"

namespace platform {

void ResetPlatform() {
    PlatformState& s = State();
    s.handles.clear();  // closes files and ports first, while their sources still exist
    for (const auto& window : s.windows) WithdrawWindow(window.get());
    FrontEnd* keep = nullptr;
    s = PlatformState{};
    s.frontEnd = keep;
    SetSerialSourceFactory(nullptr);
}

}  // namespace platform
