// $GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18
//        1 time     2         3 4         5 6 7  8   9   10
// $GPRMC,161229.487,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,*10
//        1 time     2 3         4 5          6 7    8      9 date
#include "gps/fix_details.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "gps/nmea_reader.h"

namespace {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
constexpr int32_t kMostFields = 16;

struct Fields {
    const char* start[kMostFields];
    int32_t length[kMostFields];
    int32_t count;
};

// Splits a sentence (without its CR LF) at its commas, up to its "*".
Fields Split(const char* sentence, int32_t length) {
    Fields fields{};
    int32_t begin = 0;
    for (int32_t i = 0; i <= length && fields.count < kMostFields; ++i) {
        if (i == length || sentence[i] == ',' || sentence[i] == '*') {
            fields.start[fields.count] = sentence + begin;
            fields.length[fields.count] = i - begin;
            ++fields.count;
            begin = i + 1;
            if (i < length && sentence[i] == '*') break;
        }
    }
    return fields;
}

bool Number(const Fields& fields, int32_t index, double* value) {
    if (index >= fields.count || fields.length[index] == 0) return false;
    const char* text = fields.start[index];
    const auto result = std::from_chars(text, text + fields.length[index], *value);
    return result.ec == std::errc() && std::isfinite(*value);
}

// "hhmmss.sss" as seconds since midnight.
bool SecondsOfDay(const Fields& fields, int32_t index, double* seconds) {
    double value = 0.0;
    if (!Number(fields, index, &value) || !(value >= 0.0 && value < 240000.0) ||
        fields.length[index] < 6) {
        return false;
    }
    const double whole = std::floor(value);
    const int32_t hhmmss = static_cast<int32_t>(whole);
    const int32_t hours = hhmmss / 10000;
    const int32_t minutes = hhmmss / 100 % 100;
    const int32_t secs = hhmmss % 100;
    if (hours > 23 || minutes > 59 || secs > 60) return false;
    *seconds = hours * 3600.0 + minutes * 60.0 + secs + (value - whole);
    return true;
}

// The first RMC sentence of the block that passes its checksum and has status A.
void DecodeRmc(FixDetails& details) {
    const char* block = reinterpret_cast<const char*>(appState.receiveBlock);
    for (int32_t s = 0; s + 6 < kReceiveBlockSize; ++s) {
        if (block[s] != '$' || block[s + 1] != 'G' || std::memcmp(block + s + 3, "RMC", 3) != 0) {
            continue;
        }
        int32_t end = s + 6;
        while (end < kReceiveBlockSize && block[end] != '\r' && block[end] != 0) ++end;
        if (end >= kReceiveBlockSize || block[end] != '\r') return;  // cut off by the block
        if (!ChecksumMatches(block + s, end - s)) continue;
        const Fields fields = Split(block + s, end - s);
        double time = 0.0;
        double date = 0.0;
        if (fields.count < 10 || fields.length[2] != 1 || fields.start[2][0] != 'A' ||
            !SecondsOfDay(fields, 1, &time) || fields.length[9] != 6 || !Number(fields, 9, &date) ||
            !(date >= 0.0 && date < 1e6)) {
            continue;
        }
        const int32_t ddmmyy = static_cast<int32_t>(date);
        const int32_t day = ddmmyy / 10000;
        const int32_t month = ddmmyy / 100 % 100;
        if (day < 1 || day > 31 || month < 1 || month > 12) continue;
        details.hasDate = 1;
        details.day = day;
        details.month = month;
        details.year = 2000 + ddmmyy % 100;
        details.dateSecondsOfDay = time;
        if (time == details.secondsOfDay) {
            double knots = 0.0;
            double course = 0.0;
            if (Number(fields, 7, &knots) && knots >= 0.0) {
                details.speed = knots * kMetresPerSecondPerKnot;
            }
            if (Number(fields, 8, &course) && course >= 0.0 && course < 360.0) {
                details.course = course;
            }
        }
        return;
    }
}

}  // namespace

BOOL NmeaDegrees(const char* text, int32_t length, char hemisphere, double* degrees) {
    double value = 0.0;
    const auto result = std::from_chars(text, text + length, value);
    if (length == 0 || result.ec != std::errc() || !(value >= 0.0)) return FALSE;
    const double whole = std::floor(value / 100.0);
    *degrees = whole + (value - whole * 100.0) / 60.0;
    if (hemisphere == 'S' || hemisphere == 'W') *degrees = -*degrees;
    return TRUE;
}

void DecodeFixDetails() {
    FixDetails& details = appState.fixDetails;
    details.speed = -1.0;
    details.course = -1.0;
    details.satellites = -1;
    details.hdop = -1.0;
    details.hasAltitude = 0;
    const char* sentence = appState.sentenceText;
    const Fields fields = Split(sentence, static_cast<int32_t>(strnlen(sentence, 199)));
    double value = 0.0;
    details.secondsOfDay = SecondsOfDay(fields, 1, &value) ? value : -1.0;
    const char north = fields.count > 3 && fields.length[3] > 0 ? fields.start[3][0] : 'N';
    const char east = fields.count > 5 && fields.length[5] > 0 ? fields.start[5][0] : 'E';
    if (fields.count < 6 ||
        !NmeaDegrees(fields.start[2], fields.length[2], north, &details.latitude) ||
        !NmeaDegrees(fields.start[4], fields.length[4], east, &details.longitude) ||
        !(std::fabs(details.latitude) <= 90.0) || !(std::fabs(details.longitude) <= 180.0)) {
        details.latitude = details.longitude = 0.0;
        details.secondsOfDay = -1.0;  // no position the recorder can keep
    }
    // Counts beyond any receiver's are no counts (and would not fit an int).
    const auto count = [&](int32_t index, int32_t* out) {
        if (Number(fields, index, &value) && value >= 0.0 && value < 1000.0) {
            *out = static_cast<int32_t>(value);
        }
    };
    details.quality = 0;
    count(6, &details.quality);
    count(7, &details.satellites);
    if (Number(fields, 8, &value) && value >= 0.0) details.hdop = value;
    if (Number(fields, 9, &value)) {
        details.altitude = value;
        details.hasAltitude = 1;
    }
    DecodeRmc(details);
}
