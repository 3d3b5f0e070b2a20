// The main window's shell side: menu bar creation, activation, and the end of the window.
#pragma once

#include "platform/platform.h"

void OnMainWindowCreate(HWND window);
void OnMainWindowActivate(HWND window, WPARAM wParam, LPARAM lParam);
void OnMainWindowDestroy(HWND window);
