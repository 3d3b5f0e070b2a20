#include "logs/autolog_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/app_state.h"
#include "base/number_text.h"
#include "logs/autolog_sampling.h"

namespace {

constexpr int32_t kRecordBudget = 45;
constexpr int32_t kHeaderBudget = 100;
constexpr int32_t kLongestUsualField = 19;
constexpr int32_t kLongestHeader = kLogSlots + 1;

// A field's text, terminated; the widest is a float's "%f", 39 digits, point, six decimals.
struct FieldText {
    char text[64];
    int32_t length;
};

// `value` in scientific notation rewritten with no point: "-1.23456789e-38" becomes
// "-123456789e-46". With nine digits, a sign and an exponent of two digits at most, that is 14
// characters. Shortest digits when `digits` is 0.
FieldText DigitsAndPower(float value, int32_t digits) {
    FieldText field{};
    char scientific[32];
    auto result = digits == 0 ? std::to_chars(scientific, scientific + sizeof scientific - 1, value,
                                              std::chars_format::scientific)
                              : std::to_chars(scientific, scientific + sizeof scientific - 1, value,
                                              std::chars_format::scientific, digits - 1);
    *result.ptr = 0;
    const char* e = std::strchr(scientific, 'e');
    if (e == nullptr) {  // "inf", "-inf", "nan", "-nan"
        std::strcpy(field.text, scientific);
        field.length = static_cast<int32_t>(std::strlen(field.text));
        return field;
    }
    int32_t exponent = std::atoi(e + 1);
    char* out = field.text;
    for (const char* p = scientific; p < e; ++p) {
        if (*p == '.') {
            exponent -= static_cast<int32_t>(e - p - 1);
        } else {
            *out++ = *p;
        }
    }
    if (exponent != 0) out += std::snprintf(out, 8, "e%d", exponent);
    *out = 0;
    field.length = static_cast<int32_t>(out - field.text);
    return field;
}

// The shortest text that reads back as `value` the way the reader reads it: through a double,
// whose rounding turns a few shortest forms (7038531e-32) into the neighbouring float. Nine
// digits lie too close to the float for that.
FieldText ExactText(float value) {
    FieldText field = DigitsAndPower(value, 0);
    const float back = NarrowToFloat(std::strtod(field.text, nullptr));  // no point: any locale
    if (std::memcmp(&back, &value, sizeof value) == 0 || std::isnan(value)) return field;
    return DigitsAndPower(value, 9);
}

// The time's whole seconds; a value no 32-bit integer holds keeps its exact form.
FieldText TimeText(float time) {
    if (!(time >= -2147483648.0f && time < 2147483648.0f)) return ExactText(time);
    FieldText field{};
    auto result =
        std::to_chars(field.text, field.text + sizeof field.text - 1, static_cast<int32_t>(time));
    *result.ptr = 0;
    field.length = static_cast<int32_t>(result.ptr - field.text);
    return field;
}

FieldText PositionText(float position) {
    FieldText field{};
    field.length = FormatFixed(field.text, sizeof field.text, static_cast<double>(position), 6);
    if (field.length < 0 || field.length > kLongestUsualField) return ExactText(position);
    return field;
}

char* AppendField(char* out, const FieldText& field) {
    std::memcpy(out, field.text, static_cast<size_t>(field.length));
    out += field.length;
    *out++ = ',';
    return out;
}

// The whole records of `header` - 1 at `cursor`: three fields and the comma after the last. A
// record that the end of the text cuts, inside a field or after one, is no whole record.
int32_t WholeRecords(const char* cursor, int32_t header) {
    int32_t whole = 0;
    for (; whole < header - 1; ++whole) {
        for (int32_t field = 0; field < 3; ++field) {
            if (NextField(cursor) == nullptr) return whole;
        }
        if (*cursor != ',') return whole;
    }
    return whole;
}

}  // namespace

void EmptyLogStore() {
    appState.logCount = 0;
    std::fill(std::begin(appState.logLatitude), std::end(appState.logLatitude), 0.0f);
    std::fill(std::begin(appState.logLongitude), std::end(appState.logLongitude), 0.0f);
    std::fill(std::begin(appState.logTime), std::end(appState.logTime), 0.0f);
}

void ShowPointsRead(HWND owner, int32_t count) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits - 1, count);
    *result.ptr = 0;
    WCHAR text[16];
    size_t i = 0;
    for (; digits[i] != 0; ++i) text[i] = static_cast<WCHAR>(digits[i]);
    text[i] = 0;
    MessageBoxW(owner, text, u"points read", MB_OK);
}

int32_t AutologTextBudget(int32_t count) {
    return std::clamp(count, 0, kLogSlots) * kRecordBudget + kHeaderBudget;
}

int32_t WriteAutologFile(char* text, int32_t capacity) {
    const int32_t count = std::clamp(appState.logCount, 0, kLogSlots);
    if (capacity < AutologTextBudget(count)) return -1;
    char* out = text;
    auto header = std::to_chars(out, out + kHeaderBudget, count + 1);
    out = header.ptr;
    *out++ = ':';
    for (int32_t j = 0; j < count; ++j) out += WriteAutologRecord(out, j);
    *out = 0;
    return static_cast<int32_t>(out - text);
}

int32_t WriteAutologRecord(char* out, int32_t slot) {
    FieldText time = TimeText(appState.logTime[slot]);
    FieldText longitude = PositionText(appState.logLongitude[slot]);
    FieldText latitude = PositionText(appState.logLatitude[slot]);
    // Three exact forms with their commas take at most 3 x 15 bytes: the budget holds.
    if (time.length + longitude.length + latitude.length + 3 > kRecordBudget) {
        time = ExactText(appState.logTime[slot]);
        longitude = ExactText(appState.logLongitude[slot]);
        latitude = ExactText(appState.logLatitude[slot]);
    }
    char* end = AppendField(out, time);
    end = AppendField(end, longitude);
    end = AppendField(end, latitude);
    return static_cast<int32_t>(end - out);
}

BOOL ReadAutologFile(HWND owner, const char* text) {
    const char* cursor = text;
    while (*cursor == ':') ++cursor;
    if (*cursor == 0) {
        EmptyLogStore();
        return FALSE;
    }
    const int32_t header = IntegerPrefix(cursor);
    // A count the slots cannot hold marks a file of another kind: the route stays.
    if (header < 1 || header > kLongestHeader) return FALSE;
    while (*cursor != ':' && *cursor != 0) ++cursor;
    if (*cursor == ':') ++cursor;
    // A file cut short (a power cut need not keep a header and its records in order) gives its
    // whole records; one with none of those it counts has nothing to give, and the route stays.
    const int32_t whole = WholeRecords(cursor, header);
    if (whole == 0 && header > 1) return FALSE;

    EmptyLogStore();
    float* const columns[3] = {appState.logTime, appState.logLongitude, appState.logLatitude};
    for (int32_t i = 0; i < whole; ++i) {
        for (float* column : columns) column[i] = NarrowToFloat(RealPrefix(NextField(cursor)));
    }
    appState.logCount = whole;
    ShowPointsRead(owner, whole);
    return TRUE;
}
