// vela5: the Pocket PC shell's full-screen switch, the menu bar and the input panel.
#include "base/bar_commands.h"

#include "app/view_commands.h"
#include "base/app_state.h"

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

// Track stamping runs full screen, with every bar and the input panel out of the way.
void StartTrack(HWND window) {
    appState.trackOn = 1;
    SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(appState.menuBarHandle, SW_HIDE);
    SipShowIM(SIPF_OFF);
    UpdateWindow(window);
}

// The task bar stays as it is.
void StopTrack(HWND window) {
    appState.trackOn = 0;
    ShowWindow(appState.menuBarHandle, SW_SHOW);
    UpdateWindow(window);
}

void ClearStampedTrack(HWND window) {
    ClearTrack(window);
}

void HideBarsForGps() {
    SHFullScreen(appState.mainWindow, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(appState.menuBarHandle, SW_HIDE);
    UpdateWindow(appState.mainWindow);
}

void ShowBarsForNotebook(HWND window) {
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
}
