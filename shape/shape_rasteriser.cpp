#include "shape/shape_rasteriser.h"

#include "app/app_state.h"
#include "map/projection.h"

namespace {

// The layer's coordinate system while a record is drawn; null for degrees.
struct Layer {
    HGEOSYSTEM system;
};

// What a vertex gives: a pixel to draw, or a break (a vertex without a pixel within the limits,
// or one its system cannot turn into degrees, which no segment may reach), or the end of the
// record's bytes.
enum VertexResult { kVertexPixel, kVertexBreak, kVertexMissing };

VertexResult VertexPixel(const ShapeRecord& record, const Layer& layer, int32_t k,
                         ImagePixel* pixel) {
    ShapeVertex vertex{};
    if (!ReadShapeVertex(record, k, &vertex)) return kVertexMissing;
    double longitude = vertex.x;
    double latitude = vertex.y;
    if (layer.system != nullptr &&
        !CoordinatesToDegrees(layer.system, vertex.x, vertex.y, &longitude, &latitude)) {
        return kVertexBreak;
    }
    return ProjectToPixelWithin(latitude, longitude, pixel) ? kVertexPixel : kVertexBreak;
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
        const VertexResult result = VertexPixel(record, layer, k, &p);
        if (result == kVertexMissing) break;
        if (result == kVertexBreak) continue;
        Rectangle(surface, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
        *last = p;
        drew = TRUE;
    }
    return drew;
}

// Each part is walked and drawn straight from the record; its first segment runs from its
// first vertex to itself, which a wide pen shows as a dot. A break ends the run of segments,
// and the next vertex starts a new one the same way; a ring is closed from the first vertex
// drawn to the last.
BOOL DrawParts(const ShapeRecord& record, const Layer& layer, HDC surface, BOOL closeRings,
               ImagePixel* last) {
    BOOL drew = FALSE;
    for (int32_t part = 0; part < record.partCount; ++part) {
        int32_t first = 0;
        int32_t end = 0;
        if (!ShapePartRange(record, part, &first, &end)) continue;
        BOOL started = FALSE;
        BOOL joined = FALSE;
        ImagePixel start{};
        ImagePixel previous{};
        for (int32_t k = first; k < end; ++k) {
            ImagePixel p{};
            const VertexResult result = VertexPixel(record, layer, k, &p);
            if (result == kVertexMissing) break;
            if (result == kVertexBreak) {
                joined = FALSE;
                continue;
            }
            if (!started) start = p;
            if (!joined) previous = p;
            DrawSegment(surface, previous, p);
            previous = p;
            started = TRUE;
            joined = TRUE;
        }
        if (!started) continue;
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
