// Entry, start-up and the main window procedure with its closing poll. The start-up and the
// procedure's message set differ per edition (app/<edition>/window_procedure.cpp).
#pragma once

#include "platform/platform.h"

int AppMain(HINSTANCE instance, int showCommand);
BOOL InitMainWindow(HINSTANCE instance, int showCommand);
void RegisterMainWindowClass(HINSTANCE instance, LPCWSTR className);
LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
