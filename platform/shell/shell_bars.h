// The shell's own windows (menu bar, command bar, task bar) and the state the front end shows
// them from. Internal to platform/.
#pragma once

#include "platform/frontend.h"
#include "platform/win_types.h"

namespace platform {

struct ShellBars {
    ShellState shell;
    HWND menuBar = nullptr;
    HWND commandBar = nullptr;
    HWND taskBar = nullptr;     // made when first looked for
    bool shareWindows = false;  // ShareWindowsAcrossProcesses
};

ShellBars& Bars();

void NotifyShellChanged();
// Whether `window` is one of the bars the shell state follows.
bool IsShellBar(HWND window);
// A window was shown or hidden: when it is a bar, the shell state follows it and the front
// end hears of it.
void ShellBarShown(HWND window, bool visible);
// Makes the task bar window, visible, unless it exists.
void EnsureTaskBar();

}  // namespace platform
