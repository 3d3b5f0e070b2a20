#include "shape/shape_rasteriser.h"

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

}  // namespace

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
