// Draws one shapefile record and its label onto MapSurface with the pen, text colour and
// background mode already selected there.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/shape_reader.h"

// Points and multipoints as 6-pixel rectangles around their pixels; polylines and polygons
// segment by segment, each part on its own, polygon rings closed from their first vertex to
// their last; other types draw nothing. Vertices go through ProjectToPixel, X as longitude;
// a layer in a projected `system` has each vertex turned into degrees first (null: the
// vertices are degrees), and one PROJ cannot place is drawn off the image.
// When `labelFieldPresent` and labelsOn are set and the record drew something, `labelText`
// is drawn in the 80 x 15 rectangle 4 pixels below and right of the last vertex drawn.
void DrawShapeRecord(const ShapeRecord& record, LPCWSTR labelText, int32_t labelFieldPresent,
                     HGEOSYSTEM system);

// FALSE when nothing DrawShapeRecord would draw for the record (its lines and points, its
// label) can reach a surface of `width` x `height` pixels: every vertex lies too far off it.
// TRUE for a layer in a projected `system`, whose vertices are not checked.
BOOL RecordMayReachSurface(const ShapeRecord& record, HGEOSYSTEM system, int32_t width,
                           int32_t height);
