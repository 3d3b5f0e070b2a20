#include "app/view_commands.h"

#include "base/app_state.h"
#include "map/tiled_map.h"
#include "shape/map_clear.h"

// A changed zoom or inversion leaves the old picture in places the new one does not draw, so
// the next paint starts from a white screen.
void SetViewZoom(HWND window, float zoom) {
    appState.view.zoom = zoom;
    appState.clearScreenPending = 1;
    UpdateWindow(window);
}

// Undoes x2 or x1/2 first, then goes a level of a tiled map, then zooms past its levels.
void StepZoom(HWND window, int32_t step) {
    const float zoom = appState.view.zoom;
    if (step > 0 ? zoom > 1.0f : zoom < 1.0f) {
        SetViewZoom(window, 1.0f);
    } else if (StepTiledMapLevel(step)) {
        appState.clearScreenPending = 1;
        UpdateWindow(window);
    } else if (step > 0 ? zoom > 0.5f : zoom < 2.0f) {
        SetViewZoom(window, step > 0 ? 0.5f : 2.0f);
    }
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
