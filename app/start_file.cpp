#include "app/start_file.h"

#include <cstring>

#include "base/app_state.h"
#include "base/file_names.h"
#include "map/calibration_dialog.h"
#include "map/georeference_file.h"
#include "map/map_image.h"
#include "map/tiled_map.h"
#include "shape/shape_set_loader.h"

namespace {

constexpr int32_t kMostCandidates = 8;

struct Candidates {
    WCHAR paths[kMostCandidates][kPathCapacity];
    int32_t count;
};

void AddSibling(LPCWSTR image, const char* extension, Candidates* c) {
    if (c->count < kMostCandidates && ReplaceExtension(image, extension, c->paths[c->count])) {
        ++c->count;
    }
}

// The calibrations a map image may have beside it, in the order they are tried: IMAGE.ndx,
// then the world file names GIS tools write (the extension's first and last letter and "w",
// the extension and "w", "wld") in the case of the image's extension (MAP.BMP, MAP.BPW), then
// a TIFF's own tags.
void CalibrationCandidates(LPCWSTR image, Candidates* c) {
    c->count = 0;
    char extension[8];
    LowerExtension(image, extension);
    const size_t n = std::strlen(extension);
    int32_t length = 0;
    while (image[length] != 0) ++length;
    const bool upper = n > 0 && image[length - 1] >= u'A' && image[length - 1] <= u'Z';
    AddSibling(image, "ndx", c);
    char names[3][10] = {"", "", "wld"};
    if (n >= 2) {
        names[0][0] = extension[0];
        names[0][1] = extension[n - 1];
        names[0][2] = 'w';
        std::memcpy(names[1], extension, n);
        names[1][n] = 'w';
    }
    for (char* name : names) {
        if (name[0] == 0) continue;
        for (char* k = name; upper && *k != 0; ++k) {
            if (*k >= 'a' && *k <= 'z') *k = static_cast<char>(*k - 'a' + 'A');
        }
        AddSibling(image, name, c);
    }
    if (c->count < kMostCandidates && IsTiffFile(image) && CopyPath(image, c->paths[c->count])) {
        ++c->count;
    }
}

void OpenStartImage(HWND window, LPCWSTR path) {
    if (!CopyPath(path, appState.mapImagePath)) {
        MessageBoxW(window, u"can't read file", u"Error", MB_OK);
        return;
    }
    if (!LoadMapImageFile(window)) return;
    if (TiledMapOpen()) return;  // calibrated by itself
    Candidates candidates;
    CalibrationCandidates(appState.mapImagePath, &candidates);
    for (int32_t i = 0; i < candidates.count; ++i) {
        if (!FileExists(candidates.paths[i])) continue;
        CopyPath(candidates.paths[i], appState.calibrationPath);
        LoadCalibrationOrReport(appState.calibrationPath);
        return;
    }
    // As when the .ndx dialog is cancelled: the image stays, with the calibration in force.
    MessageBoxW(window, u"can't open ndx file", u"Error", MB_OK);
}

void OpenStartShapeSet(HWND window, LPCWSTR path) {
    appState.fixValid = 0;
    if (!CopyPath(path, appState.shapePath) || !LoadShapeSet(window, appState.shapePath)) {
        MessageBoxW(window, u"can't read shape files", u"Error", MB_OK);
    }
}

}  // namespace

void OpenStartFile(LPCWSTR path) {
    HWND window = appState.mainWindow;
    char extension[8];
    LowerExtension(path, extension);
    if (std::strcmp(extension, "shp") == 0) {
        OpenStartShapeSet(window, path);
    } else {
        OpenStartImage(window, path);
    }
    UpdateWindow(window);
}
