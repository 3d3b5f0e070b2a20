/*
 * Turns the logs' hhmmss floats into dated GPX times and GPX times back into such floats. For
 * writing, ReadGpxClock gives the anchor, AssignDays spreads dates backwards from it over the
 * whole list, and AppendGpxTime writes each time with its day. Reading needs no clock, because the
 * date is dropped.
 */
#include "logs/gpx_times.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/calendar.h"
#include "logs/gpx_format.h"

namespace {

// `width` is a minimum: 7 with width 2 becomes "07", while a longer value is written whole. No
// terminator is added.
char* AppendDigits(char* out, int64_t value, int32_t width) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    for (int32_t n = static_cast<int32_t>(result.ptr - digits); n < width; ++n) *out++ = '0';
    std::memcpy(out, digits, static_cast<size_t>(result.ptr - digits));
    return out + (result.ptr - digits);
}

// Takes exactly `count` digits and leaves `p` behind them. On failure `p` may have moved part of
// the way, so callers give up rather than try another form.
bool ReadDigits(const char*& p, const char* end, int32_t count, int32_t& value) {
    value = 0;
    for (int32_t i = 0; i < count; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}
}  // namespace

GpxClock ReadGpxClock() {
    SYSTEMTIME now{};
    // Date and time of day come from one reading in UTC, so midnight cannot fall between them.
    GetSystemTime(&now);
    GpxClock clock{};
    clock.today = DaysFromCivil(now.wYear, now.wMonth, now.wDay);
    clock.timeOfDay = static_cast<float>(now.wHour * 10000 + now.wMinute * 100 + now.wSecond);
    return clock;
}

bool IsTimeOfDay(float time) {
    // Written as a negated test so that NaN is refused too, before the cast to an integer.
    if (!(time >= 0.0f && time < 240000.0f)) return false;
    const int32_t whole = static_cast<int32_t>(time);
    // 126000 gives 1260 % 100 = 60 minutes and is refused, though it lies below 240000.
    return whole / 100 % 100 < 60 && whole % 100 < 60;
}

void AssignDays(const float* times, int32_t count, GpxClock clock, int64_t* days) {
    int64_t day = clock.today;
    float later = clock.timeOfDay;  // the time of day of the next point, or of the clock
    bool laterKnown = true;
    // Runs from the last time to the first because only the end is tied to the clock. With the
    // clock at 100000, the times 235950 and 10 (ten seconds past midnight) get yesterday and
    // today: 10 is not later than 100000, but 235950 is later than 10.
    for (int32_t i = count - 1; i >= 0; --i) {
        if (IsTimeOfDay(times[i])) {
            if (laterKnown && times[i] > later) --day;
            later = times[i];
            laterKnown = true;
        }
        days[i] = day;
    }
}

char* AppendGpxTime(char* out, float time, int64_t day) {
    // The shortest fixed text of the float, "123519.3", is cut into hours, minutes, seconds.
    char digits[kLongestGpxTime];
    auto result = std::to_chars(digits, digits + sizeof digits - 1, time, std::chars_format::fixed);
    *result.ptr = 0;
    // The fraction is copied from the text, not computed from the float, which would bring in
    // stray digits.
    const char* point = std::strchr(digits, '.');
    const int32_t whole = static_cast<int32_t>(time);
    int64_t year = 0;
    int32_t month = 0;
    int32_t date = 0;
    CivilFromDays(day, year, month, date);
    out = AppendText(out, "<time>");
    out = AppendDigits(out, year, 4);
    *out++ = '-';
    out = AppendDigits(out, month, 2);
    *out++ = '-';
    out = AppendDigits(out, date, 2);
    *out++ = 'T';
    out = AppendDigits(out, whole / 10000, 2);
    *out++ = ':';
    out = AppendDigits(out, whole / 100 % 100, 2);
    *out++ = ':';
    out = AppendDigits(out, whole % 100, 2);
    if (point != nullptr) out = AppendText(out, point);
    return AppendText(out, "Z</time>");
}

// 2026-12-24T12:35:19.5Z, 2026-12-24T14:35:19+02:00, or with no zone (taken as UTC).
bool ParseGpxTime(const char* text, int32_t length, float& time) {
    const char* end = text + length;
    while (end > text &&
           (end[-1] == ' ' || end[-1] == '\n' || end[-1] == '\r' || end[-1] == '\t')) {
        --end;
    }
    // What stands before the 'T' is not examined, since the date is not kept.
    const char* p = static_cast<const char*>(std::memchr(text, 'T', static_cast<size_t>(length)));
    if (p == nullptr) return false;
    ++p;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    if (!ReadDigits(p, end, 2, hours) || p >= end || *p++ != ':' ||
        !ReadDigits(p, end, 2, minutes) || p >= end || *p++ != ':' ||
        !ReadDigits(p, end, 2, seconds)) {
        return false;
    }
    const char* fraction = p;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') ++p;
        // At most 24 characters, point included, so that six digits and the fraction fit into
        // `number`.
        if (p - fraction > 24) return false;
    }
    const int32_t fractionLength = static_cast<int32_t>(p - fraction);
    int32_t offset = 0;  // minutes east of UTC
    if (p < end && (*p == '+' || *p == '-')) {
        const int32_t sign = *p++ == '-' ? -1 : 1;
        int32_t zoneHours = 0;
        int32_t zoneMinutes = 0;
        if (!ReadDigits(p, end, 2, zoneHours) || p >= end || *p++ != ':' ||
            !ReadDigits(p, end, 2, zoneMinutes) || zoneHours > 14 || zoneMinutes > 59) {
            return false;
        }
        // 14:35 at +02:00 is 875 - 120 = 755 minutes, which is 12:35 UTC.
        offset = sign * (zoneHours * 60 + zoneMinutes);
    } else if (p < end && *p == 'Z') {
        ++p;
    }
    if (p != end || hours > 24 || minutes > 59 || seconds > 60) return false;
    // The second remainder lifts negative results: 00:30 at +02:00 is -90, then 1350, which is
    // 22:30 the day before. Hour 24 wraps to 0.
    const int32_t utc = ((hours * 60 + minutes - offset) % 1440 + 1440) % 1440;
    // hhmmss and the fraction as one decimal text, read as the float nearest to it.
    char number[48];
    // A leap second, 60, is held at 59, as IsTimeOfDay admits no 60.
    char* out = AppendDigits(number, utc / 60 * 10000 + utc % 60 * 100 + std::min(seconds, 59), 1);
    std::memcpy(out, fraction, static_cast<size_t>(fractionLength));
    out += fractionLength;
    auto result = std::from_chars(number, out, time, std::chars_format::fixed);
    return result.ec == std::errc();
}
