#include "base/number_text.h"

#include <locale.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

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

double RealPrefix(const char* text) {
    return RealPrefix(text, nullptr);
}

double RealPrefix(const char* text, const char** end) {
    // Made once for the run: a log file converts thousands of fields.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char* stop = nullptr;
    const double value = cLocale == static_cast<locale_t>(0) ? std::strtod(text, &stop)
                                                             : strtod_l(text, &stop, cLocale);
    if (end != nullptr) *end = stop;
    return value;
}

float NarrowToFloat(double value) {
    if (!(std::fabs(value) > static_cast<double>(FLT_MAX))) return static_cast<float>(value);
    // Halfway between the largest float and the next power of two rounds to even: infinity.
    const double halfway = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    const float magnitude = std::fabs(value) < halfway ? FLT_MAX : INFINITY;
    return value < 0.0 ? -magnitude : magnitude;
}

int32_t FormatFixed(char* out, int32_t capacity, double value, int32_t precision) {
    if (capacity <= 0) return -1;
    // to_chars gives printf's exact digits without consulting any locale.
    auto result =
        std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed, precision);
    if (result.ec != std::errc()) return -1;
    *result.ptr = 0;
    return static_cast<int32_t>(result.ptr - out);
}

const char* NextField(const char*& cursor) {
    while (*cursor == ',') ++cursor;
    if (*cursor == 0) return nullptr;
    const char* field = cursor;
    while (*cursor != ',' && *cursor != 0) ++cursor;
    return field;
}
