#include "shape/shape_rasteriser.h"

#include "app/app_state.h"
#include "map/projection.h"

namespace {

// The pixels of a part go to Polyline this many at a time: a Polyline of n points draws the
// same segments, in the same order, as n - 1 two-point ones, and one call per run of vertices
// spares the surface and pen look-ups of each segment.
constexpr int32_t kRunPoints = 256;

POINT VertexPoint(const PixelProjection& projection, const ShapeRecord& record, int32_t k) {
    const ShapeVertex vertex = ShapeVertexAt(record, k);
    const ImagePixel pixel = ProjectWith(projection, vertex.y, vertex.x);
    return {pixel.x, pixel.y};
}

// Every point of the record as a rectangle; the last one drawn is the label position.
BOOL DrawPoints(const ShapeRecord& record, HDC surface, POINT* last) {
    const PixelProjection projection = CalibrationProjection();
    for (int32_t k = 0; k < record.pointCount; ++k) {
        const POINT p = VertexPoint(projection, record, k);
        Rectangle(surface, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        *last = p;
    }
    return record.pointCount > 0 ? TRUE : FALSE;
}

// Each part is walked and drawn straight from the record; its first segment runs from its
// first vertex to itself, which a wide pen shows as a dot.
BOOL DrawParts(const ShapeRecord& record, HDC surface, BOOL closeRings, POINT* last) {
    const PixelProjection projection = CalibrationProjection();
    BOOL drew = FALSE;
    POINT run[kRunPoints];
    for (int32_t part = 0; part < record.partCount; ++part) {
        int32_t first = 0;
        int32_t end = 0;
        if (!ShapePartRange(record, part, &first, &end) || first >= end) continue;
        const POINT start = VertexPoint(projection, record, first);
        run[0] = start;
        for (int32_t k = first; k < end;) {
            const int32_t take = end - k < kRunPoints - 1 ? end - k : kRunPoints - 1;
            for (int32_t j = 0; j < take; ++j) run[1 + j] = VertexPoint(projection, record, k + j);
            Polyline(surface, run, take + 1);
            run[0] = run[take];  // the next run goes on from the last pixel
            k += take;
        }
        const POINT previous = run[0];
        if (closeRings) {
            const POINT ring[2] = {start, previous};
            Polyline(surface, ring, 2);
        }
        *last = previous;
        drew = TRUE;
    }
    return drew;
}

}  // namespace

void DrawShapeRecord(const ShapeRecord& record, LPCWSTR labelText, int32_t labelFieldPresent) {
    HDC surface = appState.mapSurfaceDc;
    POINT last{};
    BOOL drew = FALSE;
    switch (record.shapeType) {
        case kShapePoint:
        case kShapeMultiPoint:
            drew = DrawPoints(record, surface, &last);
            break;
        case kShapePolyLine:
            drew = DrawParts(record, surface, FALSE, &last);
            break;
        case kShapePolygon:
            drew = DrawParts(record, surface, TRUE, &last);
            break;
        default:
            return;
    }
    if (!drew || labelFieldPresent == 0 || appState.labelsOn == 0) return;
    if (labelText == nullptr || labelText[0] == 0) return;
    RECT box = {last.x + 4, last.y + 4, last.x + 84, last.y + 19};
    DrawTextW(surface, labelText, -1, &box, 0);
}
