/*
 * Converts the autolog store to and from GPX text. Writing produces one track with a single
 * segment, and AssignDays supplies the dates because the store holds only times of day. Reading
 * gathers points by kind in a temporary block and replaces the store only once the parse has
 * succeeded and found points, so a failed load leaves the old log intact.
 */
#include "logs/autolog_gpx.h"

#include <algorithm>
#include <cstdlib>

#include "base/app_state.h"
#include "logs/autolog_file.h"
#include "logs/autolog_sampling.h"
#include "logs/gpx_format.h"
#include "logs/gpx_reader.h"
#include "logs/gpx_times.h"

namespace {

// <trkpt lat="..." lon="..."><time>...</time></trkpt> and a line break.
constexpr int32_t kPointBudget = 2 * kLongestCoordinate + kLongestGpxTime + 64;
// Covers the text around the points: header, track tags and footer. Raise it if those grow.
constexpr int32_t kDocumentBudget = 512;

// The points of each kind, up to the store's slots.
struct Collected {
    // The first index is GpxPoint::kind, so the point kinds must stay within 0 to 2.
    float latitude[3][kLogSlots];
    float longitude[3][kLogSlots];
    float time[3][kLogSlots];
    int32_t count[3];
};

// ReadGpx calls this through the sink for the points it finds. Points beyond kLogSlots of a kind
// are dropped without failing the read, so the earliest ones are kept.
void CollectPoint(void* context, const GpxPoint& point) {
    auto& collected = *static_cast<Collected*>(context);
    int32_t& count = collected.count[point.kind];
    if (count >= kLogSlots) return;
    collected.latitude[point.kind][count] = point.latitude;
    collected.longitude[point.kind][count] = point.longitude;
    collected.time[point.kind][count] = point.time;
    ++count;
}

}  // namespace

int32_t AutologGpxBudget(int32_t count) {
    return std::clamp(count, 0, kLogSlots) * kPointBudget + kDocumentBudget;
}

int32_t WriteAutologGpx(char* text, int32_t capacity) {
    const int32_t count = std::clamp(appState.logCount, 0, kLogSlots);
    // The only bounds check: the append calls below are given no capacity and rely on this budget.
    if (capacity < AutologGpxBudget(count)) return -1;
    // Sized for all slots whatever the count, since malloc of 0 bytes may return null and would
    // look like a failure for an empty log.
    int64_t* days = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * kLogSlots));
    if (days == nullptr) return -1;
    AssignDays(appState.logTime, count, ReadGpxClock(), days);
    char* out = AppendGpxHeader(text);
    out = AppendText(out, " <trk><name>autolog</name><trkseg>\n");
    for (int32_t j = 0; j < count; ++j) {
        const float latitude = appState.logLatitude[j];
        const float longitude = appState.logLongitude[j];
        // Skipped samples still use up their index, so days[j] stays matched to logTime[j].
        if (!LatitudeInRange(latitude) || !LongitudeInRange(longitude)) continue;
        out = AppendText(out, "  <trkpt");
        out = AppendCoordinates(out, latitude, longitude);
        *out++ = '>';
        // A sample without a usable time keeps its position and just loses the time element.
        if (IsTimeOfDay(appState.logTime[j]))
            out = AppendGpxTime(out, appState.logTime[j], days[j]);
        out = AppendText(out, "</trkpt>\n");
    }
    out = AppendText(out, " </trkseg></trk>\n");
    out = AppendGpxFooter(out);
    *out = 0;
    std::free(days);
    return static_cast<int32_t>(out - text);
}

BOOL ReadAutologGpx(HWND owner, const char* bytes, int32_t length) {
    // Nine arrays of 5000 floats take about 180 KB, too much for a small stack. The zero fill also
    // starts the three counts at 0.
    auto* collected = static_cast<Collected*>(std::calloc(1, sizeof(Collected)));
    if (collected == nullptr) return FALSE;
    const GpxSink sink{collected, CollectPoint, nullptr};
    const BOOL read = ReadGpx(bytes, length, sink);
    // Just one kind is loaded, tracks before routes before waypoints: a file with 3 route points
    // and 40 waypoints gives 3 samples.
    const int32_t kind = collected->count[kGpxTrackPoint] > 0   ? kGpxTrackPoint
                         : collected->count[kGpxRoutePoint] > 0 ? kGpxRoutePoint
                                                                : kGpxWaypoint;
    const int32_t count = collected->count[kind];
    if (read && count > 0) {
        EmptyLogStore();
        std::copy_n(collected->latitude[kind], count, appState.logLatitude);
        std::copy_n(collected->longitude[kind], count, appState.logLongitude);
        std::copy_n(collected->time[kind], count, appState.logTime);
        appState.logCount = count;
        ShowPointsRead(owner, count);
    }
    std::free(collected);
    return read && count > 0 ? TRUE : FALSE;
}
