#include "shape/shape_rasteriser.h"

#include <cmath>

#include "base/app_state.h"
#include "base/polyline_run.h"
#include "base/projection.h"

namespace {

// Vertices ahead of the one drawn whose bytes are asked for in advance: the file's pages are
// in memory but not in the cache, and the walk would otherwise wait on every cache line. The
// walk asks past the end of a record, where the next one's vertices follow, and past the end
// of the window, which does no harm: a prefetch never faults.
constexpr int32_t kPrefetchVertices = 128;

// The layer's coordinate system while a record is drawn (null for degrees), and the
// calibration's terms.
struct Layer {
    HGEOSYSTEM system;
    PixelProjection projection;
};

// The pixel of vertex k (0 to pointCount - 1, which the walk checked the record holds);
// FALSE for a break: a vertex without a pixel within the limits, or one its system cannot
// turn into degrees, which no segment may reach.
BOOL VertexPoint(const ShapeRecord& record, const Layer& layer, int32_t k, POINT* point) {
    const ShapeVertex vertex = ShapeVertexAt(record, k);
    double longitude = vertex.x;
    double latitude = vertex.y;
    if (layer.system != nullptr &&
        !CoordinatesToDegrees(layer.system, vertex.x, vertex.y, &longitude, &latitude)) {
        return FALSE;
    }
    ImagePixel pixel{};
    if (!ProjectWithin(layer.projection, latitude, longitude, &pixel)) return FALSE;
    *point = {pixel.x, pixel.y};
    return TRUE;
}

// Every point of the record as a rectangle; the last one drawn is the label position.
BOOL DrawPoints(const ShapeRecord& record, const Layer& layer, HDC surface, POINT* last) {
    BOOL drew = FALSE;
    for (int32_t k = 0; k < record.pointCount; ++k) {
        POINT p{};
        if (!VertexPoint(record, layer, k, &p)) continue;
        Rectangle(surface, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        *last = p;
        drew = TRUE;
    }
    return drew;
}

// Each part is walked and drawn straight from the record, as runs of joined vertices. A run's
// first segment runs from its first vertex to itself, which a wide pen shows as a dot; a
// break ends the run, and the next vertex starts a new one the same way. A ring is closed from
// the first vertex drawn to the last.
BOOL DrawParts(const ShapeRecord& record, const Layer& layer, HDC surface, BOOL closeRings,
               POINT* last) {
    BOOL drew = FALSE;
    PolylineRun run;  // its points are written before they are read
    run.dc = surface;
    run.count = 0;
    for (int32_t part = 0; part < record.partCount; ++part) {
        int32_t first = 0;
        int32_t end = 0;
        if (!ShapePartRange(record, part, &first, &end)) continue;
        BOOL started = FALSE;
        POINT start{};
        for (int32_t k = first; k < end; ++k) {
            __builtin_prefetch(
                reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(record.points.data) +
                                              16 * static_cast<uintptr_t>(k + kPrefetchVertices)));
            POINT p{};
            if (!VertexPoint(record, layer, k, &p)) {
                BreakPolylineRun(run);
                continue;
            }
            if (!started) start = p;
            started = TRUE;
            if (run.count == 0) ExtendPolylineRun(run, p);
            ExtendPolylineRun(run, p);
            *last = p;
        }
        BreakPolylineRun(run);
        if (!started) continue;
        if (closeRings) {
            const POINT ring[2] = {start, *last};
            Polyline(surface, ring, 2);
        }
        drew = TRUE;
    }
    return drew;
}

// How far off the surface a record's vertices may lie and still draw on it: a pen of up to 5
// pixels, a point's rectangle of 3 either side, and a label box 84 pixels right of and 19
// below the last vertex drawn.
constexpr int64_t kRecordReach = 128;

}  // namespace

BOOL RecordMayReachSurface(const ShapeRecord& record, HGEOSYSTEM system, int32_t width,
                           int32_t height) {
    if (system != nullptr || record.pointCount <= 0) return TRUE;
    // The extreme coordinates (a NaN is no extreme: its vertex is never drawn). Each step of
    // the projection keeps the order of its inputs, so every vertex's pixel lies between the
    // extremes' pixels.
    double west = HUGE_VAL, east = -HUGE_VAL, south = HUGE_VAL, north = -HUGE_VAL;
    for (int32_t k = 0; k < record.pointCount; ++k) {
        const ShapeVertex v = ShapeVertexAt(record, k);
        if (v.x < west) west = v.x;
        if (v.x > east) east = v.x;
        if (v.y < south) south = v.y;
        if (v.y > north) north = v.y;
    }
    if (!(west <= east) || !(south <= north)) return TRUE;
    const PixelProjection projection = CalibrationProjection();
    ImagePixel a{}, b{};
    if (!ProjectWithin(projection, south, west, &a) ||
        !ProjectWithin(projection, north, east, &b)) {
        return TRUE;
    }
    const int64_t left = a.x < b.x ? a.x : b.x, right = a.x < b.x ? b.x : a.x;
    const int64_t top = a.y < b.y ? a.y : b.y, bottom = a.y < b.y ? b.y : a.y;
    return right >= -kRecordReach && left < width + kRecordReach && bottom >= -kRecordReach &&
                   top < height + kRecordReach
               ? TRUE
               : FALSE;
}

void DrawShapeRecord(const ShapeRecord& record, LPCWSTR labelText, int32_t labelFieldPresent,
                     HGEOSYSTEM system) {
    HDC surface = appState.mapSurfaceDc;
    const Layer layer{system, CalibrationProjection()};
    POINT last{};
    BOOL drew = FALSE;
    switch (record.shapeType) {
        case kShapePoint:
        case kShapeMultiPoint:
            drew = DrawPoints(record, layer, surface, &last);
            break;
        case kShapePolyLine:
            drew = DrawParts(record, layer, surface, FALSE, &last);
            break;
        case kShapePolygon:
            drew = DrawParts(record, layer, surface, TRUE, &last);
            break;
        default:
            return;
    }
    if (!drew || labelFieldPresent == 0 || appState.labelsOn == 0) return;
    if (labelText == nullptr || labelText[0] == 0) return;
    RECT box = {last.x + 4, last.y + 4, last.x + 84, last.y + 19};
    DrawTextW(surface, labelText, -1, &box, 0);
}
