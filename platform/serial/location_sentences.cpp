#include "platform/serial/location_sentences.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {
namespace {

// Degrees as NMEA's (d)ddmm.mmmm with its hemisphere letter, minutes rounded to 1/10000.
std::string Angle(double degrees, int degreeDigits, char positive, char negative) {
    const long long tenThousandths = std::llround(std::fabs(degrees) * 600000.0);
    char text[24];
    std::snprintf(text, sizeof text, "%0*lld%02lld.%04lld,%c", degreeDigits,
                  tenThousandths / 600000, tenThousandths % 600000 / 10000, tenThousandths % 10000,
                  degrees < 0 ? negative : positive);
    return text;
}

// "%.1f", or nothing when the value is unknown.
std::string Tenths(double value, bool known) {
    if (!known) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

}  // namespace

std::string LocationSentences(const ServiceLocation& location, double fixAccuracy) {
    const bool fix = location.accuracy >= 0 && location.accuracy <= fixAccuracy;
    const std::time_t seconds = static_cast<std::time_t>(location.seconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char time[48];
    std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(location.microseconds / 10000 % 100));
    char date[40];
    std::snprintf(date, sizeof date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1,
                  utc.tm_year % 100);
    const std::string position =
        Angle(location.latitude, 2, 'N', 'S') + "," + Angle(location.longitude, 3, 'E', 'W');
    // GeoClue marks an unknown altitude with the lowest double.
    const bool altitudeKnown = location.altitude > -1e300;
    const std::string altitude =
        altitudeKnown ? Tenths(location.altitude, true) + ",M" : std::string(",");
    // Speed over ground in knots.
    const std::string speed = Tenths(location.speed * 3600.0 / 1852.0, location.speed >= 0);
    const std::string course = Tenths(location.heading, location.heading >= 0);

    // time, position, quality, satellites and HDOP (unknown), altitude, geoid separation, age
    // and station of a differential fix (none).
    std::string gga = Sentence(std::string("GNGGA,") + time + "," + position + "," +
                               (fix ? "1" : "0") + ",,," + altitude + ",,,,");
    // time, status, position, speed, course, date, magnetic variation (none), mode.
    std::string rmc =
        Sentence(std::string("GNRMC,") + time + "," + (fix ? "A" : "V") + "," + position + "," +
                 speed + "," + course + "," + date + ",,," + (fix ? "A" : "N"));
    return gga + rmc;
}

}  // namespace platform
