// The main window's shell side, one file per edition (app/<edition>/shell_handlers.cpp): the
// program's bar made at WM_CREATE, and the end of the window.
#pragma once

#include "platform/platform.h"

void OnMainWindowCreate(HWND window);
void OnMainWindowDestroy(HWND window);
// vela5 only: the shell's bookkeeping of activation.
void OnMainWindowActivate(HWND window, WPARAM wParam, LPARAM lParam);
