// vela5: the Pocket PC menu bar, activation handling and the full-screen switch.
#include "app/shell_handlers.h"

#include "base/app_state.h"
#include "resources/command_ids.h"

void OnMainWindowCreate(HWND window) {
    SHMENUBARINFO info{};
    info.cbSize = sizeof info;
    info.hwndParent = window;
    info.dwFlags = 0;
    info.nToolBarId = IDR_MENU;
    info.hInstRes = appState.instanceHandle;
    appState.menuBarHandle = SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
    // SHHandleWMActivate keeps its state in this block between calls, so it must be cleared and
    // sized before OnMainWindowActivate first passes it on.
    appState.activateInfo = SHACTIVATEINFO{};
    appState.activateInfo.cbSize = sizeof(SHACTIVATEINFO);
}

void OnMainWindowActivate(HWND window, WPARAM wParam, LPARAM lParam) {
    SHHandleWMActivate(window, wParam, lParam, &appState.activateInfo, 0);
}

void OnMainWindowDestroy(HWND window) {
    // The task bar and input-panel button are shared with other programs, so they are shown again
    // before the message loop is told to end.
    SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
    DestroyWindow(appState.menuBarHandle);
    PostQuitMessage(0);
}
