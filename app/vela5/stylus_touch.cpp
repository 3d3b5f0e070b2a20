// vela5: a tap ends track stamping and brings up the menu bar; the input-panel button stays
// hidden.
#include "app/view_input.h"
#include "base/app_state.h"

void HandleStylusDown(HWND window, LPARAM point) {
    appState.trackOn = 0;
    ShowWindow(appState.menuBarHandle, SW_SHOW);
    appState.panStartX = StylusX(point);
    appState.panStartY = StylusY(point);
    UpdateWindow(window);
    SHFullScreen(window, SHFS_HIDESIPBUTTON);
}

void HandleStylusUp(HWND window, LPARAM point) {
    SHFullScreen(window, SHFS_HIDESIPBUTTON);
    appState.panStartX = StylusX(point);
    appState.panStartY = StylusY(point);
}
