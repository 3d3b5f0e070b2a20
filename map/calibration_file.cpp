#include "map/calibration_file.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// atoi's reading, saturated at the 32-bit limits instead of overflowing.
int32_t IntegerPrefix(const char* text) {
    while (IsSpace(*text)) ++text;
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') ++text;
    // Capped at 2^31 so that the next step, at most 10 * 2^31 + 9, cannot overflow.
    constexpr int64_t kCap = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = std::min(magnitude * 10 + (*text - '0'), kCap);
    }
    int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// atof's reading with "." as the decimal point whatever locale the front end has set.
double RealPrefix(const char* text) {
    locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    if (cLocale == static_cast<locale_t>(0)) return std::strtod(text, nullptr);
    double value = strtod_l(text, nullptr, cLocale);
    freelocale(cLocale);
    return value;
}

// The next field at `cursor`, which moves past it; nullptr when no field is left. No numeric
// prefix runs over a comma, so a field is converted in place, however long it is.
const char* NextField(const char*& cursor) {
    while (*cursor == ',') ++cursor;
    if (*cursor == 0) return nullptr;
    const char* field = cursor;
    while (*cursor != ',' && *cursor != 0) ++cursor;
    return field;
}

}  // namespace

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
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD size = GetFileSize(file, nullptr);
    char* text = size == INVALID_FILE_SIZE
                     ? nullptr
                     : static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    if (text == nullptr) {
        CloseHandle(file);
        return FALSE;
    }
    DWORD got = 0;
    if (!ReadFile(file, text, size, &got, nullptr)) got = 0;  // a failed read leaves no field
    text[got] = 0;
    CloseHandle(file);

    int32_t stored = ParseCalibrationText(text, appState.calibration);
    std::free(text);
    return stored == kCalibrationFieldCount ? TRUE : FALSE;
}
