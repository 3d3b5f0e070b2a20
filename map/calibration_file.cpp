#include "map/calibration_file.h"

#include <cstdlib>

#include "app/number_text.h"

int32_t ParseCalibrationText(const char* text, MapCalibration& calibration) {
    struct Slot {
        int32_t* integer;
        double* real;
    };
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
    return stored;
}

BOOL LoadCalibration(LPCWSTR path) {
    DWORD size = 0;
    BYTE* text = ReadFileWhole(path, kMostCalibrationBytes, &size);
    if (text == nullptr) return FALSE;
    int32_t stored =
        ParseCalibrationText(reinterpret_cast<const char*>(text), appState.calibration);
    std::free(text);
    return stored == kCalibrationFieldCount ? TRUE : FALSE;
}
