#include "app/view_commands.h"

#include "base/app_state.h"
#include "shape/map_clear.h"

// A changed zoom or inversion leaves the old picture in places the new one does not draw, so
// the next paint starts from a white screen.
void SetViewZoom(HWND window, float zoom) {
    appState.view.zoom = zoom;
    appState.clearScreenPending = 1;
    UpdateWindow(window);
}

void ToggleInvertView(HWND window) {
    appState.view.invertView = 1 - appState.view.invertView;
    appState.clearScreenPending = 1;
    UpdateWindow(window);
}

void ToggleNightView(HWND window) {
    appState.view.nightView = 1 - appState.view.nightView;
    InvalidateRect(window, nullptr, FALSE);  // the screen without a map too
    UpdateWindow(window);
}

void ClearTrack(HWND window) {
    appState.trackOn = 0;
    ClearMap(window);
}

void ToggleSmallCursor() {
    appState.smallCursor = 1 - appState.smallCursor;
}
