#include "shape/shape_rasteriser.h"

#include "app/app_state.h"
#include "map/projection.h"

namespace {

// The layer's coordinate system while a record is drawn; null for degrees.
struct Layer {
    HGEOSYSTEM system;
};

BOOL VertexPixel(const ShapeRecord& record, const Layer& layer, int32_t k, ImagePixel* pixel) {
    ShapeVertex vertex{};
    if (!ReadShapeVertex(record, k, &vertex)) return FALSE;
    if (layer.system == nullptr) {
        *pixel = ProjectToPixel(vertex.y, vertex.x);
        return TRUE;
    }
    double longitude = 0, latitude = 0;
    if (!CoordinatesToDegrees(layer.system, vertex.x, vertex.y, &longitude, &latitude)) {
        *pixel = {kOffImagePixel, kOffImagePixel};
        return TRUE;
    }
    *pixel = ProjectToPixel(latitude, longitude);
    return TRUE;
}

void DrawSegment(HDC surface, ImagePixel from, ImagePixel to) {
    const POINT line[2] = {{from.x, from.y}, {to.x, to.y}};
    Polyline(surface, line, 2);
}

// Every point of the record as a rectangle; the last one drawn is the label position.
BOOL DrawPoints(const ShapeRecord& record, const Layer& layer, HDC surface, ImagePixel* last) {
    BOOL drew = FALSE;
    for (int32_t k = 0; k < record.pointCount; ++k) {
        ImagePixel p{};
        if (!VertexPixel(record, layer, k, &p)) break;
        Rectangle(surface, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        *last = p;
        drew = TRUE;
    }
    return drew;
}

// Each part is walked and drawn straight from the record; its first segment runs from its
// first vertex to itself, which a wide pen shows as a dot.
BOOL DrawParts(const ShapeRecord& record, const Layer& layer, HDC surface, BOOL closeRings,
               ImagePixel* last) {
    BOOL drew = FALSE;
    for (int32_t part = 0; part < record.partCount; ++part) {
        int32_t first = 0;
        int32_t end = 0;
        ImagePixel start{};
        if (!ShapePartRange(record, part, &first, &end) || first >= end ||
            !VertexPixel(record, layer, first, &start)) {
            continue;
        }
        ImagePixel previous = start;
        for (int32_t k = first; k < end; ++k) {
            ImagePixel p{};
            if (!VertexPixel(record, layer, k, &p)) break;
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

void DrawShapeRecord(const ShapeRecord& record, LPCWSTR labelText, int32_t labelFieldPresent,
                     HGEOSYSTEM system) {
    HDC surface = appState.mapSurfaceDc;
    const Layer layer{system};
    ImagePixel last{};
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
