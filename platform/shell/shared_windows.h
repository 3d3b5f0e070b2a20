// Top-level windows shared with the user's other processes (ShareWindowsAcrossProcesses): what
// the window manager does for them. Internal to platform/.
#pragma once

#include "platform/win_types.h"

namespace platform {

// A new top-level window: reachable from other processes while sharing is on.
void PublishWindow(HWND window);
// A window going (or the platform being reset): no longer reachable.
void WithdrawWindow(HWND window);
// A window of another process with this class and title, or null.
HWND FindWindowElsewhere(LPCWSTR className, LPCWSTR title);
// Brings a window to the front: ours through the front end, another process's by asking it.
bool BringForward(HWND window);

}  // namespace platform
