#include "shape/shape_rasteriser.h"

#include "app/app_state.h"
#include "map/projection.h"

namespace {

BOOL VertexPixel(const ShapeRecord& record, int32_t k, ImagePixel* pixel) {
    ShapeVertex vertex{};
    if (!ReadShapeVertex(record, k, &vertex)) return FALSE;
    *pixel = ProjectToPixel(vertex.y, vertex.x);
    return TRUE;
}

void DrawSegment(HDC surface, ImagePixel from, ImagePixel to) {
    const POINT line[2] = {{from.x, from.y}, {to.x, to.y}};
    Polyline(surface, line, 2);
}

// Every point of the record as a rectangle; the last one drawn is the label position.
BOOL DrawPoints(const ShapeRecord& record, HDC surface, ImagePixel* last) {
    BOOL drew = FALSE;
    for (int32_t k = 0; k < record.pointCount; ++k) {
        ImagePixel p{};
        if (!VertexPixel(record, k, &p)) break;
        Rectangle(surface, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        *last = p;
        drew = TRUE;
    }
    return drew;
}

// Each part is walked and drawn straight from the record; its first segment runs from its
// first vertex to itself, which a wide pen shows as a dot.
BOOL DrawParts(const ShapeRecord& record, HDC surface, BOOL closeRings, ImagePixel* last) {
    BOOL drew = FALSE;
    for (int32_t part = 0; part < record.partCount; ++part) {
        int32_t first = 0;
        int32_t end = 0;
        ImagePixel start{};
        if (!ShapePartRange(record, part, &first, &end) || first >= end ||
            !VertexPixel(record, first, &start)) {
            continue;
        }
        ImagePixel previous = start;
        for (int32_t k = first; k < end; ++k) {
            ImagePixel p{};
            if (!VertexPixel(record, k, &p)) break;
            DrawSegment(surface, previous, p);
            previous = p;
        }
        if (closeRings) DrawSegment(surface, start, previous);
        *last = previous;
        drew = TRUE;
    }
    return drew;
}

}  // namespace

void DrawShapeRecord(const ShapeRecord& record, LPCWSTR labelText, int32_t labelFieldPresent) {
    HDC surface = appState.mapSurfaceDc;
    ImagePixel last{};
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
