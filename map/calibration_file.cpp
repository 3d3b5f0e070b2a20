/*
 * Turns a calibration file into appState.calibration and a kCalibration* result.
 * ReadCalibrationFile tries GeoTIFF tags, then a world file, then .ndx text, moving on only after
 * kNoGeoreference, so a refusal ends the search. The georeference loaders store the calibration
 * themselves, while the .ndx step parses straight into it.
 */
#include "map/calibration_file.h"

#include <cstdlib>

#include "base/number_text.h"
#include "base/text_file.h"
#include "map/georeference_file.h"
#include "map/world_calibration.h"

int32_t ParseCalibrationText(const char* text, MapCalibration& calibration) {
    struct Slot {
        int32_t* integer;
        double* real;
    };
    // In file order, longitude before latitude; the one non-null pointer of each slot picks the
    // conversion.
    const Slot slots[kCalibrationFieldCount] = {
        {&calibration.x1, nullptr},   {&calibration.y1, nullptr},   {nullptr, &calibration.lon1},
        {nullptr, &calibration.lat1}, {&calibration.x2, nullptr},   {&calibration.y2, nullptr},
        {nullptr, &calibration.lon2}, {nullptr, &calibration.lat2},
    };
    const char* cursor = text;
    int32_t stored = 0;
    for (const Slot& slot : slots) {
        const char* field = NextField(cursor);
        if (field == nullptr) break;
        if (slot.integer != nullptr) {
            *slot.integer = IntegerPrefix(field);
        } else {
            *slot.real = RealPrefix(field);
        }
        ++stored;
    }
    // "151,794,80.22" gives 3: x1, y1 and lon1 are replaced, the other five untouched.
    return stored;
}

namespace {

// Callers filter out kNoGeoreference first, as the default would turn it into
// kCalibrationUnreadable.
int32_t GeoreferenceResult(int32_t status) {
    switch (status) {
        case kWorldCalibrated:
            return kCalibrationLoaded;
        case kWorldTooFar:
            return kCalibrationTooFar;
        case kWorldGridMissing:
            return kCalibrationGridMissing;
        default:
            return kCalibrationUnreadable;
    }
}

}  // namespace

int32_t ReadCalibrationFile(LPCWSTR path, GeoreferenceFault* fault) {
    *fault = GeoreferenceFault{};
    // A GeoTIFF is not read whole as text: its tags are all that is needed.
    int32_t status = LoadGeoTiffGeoreference(path, fault);
    if (status != kNoGeoreference) return GeoreferenceResult(status);
    char* text = ReadTextFile(path, kMostCalibrationBytes);
    // A path that cannot be opened also gets here, since the GeoTIFF step answers kNoGeoreference
    // for it.
    if (text == nullptr) return kCalibrationUnreadable;
    status = LoadWorldFileGeoreference(path, text, fault);
    if (status != kNoGeoreference) {
        std::free(text);
        return GeoreferenceResult(status);
    }
    int32_t stored = ParseCalibrationText(text, appState.calibration);
    std::free(text);
    return stored == kCalibrationFieldCount ? kCalibrationLoaded : kCalibrationUnreadable;
}

// The fault is dropped, so callers cannot tell why a load failed.
BOOL LoadCalibration(LPCWSTR path) {
    GeoreferenceFault fault{};
    return ReadCalibrationFile(path, &fault) == kCalibrationLoaded ? TRUE : FALSE;
}
