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

// Geodesic on WGS 84 between two samples, widened from their floats; bearing from the first
// point, 0 to 360.
void Measure(int32_t from, int32_t to, double* km, double* bearing) {
    double metres = 0.0;
    double azimuth = 0.0;
    GeodesicInverse(static_cast<double>(appState.logLatitude[from]),
                    static_cast<double>(appState.logLongitude[from]),
                    static_cast<double>(appState.logLatitude[to]),
                    static_cast<double>(appState.logLongitude[to]), &metres, &azimuth);
    *km = metres / 1000.0;
    *bearing = azimuth < 0.0 ? azimuth + 360.0 : azimuth;
}

double Travelled(int32_t count) {
    double sum = 0.0;
    for (int32_t i = 0; i + 1 < count; ++i) {
        if (IsEmpty(i) || IsEmpty(i + 1)) continue;
        double km = 0.0;
        double bearing = 0.0;
        Measure(i, i + 1, &km, &bearing);
        sum += km;
    }
    return sum;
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
    Measure(count - 1, 0, &stats.distance, &stats.bearing);
    // -0.0 would print as "-0.000".
    if (stats.bearing == 0.0) stats.bearing = 0.0;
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
