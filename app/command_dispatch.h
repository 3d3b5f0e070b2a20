// Menu and accelerator commands to their handlers.
#pragma once

#include "platform/platform.h"

// Runs the handler of `identifier` and returns 1; returns 0 for an identifier without one,
// which the caller passes to the default handling without a poll.
int32_t DispatchCommand(HWND window, int identifier, WPARAM wParam, LPARAM lParam);

// Checks, in the menus, the item of each choice in force (the port, the line, the zoom, ...)
// and unchecks the others.
void MarkChoicesInForce();

// Set > Com names the device or feed behind each port: "1 /dev/ttyUSB0".
void NamePortsInMenu();
