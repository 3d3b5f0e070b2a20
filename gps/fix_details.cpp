// $GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18
//        1 time     2         3 4         5 6 7  8   9   10
// $GPRMC,161229.487,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,*10
//        1 time     2 3         4 5          6 7    8      9 date
#include "gps/fix_details.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "gps/nmea_fields.h"
#include "gps/nmea_reader.h"

namespace {

constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;

// The first RMC sentence of the block that passes its checksum and has status A.
void DecodeRmc(FixDetails& details) {
    // NextCheckedSentence moves this cursor on past each match, so every `continue` below goes on
    // to the next sentence of the block.
    int32_t position = 0;
    const char* sentence = nullptr;
    int32_t length = 0;
    while (NextCheckedSentence(appState.receiveBlock, kReceiveBlockSize, &position, &sentence,
                               &length)) {
        if (length < 6 || sentence[1] != 'G' || std::memcmp(sentence + 3, "RMC", 3) != 0) {
            continue;
        }
        const NmeaFields fields = SplitNmeaFields(sentence, length);
        double time = 0.0;
        double date = 0.0;
        // The count of ten comes first, since fields 2 and 9 are read after it. The date's range
        // is checked before the cast below, so that the number fits an int32_t.
        if (fields.count < 10 || fields.length[2] != 1 || fields.start[2][0] != 'A' ||
            !NmeaSecondsOfDay(fields, 1, &time) || fields.length[9] != 6 ||
            !NmeaNumber(fields, 9, &date) || !(date >= 0.0 && date < 1e6)) {
            continue;
        }
        // The date is split as a number: "091202" is 91202, giving day 9, month 912 % 100 = 12 and
        // year 2002.
        const int32_t ddmmyy = static_cast<int32_t>(date);
        const int32_t day = ddmmyy / 10000;
        const int32_t month = ddmmyy / 100 % 100;
        if (day < 1 || day > 31 || month < 1 || month > 12) continue;
        details.hasDate = 1;
        details.day = day;
        details.month = month;
        details.year = 2000 + ddmmyy % 100;
        details.dateSecondsOfDay = time;
        // Both times come from NmeaSecondsOfDay, so equal text gives equal doubles and the exact
        // comparison holds. A refused position has set secondsOfDay to -1, which no RMC time
        // equals, so speed and course then stay at -1.
        if (time == details.secondsOfDay) {
            double knots = 0.0;
            double course = 0.0;
            if (NmeaNumber(fields, 7, &knots) && knots >= 0.0) {
                details.speed = knots * kMetresPerSecondPerKnot;
            }
            if (NmeaNumber(fields, 8, &course) && course >= 0.0 && course < 360.0) {
                details.course = course;
            }
        }
        return;
    }
}

}  // namespace

// "3723.2475" with N gives whole 37 and 23.2475 / 60, together about 37.387458.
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
    // These marks of absence are set first, because the steps below write a value only when its
    // field can be read. hasDate is left alone, which is how an earlier date carries over.
    details.speed = -1.0;
    details.course = -1.0;
    details.satellites = -1;
    details.hdop = -1.0;
    details.hasAltitude = 0;
    const char* sentence = appState.sentenceText;
    const NmeaFields fields =
        SplitNmeaFields(sentence, static_cast<int32_t>(strnlen(sentence, 199)));
    double value = 0.0;
    details.secondsOfDay = NmeaSecondsOfDay(fields, 1, &value) ? value : -1.0;
    const char north = fields.count > 3 && fields.length[3] > 0 ? fields.start[3][0] : 'N';
    const char east = fields.count > 5 && fields.length[5] > 0 ? fields.start[5][0] : 'E';
    // An "inf" leaves NmeaDegrees as a NaN, infinity less infinity, and the negated comparisons
    // catch it here.
    if (fields.count < 6 ||
        !NmeaDegrees(fields.start[2], fields.length[2], north, &details.latitude) ||
        !NmeaDegrees(fields.start[4], fields.length[4], east, &details.longitude) ||
        !(std::fabs(details.latitude) <= 90.0) || !(std::fabs(details.longitude) <= 180.0)) {
        details.latitude = details.longitude = 0.0;
        details.secondsOfDay = -1.0;  // no position the recorder can keep
    }
    // Counts beyond any receiver's are no counts (and would not fit an int).
    const auto count = [&](int32_t index, int32_t* out) {
        if (NmeaNumber(fields, index, &value) && value >= 0.0 && value < 1000.0) {
            *out = static_cast<int32_t>(value);
        }
    };
    details.quality = 0;
    count(6, &details.quality);
    count(7, &details.satellites);
    if (NmeaNumber(fields, 8, &value) && value >= 0.0) details.hdop = value;
    // Altitude can be negative, so a flag tells whether it was given, not a mark such as -1.
    if (NmeaNumber(fields, 9, &value)) {
        details.altitude = value;
        details.hasAltitude = 1;
    }
    // Last, as it compares the RMC's time with the secondsOfDay set above.
    DecodeRmc(details);
}
