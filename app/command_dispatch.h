// Menu and accelerator commands to their handlers.
#pragma once

#include "platform/platform.h"

// Runs the handler of `identifier` and returns 1; returns 0 for an identifier without one,
// which the caller passes to the default handling without a poll.
int32_t DispatchCommand(HWND window, int identifier, WPARAM wParam, LPARAM lParam);
