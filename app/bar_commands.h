// The menu's switches of the shell's bars: the task bar with the input-panel button, and the
// menu bar.
#pragma once

#include "platform/platform.h"

// "TBarON": the task bar and the input-panel button come back; the menu bar stays as it is.
void ShowTaskBar(HWND window);
// "TBarOFF": full screen with no bar at all.
void HideAllBars(HWND window);
// "Exit": the task bar comes back before the window goes.
void ExitProgram(HWND window);
