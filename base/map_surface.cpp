/*
 * Replaces the bitmap and memory context that appState holds for the map, and decodes image files.
 */
#include "base/map_surface.h"

#include "base/app_state.h"

void InstallMapSurface(HBITMAP bitmap) {
    // A bitmap cannot be deleted while a context has it selected.
    if (appState.mapSurfaceDc != nullptr) DeleteDC(appState.mapSurfaceDc);
    // Installing the current bitmap again must not delete it.
    if (appState.mapSurfaceBitmap != nullptr && appState.mapSurfaceBitmap != bitmap) {
        DeleteObject(appState.mapSurfaceBitmap);
    }
    appState.mapSurfaceBitmap = bitmap;
    appState.mapSurfaceDc = CreateCompatibleDC(nullptr);
    SelectObject(appState.mapSurfaceDc, bitmap);
    appState.mapLoaded = 1;
}

HBITMAP DecodeMapImage(LPCWSTR path) {
#if EDITION_ROVINA2
    return SHLoadDIBitmap(path);
#else
    return SHLoadImageFile(path);
#endif
}
