// Rectangle: a white inside under the selected pen's outline.
#include <algorithm>
#include <utility>

#include "platform/drawing/raster.h"
#include "platform/drawing/shape_drawing.h"

using platform::Ink;

// Puts the corners in order, fills the inside white row by row, then draws the outline over it: by
// spans for a width-1 pen, by four wide lines for other widths. A context that is not live gives
// FALSE, while an empty rectangle or a context that cannot be drawn on gives TRUE and leaves
// everything as it was.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DrawingContext* to = platform::LiveDc(dc);
    if (to == nullptr) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (left == right || top == bottom || !platform::Drawable(*to)) return TRUE;

    // The edge pixels run from (left, top) to (lastX, lastY); the inside is between them.
    const int64_t lastX = int64_t{right} - 1;
    const int64_t lastY = int64_t{bottom} - 1;
    // Rows are cut to the surface here, so a huge rectangle loops over visible rows only; FillSpan
    // cuts the columns.
    const int64_t firstRow = std::max<int64_t>(top, 0);
    const int64_t endRow = std::min<int64_t>(bottom, to->height);
    const Ink white = platform::InkFor(0xFFFFFF);
    // With top 2 and bottom 6, lastY is 5 and the inside is rows 3 and 4.
    for (int64_t row = std::max<int64_t>(firstRow, int64_t{top} + 1); row < std::min(endRow, lastY);
         ++row) {
        platform::FillSpan(*to, row, int64_t{left} + 1, lastX, white);
    }

    const PenObject& pen = platform::SelectedPen(*to);
    const Ink ink = platform::InkFor(pen.colour);
    if (pen.width == 1) {
        for (int64_t row = firstRow; row < endRow; ++row) {
            if (row == top || row == lastY) {
                platform::FillSpan(*to, row, left, right, ink);
            } else {
                platform::FillSpan(*to, row, left, int64_t{left} + 1, ink);
                platform::FillSpan(*to, row, lastX, right, ink);
            }
        }
    } else {
        // The first corner is repeated to close the path. The wide footprint is centred on the
        // edge pixels, so it also covers pixels outside the rectangle and part of the white.
        const POINT corners[] = {{left, top},
                                 {static_cast<LONG>(lastX), top},
                                 {static_cast<LONG>(lastX), static_cast<LONG>(lastY)},
                                 {left, static_cast<LONG>(lastY)},
                                 {left, top}};
        for (int i = 0; i < 4; ++i) {
            platform::DrawWideLine(*to, corners[i], corners[i + 1], pen.width, ink);
        }
    }
    platform::MarkDrawn(*to);
    return TRUE;
}
