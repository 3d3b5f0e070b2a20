// A line of joined points drawn with Polyline a run at a time: a Polyline of n points draws
// the same segments, in the same order, as n - 1 two-point ones, and one call per run spares
// the surface and pen look-ups of each segment.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kPolylineRunPoints = 256;

struct PolylineRun {
    HDC dc;
    int32_t count;  // points held, 0 after a break
    POINT points[kPolylineRunPoints];
};

// Joins `point` to the line; a full run is drawn and the next one starts at its last point.
inline void ExtendPolylineRun(PolylineRun& run, POINT point) {
    run.points[run.count++] = point;
    if (run.count == kPolylineRunPoints) {
        Polyline(run.dc, run.points, run.count);
        run.points[0] = run.points[kPolylineRunPoints - 1];
        run.count = 1;
    }
}

// Draws what the run holds (a lone point draws nothing) and breaks the line there.
inline void BreakPolylineRun(PolylineRun& run) {
    if (run.count > 1) Polyline(run.dc, run.points, run.count);
    run.count = 0;
}
