#include "logs/gpx_format.h"

#include "app/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

char Lower(WCHAR c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

// Seven decimals, within 5e-8 degrees of the float, when they read back as the same float;
// otherwise the float is so near 0 that its shortest fixed text is as near.
char* AppendFloat(char* out, float value) {
    char* end = out + FormatFixed(out, kLongestCoordinate, static_cast<double>(value), 7);
    float back = 0.0f;
    const auto read = std::from_chars(out, end, back, std::chars_format::fixed);
    if (end > out && read.ec == std::errc() && std::memcmp(&back, &value, sizeof value) == 0) {
        return end;
    }
    auto result = std::to_chars(out, out + kLongestCoordinate - 1, value, std::chars_format::fixed);
    return result.ec == std::errc() ? result.ptr : AppendText(out, "0");
}

char* AppendDigits(char* out, int64_t value, int32_t width) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    for (int32_t n = static_cast<int32_t>(result.ptr - digits); n < width; ++n) *out++ = '0';
    std::memcpy(out, digits, static_cast<size_t>(result.ptr - digits));
    return out + (result.ptr - digits);
}

// Civil date of a day count since 1970-01-01 (proleptic Gregorian), and back.
void CivilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int32_t>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int32_t>(shifted < 10 ? shifted + 3 : shifted - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool ReadDigits(const char*& p, const char* end, int32_t count, int32_t& value) {
    value = 0;
    for (int32_t i = 0; i < count; ++i, ++p) {
        if (p >= end || *p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
    }
    return true;
}

}  // namespace

bool IsGpxPath(LPCWSTR path) {
    size_t length = 0;
    while (path[length] != 0) ++length;
    if (length < 4) return false;
    const WCHAR* tail = path + length - 4;
    return tail[0] == '.' && Lower(tail[1]) == 'g' && Lower(tail[2]) == 'p' &&
           Lower(tail[3]) == 'x';
}

char* AppendText(char* out, const char* text) {
    const size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* AppendGpxHeader(char* out) {
    out = AppendText(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
#if EDITION_ROVINA2
    out = AppendText(out, "<gpx version=\"1.1\" creator=\"rovina2\"");
#else
    out = AppendText(out, "<gpx version=\"1.1\" creator=\"vela5\"");
#endif
    return AppendText(out, " xmlns=\"http://www.topografix.com/GPX/1/1\">\n");
}

char* AppendGpxFooter(char* out) {
    return AppendText(out, "</gpx>\n");
}

bool LatitudeInRange(double latitude) {
    return latitude >= -90.0 && latitude <= 90.0;
}

bool LongitudeInRange(double longitude) {
    return longitude >= -180.0 && longitude <= 180.0;
}

char* AppendCoordinates(char* out, float latitude, float longitude) {
    out = AppendText(out, " lat=\"");
    out = AppendFloat(out, latitude);
    out = AppendText(out, "\" lon=\"");
    out = AppendFloat(out, longitude);
    return AppendText(out, "\"");
}

bool ParseCoordinate(const char* text, double& value) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (space(*text)) ++text;
    if (*text == '+') ++text;
    const char* end = text + std::strlen(text);
    while (end > text && space(end[-1])) --end;
    // Read as a float straight from the text: through a double, a shortest form could round
    // to the neighbouring float.
    float narrow = 0.0f;
    auto result = std::from_chars(text, end, narrow, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != end || end == text) return false;
    value = static_cast<double>(narrow);
    return true;
}

GpxClock ReadGpxClock() {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    GpxClock clock{};
    clock.today = DaysFromCivil(now.wYear, now.wMonth, now.wDay);
    clock.timeOfDay = static_cast<float>(now.wHour * 10000 + now.wMinute * 100 + now.wSecond);
    return clock;
}

bool IsTimeOfDay(float time) {
    if (!(time >= 0.0f && time < 240000.0f)) return false;
    const int32_t whole = static_cast<int32_t>(time);
    return whole / 100 % 100 < 60 && whole % 100 < 60;
}

void AssignDays(const float* times, int32_t count, GpxClock clock, int64_t* days) {
    int64_t day = clock.today;
    float later = clock.timeOfDay;  // the time of day of the next point, or of the clock
    bool laterKnown = true;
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
        offset = sign * (zoneHours * 60 + zoneMinutes);
    } else if (p < end && *p == 'Z') {
        ++p;
    }
    if (p != end || hours > 24 || minutes > 59 || seconds > 60) return false;
    const int32_t utc = ((hours * 60 + minutes - offset) % 1440 + 1440) % 1440;
    // hhmmss and the fraction as one decimal text, read as the float nearest to it.
    char number[48];
    char* out = AppendDigits(number, utc / 60 * 10000 + utc % 60 * 100 + std::min(seconds, 59), 1);
    std::memcpy(out, fraction, static_cast<size_t>(fractionLength));
    out += fractionLength;
    auto result = std::from_chars(number, out, time, std::chars_format::fixed);
    return result.ec == std::errc();
}

char* AppendXmlText(char* out, const WCHAR* text, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
                   (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
            c = '?';
        }
        switch (c) {
            case '&':
                out = AppendText(out, "&amp;");
                continue;
            case '<':
                out = AppendText(out, "&lt;");
                continue;
            case '>':
                out = AppendText(out, "&gt;");
                continue;
            case '"':
                out = AppendText(out, "&quot;");
                continue;
            case '\r':  // a reader turns a bare one into a line feed
                out = AppendText(out, "&#13;");
                continue;
            default:
                break;
        }
        if (c < 0x80) {
            *out++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *out++ = static_cast<char>(0xC0 | (c >> 6));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (c >> 12));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (c >> 18));
            *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

int32_t DecodeUtf8(const char* text, int32_t length, WCHAR* out) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int32_t count = 0;
    for (int32_t i = 0; i < length;) {
        const uint32_t lead = bytes[i];
        const int32_t extra = lead < 0x80    ? 0
                              : lead >= 0xF0 ? 3
                              : lead >= 0xE0 ? 2
                              : lead >= 0xC0 ? 1
                                             : -1;
        uint32_t c = lead;
        bool good = extra >= 0 && i + extra < length && lead < 0xF5;
        if (good && extra > 0) {
            c = lead & (0x3F >> extra);
            for (int32_t k = 1; k <= extra; ++k) {
                if ((bytes[i + k] & 0xC0) != 0x80) good = false;
                c = (c << 6) | (bytes[i + k] & 0x3F);
            }
            const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
            if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) good = false;
        }
        if (!good) {
            out[count++] = '?';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out[count++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
            out[count++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out[count++] = static_cast<WCHAR>(c);
        }
        i += extra + 1;
    }
    return count;
}
