#include "shape/map_clear.h"

#include "base/app_state.h"
#include "base/map_surface.h"
#include "shape/generated_surface.h"

BOOL ClearMap(HWND) {
    if (appState.generatedMap != 0) {
        // The backup holds every layer of the loads that went through all their records;
        // without one the surface keeps what was drawn on it.
        int32_t width = 0;
        int32_t height = 0;
        if (appState.backupSurfaceDc != nullptr && GeneratedSurfaceSize(&width, &height)) {
            BitBlt(appState.mapSurfaceDc, 0, 0, width, height, appState.backupSurfaceDc, 0, 0,
                   SRCCOPY);
        }
        return TRUE;
    }

    // A tiled map is drawn again from its tiles; nothing is ever written into them.
    if (ClearTiledMap()) {
        appState.shownLayerCount = 0;  // nor are its layers drawn on as the window moves
        return TRUE;
    }
    // An image map is read again from its file. The file is decoded first: when it can no
    // longer be read, the current map stays on screen with what was drawn on it.
    HBITMAP image = DecodeMapImage(appState.mapImagePath);
    if (image == nullptr) return TRUE;
    // A clear before any map was loaded fills the surface but shows no map.
    const int32_t mapLoaded = appState.mapLoaded;
    InstallMapSurface(image);
    appState.mapLoaded = mapLoaded;
    appState.shownLayerCount = 0;  // read again from its file, the map has no layers
    return TRUE;
}
