// A position from a location service written as the GGA and RMC sentences a receiver sends.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// What GeoClue tells of a location. Unknown values are as GeoClue gives them: an altitude of
// -DBL_MAX, a negative speed or heading.
struct ServiceLocation {
    double latitude = 0;   // degrees, north positive
    double longitude = 0;  // degrees, east positive
    double accuracy = 0;   // metres
    double altitude = 0;   // metres
    double speed = -1;     // metres a second
    double heading = -1;   // degrees clockwise from north
    uint64_t seconds = 0;  // of the measurement, since the epoch (UTC)
    uint64_t microseconds = 0;
};

// "$GNGGA,...*hh\r\n$GNRMC,...*hh\r\n". A location within `fixAccuracy` metres is a GNSS fix
// (GGA quality 1, RMC status A); a coarser one keeps its position with quality 0 and status V,
// so that it never counts as a fix.
std::string LocationSentences(const ServiceLocation& location, double fixAccuracy);

}  // namespace platform
