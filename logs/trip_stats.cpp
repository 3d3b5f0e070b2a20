#include "logs/trip_stats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/app_state.h"
#include "base/number_text.h"
#include "logs/autolog_sampling.h"

namespace {

bool IsEmpty(int32_t slot) {
    const double longitude = std::fabs(static_cast<double>(appState.logLongitude[slot]));
    const double latitude = std::fabs(static_cast<double>(appState.logLatitude[slot]));
    return longitude < kEmptySampleThreshold && !(latitude >= kEmptySampleThreshold);
}

// The differences are float and so are the squares, as the figures have always been; each
// step stands alone so that no compiler fuses a multiply and an add.
double Travelled(int32_t count) {
    double sum = 0.0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (IsEmpty(i) || IsEmpty(i + 1)) continue;
        const float dlat = appState.logLatitude[i] - appState.logLatitude[i + 1];
        const float dlon = appState.logLongitude[i] - appState.logLongitude[i + 1];
        const float dlon2 = dlon * dlon;
        const float dlat2 = dlat * dlat;
        const float s = dlon2 + dlat2;
        sum += std::sqrt(static_cast<double>(s));
    }
    return sum * kKmPerDegree;
}

// The start due east or west of the latest sample lies at 90 or 270; only equal points give 0.
double Bearing(float firstLat, float firstLon, float latestLat, float latestLon, float dlat,
               float dlon) {
    if (firstLat > latestLat || firstLat < latestLat) {
        const double angle =
            std::atan(static_cast<double>(dlon) / std::fabs(static_cast<double>(dlat))) *
            kDegreesPerRadian;
        if (firstLat < latestLat) return 180.0 - angle;
        return angle < 0.0 ? angle + 360.0 : angle;
    }
    if (firstLon > latestLon) return 90.0;
    if (firstLon < latestLon) return 270.0;
    return 0.0;
}

// Appends to a text that has room for whatever the three values come to: a double's "%.3f"
// has at most 309 digits before the point.
void Append(char* text, size_t& length, const char* part) {
    while (*part != 0) text[length++] = *part++;
    text[length] = 0;
}

// "%5.3f" without the locale's decimal point; rovina2 shows each value narrowed to a float.
void AppendValue(char* text, size_t& length, double value) {
#if EDITION_ROVINA2
    value = static_cast<double>(NarrowToFloat(value));
#endif
    char digits[320];
    if (FormatFixed(digits, sizeof digits, value, 3) < 0) std::strcpy(digits, "?");
    for (size_t width = std::strlen(digits); width < 5; ++width) Append(text, length, " ");
    Append(text, length, digits);
}

}  // namespace

TripStats MeasureTrip() {
    const int32_t count = std::clamp(appState.logCount, 0, kLogSlots);
    TripStats stats{Travelled(count), 0.0, 0.0};
    if (count == 0 || IsEmpty(0) || IsEmpty(count - 1)) return stats;
    const int32_t last = count - 1;
    const float firstLat = appState.logLatitude[0];
    const float firstLon = appState.logLongitude[0];
    const float latestLat = appState.logLatitude[last];
    const float latestLon = appState.logLongitude[last];
    const float dlon = firstLon - latestLon;
    const float dlat = firstLat - latestLat;
    const double squares =
        std::pow(static_cast<double>(dlon), 2) + std::pow(static_cast<double>(dlat), 2);
    stats.distance = std::sqrt(squares) * kKmPerDegree;
    stats.bearing = Bearing(firstLat, firstLon, latestLat, latestLon, dlat, dlon);
    return stats;
}

void ShowTripStats(HWND window) {
    const TripStats stats = MeasureTrip();
    char text[1024];
    size_t length = 0;
    Append(text, length, "Travelled dist., Dist., Bearing= ");
    AppendValue(text, length, stats.travelled);
    Append(text, length, "km, ");
    AppendValue(text, length, stats.distance);
    Append(text, length, "km, ");
    AppendValue(text, length, stats.bearing);
    Append(text, length, "deg. ");
    WCHAR wide[1024];
    for (size_t i = 0; i <= length; ++i) {
        wide[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    }
    MessageBoxW(window, wide, u"Distance to Start:", MB_OK);
}
