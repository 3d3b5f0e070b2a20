#include "map/map_image.h"

#include <string>

#include "base/app_state.h"
#include "base/file_names.h"
#include "base/map_surface.h"
#include "map/calibration_dialog.h"
#include "map/tiled_map.h"

namespace {

// Label and pattern in turn; the literal's own NUL ends the list.
#if EDITION_ROVINA2
constexpr WCHAR kImageFilters[] = u"(*.bmp)\0*.bmp\0All files\0*\0";
#else
// After the device's own four, the other images, then the tile pyramids: an MBTiles file, a
// GeoPackage, or a tile folder by the file that describes it.
constexpr WCHAR kImageFilters[] =
    u"(*.BMP)\0*.BMP\0(*.bmp)\0*.bmp\0(*.jpg)\0*.jpg\0(*.gif)\0*.gif\0"
    u"(*.png *.PNG)\0*.png;*.PNG\0(*.tif *.tiff *.TIF *.TIFF)\0*.tif;*.tiff;*.TIF;*.TIFF\0"
    u"(*.mbtiles)\0*.mbtiles\0(*.gpkg)\0*.gpkg\0(tile folder)\0tilemapresource.xml;metadata.json\0"
    u"All files\0*\0";
#endif

// The map shown, for the kept settings: kept whole, as a later start may have another working
// directory. Its layers go with the map they were drawn on.
void KeepShownMapPath() {
    if (!GetFullPathNameW(appState.mapImagePath, kPathCapacity, appState.shownMapPath, nullptr)) {
        appState.shownMapPath[0] = 0;
    }
    appState.shownLayerCount = 0;
}

#if !EDITION_ROVINA2
// An image too large to hold whole, and how to make a tiled map of it, which is read by parts.
std::u16string TooLargeText(int32_t width, int32_t height) {
    const std::string text =
        "the image is " + std::to_string(width) + " x " + std::to_string(height) +
        " pixels, more than the " + std::to_string(ImageBudgetMegapixels()) +
        " megapixels a map image may have; make a tiled map of it with gdal_translate -of "
        "COG IMAGE MAP.tif or gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that";
    return std::u16string(text.begin(), text.end());
}
#endif

BOOL Fail(HWND window, LPCWSTR text) {
    MessageBoxW(window, text, u"Error", MB_OK);
    return FALSE;
}

// The backup image belongs to the map being replaced.
void ReleaseBackupImage() {
    if (appState.backupSurfaceDc != nullptr) DeleteDC(appState.backupSurfaceDc);
    if (appState.backupSurfaceBitmap != nullptr) DeleteObject(appState.backupSurfaceBitmap);
    appState.backupSurfaceDc = nullptr;
    appState.backupSurfaceBitmap = nullptr;
}

}  // namespace

BOOL FileExists(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    CloseHandle(file);
    return TRUE;
}

BOOL OpenMapImage(HWND window) {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = window;
    request.lpstrFilter = kImageFilters;
    request.lpstrFile = appState.mapImagePath;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&request)) return Fail(window, u"can't open file");
    if (!LoadMapImageFile(window)) return FALSE;

    // A tiled map calibrates itself. An image stays loaded whatever the calibration dialog
    // does.
    if (!TiledMapOpen()) OpenCalibrationDialog();
    return TRUE;
}

BOOL LoadMapImageFile(HWND window) {
#if !EDITION_ROVINA2
    const int32_t tiles = OpenTiledMap(window, appState.mapImagePath);
    if (tiles == kTilesRefused) return FALSE;
    if (tiles == kTilesOpened) {
        appState.generatedMap = 0;
        ReleaseBackupImage();
        KeepShownMapPath();
        appState.shownCalibrationPath[0] = 0;  // a tiled map calibrates itself
        return TRUE;
    }
#endif
    if (!FileExists(appState.mapImagePath)) return Fail(window, u"can't read file");

    // Decoded before anything is released: a file that is no image leaves the current map,
    // its backup and the image size the view knows as they were.
    HBITMAP image = DecodeMapImage(appState.mapImagePath);
#if !EDITION_ROVINA2
    int32_t width = 0, height = 0;
    if (image == nullptr && ImageFileAboveBudget(appState.mapImagePath, &width, &height)) {
        return Fail(window, TooLargeText(width, height).c_str());
    }
#endif
    if (image == nullptr) return Fail(window, u"can't read file");
    appState.generatedMap = 0;
    ReleaseBackupImage();
    CloseTiledMap();
    InstallMapSurface(image);  // sets mapLoaded
    KeepShownMapPath();
    return TRUE;
}
