#include "map/georeference_file.h"

#include <cstdlib>

#include "base/app_state.h"
#include "base/file_names.h"
#include "base/text_file.h"
#include "map/world_calibration.h"

namespace {

// The map image's size: its bitmap's, or the size the view last knew.
void MapImageSize(int32_t* width, int32_t* height) {
    BITMAP record;
    if (appState.mapSurfaceBitmap != nullptr &&
        GetObjectW(appState.mapSurfaceBitmap, sizeof record, &record) != 0) {
        *width = record.bmWidth;
        *height = record.bmHeight;
        return;
    }
    *width = appState.imageWidth;
    *height = appState.imageHeight;
}

// Calibrates from `world` in the system `systemText` names; an empty text means degrees.
int32_t CalibrateIn(const WorldFile& world, const char* systemText, GeoreferenceFault* fault) {
    int32_t width = 0, height = 0;
    MapImageSize(&width, &height);
    HGEOSYSTEM system = nullptr;
    if (systemText != nullptr && systemText[0] != 0) {
        int32_t kind = 0;
        system = OpenCoordinateSystem(systemText, &kind);
        if (system == nullptr) return kWorldRefused;
        if (kind == GEOSYSTEM_DEGREES) {
            CloseCoordinateSystem(system);
            system = nullptr;
        }
    }
    // The centre tried once: a system that needs a grid that is not installed places no point,
    // and the refusal names the grid.
    double longitude = 0, latitude = 0;
    if (system != nullptr &&
        !CoordinatesToDegrees(system, world.c + world.a * (width - 1) / 2.0,
                              world.f + world.e * (height - 1) / 2.0, &longitude, &latitude) &&
        MissingGridName(system, fault->missingGrid, sizeof fault->missingGrid)) {
        CloseCoordinateSystem(system);
        return kWorldGridMissing;
    }
    MapCalibration calibration{};
    const int32_t status =
        CalibrateFromWorld(world, system, width, height, &calibration, &fault->offPixels);
    CloseCoordinateSystem(system);
    if (status == kWorldCalibrated) appState.calibration = calibration;
    return status;
}

// TRUE when the file open on `file` starts as a TIFF file does.
BOOL StartsAsTiff(HANDLE file) {
    BYTE start[4] = {};
    DWORD got = 0;
    if (!ReadFile(file, start, 4, &got, nullptr) || got != 4) return FALSE;
    return (start[0] == 'I' && start[1] == 'I' && start[2] == 42 && start[3] == 0) ||
           (start[0] == 'M' && start[1] == 'M' && start[2] == 0 && start[3] == 42);
}

HANDLE OpenForReading(LPCWSTR path) {
    return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

BOOL IsTiffFile(LPCWSTR path) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    const BOOL tiff = StartsAsTiff(file);
    CloseHandle(file);
    return tiff;
}

int32_t LoadGeoTiffGeoreference(LPCWSTR path, GeoreferenceFault* fault) {
    HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return kNoGeoreference;
    GeoTiffReference reference{};
    const BOOL tiff = StartsAsTiff(file);
    const BOOL found = tiff && ReadGeoTiffReference(file, &reference);
    CloseHandle(file);
    if (!tiff) return kNoGeoreference;
    if (!found) return kWorldRefused;
    const WorldFile world = {reference.a, reference.d, reference.b,
                             reference.e, reference.c, reference.f};
    return CalibrateIn(world, reference.system, fault);
}

int32_t LoadWorldFileGeoreference(LPCWSTR path, const char* text, GeoreferenceFault* fault) {
    WorldFile world{};
    // A file named as a world file is read as one or refused whole: read as .ndx text, which it
    // is not, it would overwrite the calibration's first field.
    if (!ParseWorldFileText(text, &world)) {
        return IsWorldFileName(path) ? kWorldRefused : kNoGeoreference;
    }
    // Its system is named by the .prj of the same name; without one it is in degrees.
    WCHAR prjPath[kPathCapacity];
    BOOL unreadable = FALSE;
    char* prjText =
        ReplaceExtension(path, "prj", prjPath) ? ReadPrjFile(prjPath, &unreadable) : nullptr;
    if (unreadable || (prjText != nullptr && prjText[0] == 0)) {
        std::free(prjText);
        return kWorldRefused;
    }
    const int32_t status = CalibrateIn(world, prjText, fault);
    std::free(prjText);
    return status;
}
