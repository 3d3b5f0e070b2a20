/*
 * Shows or hides the shell's bars around the program's window. Exit brings the task bar back while
 * the window still exists, because the call needs its handle.
 */
#include "app/bar_commands.h"

#include "app/app_state.h"

void ShowTaskBar(HWND window) {
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    UpdateWindow(window);
}

void HideAllBars(HWND window) {
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(appState.menuBarHandle, SW_HIDE);
    UpdateWindow(window);
}

void ExitProgram(HWND window) {
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    DestroyWindow(window);
}
