// The program's side of the coordinates module: opened on first use, then each operation of
// coordinate_systems.h, geotiff_tags.h, tiff_pyramid.h and geodesic.h is a call through its table.
#include "platform/coordinates/coordinates_module.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>

namespace platform {

// Opens the coordinates module and hands out its table of functions, through which the wrappers
// below forward their calls. The work sits in the initialiser of a function-local static, so it
// runs once, on the first call, even when several threads arrive together. A failure is kept as
// null too: later calls do not try again. The library is never closed here, so the function
// pointers in the table stay valid.
const CoordinatesModule* LoadedCoordinatesModule() {
    static const CoordinatesModule* const loaded = []() -> const CoordinatesModule* {
        // RTLD_NOW resolves the module's symbols here, so a missing dependency shows up as a
        // failed open and not in the middle of a later call. RTLD_LOCAL keeps its symbols, and
        // those of the libraries it brings, from resolving references in libraries loaded
        // afterwards.
        void* module = dlopen(kCoordinatesModuleFile, RTLD_NOW | RTLD_LOCAL);
        auto entry =
            module != nullptr
                ? reinterpret_cast<CoordinatesModuleEntry>(dlsym(module, kCoordinatesModuleEntry))
                : nullptr;
        // Null covers both a library that did not open and one without the entry symbol. dlerror()
        // describes the latest failure, so no other dl call may come between.
        if (entry == nullptr) {
            std::fprintf(stderr, "movingmap: no coordinate systems: %s\n", dlerror());
            return nullptr;
        }
        return entry();
    }();
    return loaded;
}

void QuietTiffWarnings() {
    if (const CoordinatesModule* module = LoadedCoordinatesModule()) module->quietTiffWarnings();
}

}  // namespace platform

using platform::LoadedCoordinatesModule;

HGEOSYSTEM OpenCoordinateSystem(const char* text, int32_t* kind) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    // Without the module `kind` is not written, so it means something only beside a handle that is
    // not null.
    return module != nullptr ? module->openCoordinateSystem(text, kind) : nullptr;
}

BOOL CoordinatesToDegrees(HGEOSYSTEM system, double x, double y, double* longitude,
                          double* latitude) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    return module != nullptr ? module->coordinatesToDegrees(system, x, y, longitude, latitude)
                             : FALSE;
}

BOOL BoxToDegrees(HGEOSYSTEM system, double xMin, double yMin, double xMax, double yMax,
                  double* longitudeMin, double* latitudeMin, double* longitudeMax,
                  double* latitudeMax) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    return module != nullptr ? module->boxToDegrees(system, xMin, yMin, xMax, yMax, longitudeMin,
                                                    latitudeMin, longitudeMax, latitudeMax)
                             : FALSE;
}

// Without the module no point is placed.
BOOL DegreesToCoordinates(HGEOSYSTEM system, int32_t count, const double* longitudes,
                          const double* latitudes, double* xs, double* ys) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    if (module != nullptr) {
        return module->degreesToCoordinates(system, count, longitudes, latitudes, xs, ys);
    }
    // Callers may look at the arrays instead of the result, so each point gets the same HUGE_VAL
    // mark that a failed conversion leaves.
    for (int32_t i = 0; i < count; ++i) {
        xs[i] = HUGE_VAL;
        ys[i] = HUGE_VAL;
    }
    return FALSE;
}

BOOL MissingGridName(HGEOSYSTEM system, char* name, DWORD capacity) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    return module != nullptr ? module->missingGridName(system, name, capacity) : FALSE;
}

// A system was opened through the module, so the module is there.
void CloseCoordinateSystem(HGEOSYSTEM system) {
    // The null test comes first, so closing nothing does not load the module.
    if (system != nullptr) LoadedCoordinatesModule()->closeCoordinateSystem(system);
}

BOOL ReadGeoTiffReference(HANDLE file, GeoTiffReference* reference) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    return module != nullptr ? module->readGeoTiffReference(file, reference) : FALSE;
}

HTIFFPYRAMID OpenTiffPyramid(HANDLE file, int32_t* levelCount, LPCWSTR* fault) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    // Both outputs are filled here, as the caller has only them to explain the null handle. The
    // message is a string literal, which nobody has to free.
    if (module == nullptr) {
        *levelCount = 0;
        *fault = u"can't read file";
        return nullptr;
    }
    return module->openTiffPyramid(file, levelCount, fault);
}

// A pyramid was opened through the module, so the module is there.
void CloseTiffPyramid(HTIFFPYRAMID pyramid) {
    if (pyramid != nullptr) LoadedCoordinatesModule()->closeTiffPyramid(pyramid);
}

void TiffPyramidLevel(HTIFFPYRAMID pyramid, int32_t level, TiffLevel* shape) {
    // The table is used without a test, so `pyramid` must come from a successful OpenTiffPyramid,
    // which proves that the module is loaded.
    LoadedCoordinatesModule()->tiffPyramidLevel(pyramid, level, shape);
}

BOOL ReadTiffTile(HTIFFPYRAMID pyramid, int32_t level, int32_t column, int32_t row,
                  uint32_t* pixels) {
    // Needs an open pyramid for the same reason as TiffPyramidLevel.
    return LoadedCoordinatesModule()->readTiffTile(pyramid, level, column, row, pixels);
}

// Without the module there is no distance: 0 metres, bearing 0, as for equal points.
void GeodesicInverse(double latitude1, double longitude1, double latitude2, double longitude2,
                     double* metres, double* bearing) {
    const platform::CoordinatesModule* module = LoadedCoordinatesModule();
    if (module == nullptr) {
        *metres = 0;
        *bearing = 0;
        return;
    }
    module->geodesicInverse(latitude1, longitude1, latitude2, longitude2, metres, bearing);
}
