// Colours and spans on 8-bit and 32-bit surfaces, and the lines that pens draw. Internal to
// platform/.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/drawing/drawing.h"
#include "platform/drawing/screen_surface.h"

namespace platform {

// A colour as each kind of surface stores it: a 32-bit pixel, or the nearest palette entry.
struct Ink {
    uint32_t argb;
    uint8_t index;
};
Ink InkFor(COLORREF colour);

// A context whose drawing lands somewhere: not one that still holds the stock 1x1 bitmap,
// which every new context shares. Drawing onto such a context changes nothing.
inline bool Drawable(const DrawingContext& dc) {
    if (dc.pixels == nullptr && dc.indexes == nullptr) return false;
    return dc.bitmap != &Drawing().stockBitmap;
}
// Tells the screen's front end, at the next chance, that the screen changed. Only memory
// contexts hold a bitmap, so they need no look at the screen.
inline void MarkDrawn(const DrawingContext& dc) {
    if (dc.bitmap == nullptr && &dc == &TheScreen().dc) TheScreen().drawn = true;
}

// Sets `count` bytes from `at`. A glyph's runs are a few bytes, for which a call to memset
// costs more than the stores: up to 16 take two to four stores that may overlap.
inline void FillBytes(uint8_t* at, int64_t count, uint8_t value) {
    if (count >= 4 && count <= 16) {
        const uint64_t eight = 0x0101010101010101ull * value;
        const auto four = static_cast<uint32_t>(eight);
        if (count >= 8) {
            std::memcpy(at, &eight, 8);
            std::memcpy(at + count - 8, &eight, 8);
        } else {
            std::memcpy(at, &four, 4);
            std::memcpy(at + count - 4, &four, 4);
        }
    } else if (count > 0 && count < 4) {
        at[0] = value;
        at[count / 2] = value;
        at[count - 1] = value;
    } else if (count > 16) {
        std::memset(at, value, static_cast<size_t>(count));
    }
}

// Fills columns [begin, end) of `row`, clipped to the surface.
void FillSpan(DrawingContext& dc, int64_t row, int64_t begin, int64_t end, Ink ink);

inline const PenObject& SelectedPen(const DrawingContext& dc) {
    return dc.pen != nullptr ? *dc.pen : Drawing().stockPen;
}

// The line of a width-1 pen, from `from` up to but not including `to`. Both return whether any
// pixel landed on the surface.
bool DrawThinLine(DrawingContext& dc, POINT from, POINT to, Ink ink);
// The line of a wider pen: its footprint on every pixel of the thin line, both ends included.
bool DrawWideLine(DrawingContext& dc, POINT from, POINT to, int width, Ink ink);
// The same line by the general route for any footprint: the thin run's extent on each row,
// merged row by row through the footprint's rows into one span per surface row. DrawWideLine
// stamps the footprint of the pens up to 8 pixels wide instead, which must draw exactly these
// pixels.
bool DrawWideLineByRows(DrawingContext& dc, POINT from, POINT to, int width, Ink ink);

}  // namespace platform
