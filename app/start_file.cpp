#include "app/start_file.h"

#include <cstring>

#include "app/app_state.h"
#include "app/file_names.h"
#include "map/calibration_dialog.h"
#include "map/georeference_file.h"
#include "map/map_image.h"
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
// the extension and "w", "wld"), in the image extension's case; then a TIFF's own tags.
void CalibrationCandidates(LPCWSTR image, Candidates* c) {
    c->count = 0;
    char extension[8];
    LowerExtension(image, extension);
    int32_t length = 0;
    while (image[length] != 0) ++length;
    const size_t n = std::strlen(extension);
    const bool upper = n > 0 && image[length - 1] >= u'A' && image[length - 1] <= u'Z';
    auto cased = [upper](char* text) {
        for (char* k = text; *k != 0; ++k) {
            if (upper && *k >= 'a' && *k <= 'z') *k = static_cast<char>(*k - 'a' + 'A');
        }
        return text;
    };
    char name[16];
    std::strcpy(name, "ndx");
    AddSibling(image, cased(name), c);
    if (n >= 2) {
        const char shortName[4] = {extension[0], extension[n - 1], 'w', 0};
        std::strcpy(name, shortName);
        AddSibling(image, cased(name), c);
        std::strcpy(name, extension);
        std::strcat(name, "w");
        AddSibling(image, cased(name), c);
    }
    std::strcpy(name, "wld");
    AddSibling(image, cased(name), c);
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
