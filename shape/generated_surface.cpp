#include "shape/generated_surface.h"

#include "base/app_state.h"

namespace {

constexpr LPCWSTR kCaption = u"Shapefile";

// A bitmap selected into a new memory context; null, with the bitmap deleted, when the
// context cannot take it.
HDC SelectIntoNewContext(HBITMAP bitmap) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc != nullptr && SelectObject(dc, bitmap) != nullptr) return dc;
    if (dc != nullptr) DeleteDC(dc);
    DeleteObject(bitmap);
    return nullptr;
}

void ReleaseSurface(HDC* dc, HBITMAP* bitmap) {
    // The context goes first, because DeleteObject fails on a bitmap still selected into one.
    if (*dc != nullptr) DeleteDC(*dc);
    if (*bitmap != nullptr) DeleteObject(*bitmap);
    *dc = nullptr;
    *bitmap = nullptr;
}

}  // namespace

BOOL GeneratedSurfaceSize(int32_t* width, int32_t* height) {
    // A surfaceScale of 2 and a surfaceAspect of 0.5 give 2048 by 1024. The range tests below are
    // negated as a whole so that a NaN is refused too.
    const float scaled = appState.surfaceScale * 1024.0f;
    const double rows = static_cast<double>(scaled) * appState.surfaceAspect;
    // Truncating a value beyond 32 bits is undefined; no bitmap could hold it anyway.
    if (!(scaled >= 0.0f && scaled < 2147483648.0f) || !(rows >= 0.0 && rows < 2147483648.0)) {
        return FALSE;
    }
    *width = static_cast<int32_t>(scaled);
    *height = static_cast<int32_t>(rows);
    return TRUE;
}

BOOL CreateMapSurface(HWND owner, const ShapeIndex& index) {
    // The text names 2048 whatever the size chosen.
#if EDITION_ROVINA2
    MessageBoxW(owner, u"No image file loaded. Creating new empty 2048x2048 image", kCaption,
                MB_OK);
#else
    MessageBoxW(owner, u"No image file loaded. Creating new empty 2048 wide image", kCaption,
                MB_OK);
#endif
    appState.surfaceAspect = (index.yMax - index.yMin) / (index.xMax - index.xMin);
    int32_t width = 0;
    int32_t height = 0;
    HBITMAP surface = GeneratedSurfaceSize(&width, &height)
                          ? CreateBitmap(width, height, 1, 8, nullptr)
                          : nullptr;
    HDC surfaceDc = surface != nullptr ? SelectIntoNewContext(surface) : nullptr;
    if (surfaceDc == nullptr) {
        MessageBoxW(owner, u"Can't create bmp file. Reduce image size! ", kCaption, MB_OK);
        return FALSE;
    }
    // A surface left by a clear before any map was loaded is replaced.
    ReleaseSurface(&appState.mapSurfaceDc, &appState.mapSurfaceBitmap);
    appState.mapSurfaceDc = surfaceDc;
    appState.mapSurfaceBitmap = surface;

    ReleaseSurface(&appState.backupSurfaceDc, &appState.backupSurfaceBitmap);
    HBITMAP backup = CreateBitmap(width, height, 1, 8, nullptr);
    HDC backupDc = backup != nullptr ? SelectIntoNewContext(backup) : nullptr;
    if (backupDc == nullptr) {
        MessageBoxW(owner,
                    u"Can't create backup image. Can't clear the image. Reduce image size to "
                    u"1024!",
                    kCaption, MB_OK);
    } else {
        appState.backupSurfaceDc = backupDc;
        appState.backupSurfaceBitmap = backup;
    }

    appState.calibration = {index.yMin, index.xMin, index.yMax, index.xMax, 0, height, width, 0};
    appState.mapLoaded = 1;
    appState.generatedMap = 1;
    appState.shownMapPath[0] = 0;  // the layers make this map, with their own calibration
    appState.shownCalibrationPath[0] = 0;
    appState.shownLayerCount = 0;
    UpdateWindow(owner);
    return TRUE;
}

void SaveBackupImage() {
    int32_t width = 0;
    int32_t height = 0;
    if (appState.backupSurfaceDc == nullptr || !GeneratedSurfaceSize(&width, &height)) return;
    BitBlt(appState.backupSurfaceDc, 0, 0, width, height, appState.mapSurfaceDc, 0, 0, SRCCOPY);
}
