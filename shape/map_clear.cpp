#include "shape/map_clear.h"

#include "app/app_state.h"
#include "app/map_surface.h"

BOOL ClearMap(HWND) {
    if (appState.generatedMap != 0) {
        // A generated map is restored from its backup image; that copy comes with the
        // generated drawing surface. Until then it keeps what was drawn on it.
        return TRUE;
    }

    // An image map is read again from its file. The file is decoded first: when it can no
    // longer be read, the current map stays on screen with what was drawn on it.
    HBITMAP image = SHLoadImageFile(appState.mapImagePath);
    if (image == nullptr) return TRUE;
    // A clear before any map was loaded fills the surface but shows no map.
    const int32_t mapLoaded = appState.mapLoaded;
    InstallMapSurface(image);
    appState.mapLoaded = mapLoaded;
    return TRUE;
}
