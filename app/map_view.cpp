#include "app/map_view.h"

#include "app/app_state.h"

// Without a map the paint validates the window, so paints come only when something
// invalidates it; with a map it never validates, which keeps the paint-and-poll cycle going.
void PaintMapView(HWND window) {
    if (appState.mapLoaded == 0) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return;
    }
    HDC screen = GetDC(window);
    ReleaseDC(window, screen);
}
