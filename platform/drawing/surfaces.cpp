// Colours, spans and pixels on the surfaces of drawing contexts, 8-bit or 32-bit.
#include <algorithm>
#include <cstring>

#include "platform/drawing/palette.h"
#include "platform/drawing/raster.h"

namespace platform {

// Turns colours into what a surface stores, fills row spans, and reads or compares pixels. A
// COLORREF keeps red in its low byte while a 32-bit pixel keeps it in bits 16 to 23, so colours
// are swapped both on the way in and on the way out: COLORREF 0x000000FF becomes the pixel
// 0xFFFF0000. Where a context has `indexes`, those take precedence over `pixels`.
Ink InkFor(COLORREF colour) {
    const uint32_t rgb = SwapRedBlue(colour & 0x00FFFFFFu);
    return {0xFF000000u | rgb, NearestIndex(Drawing().paletteCache, rgb)};
}

// Clipping comes before any conversion to size_t, since a negative row or column would wrap to a
// huge offset.
void FillSpan(DrawingContext& dc, int64_t row, int64_t begin, int64_t end, Ink ink) {
    if (row < 0 || row >= dc.height) return;
    begin = std::max<int64_t>(begin, 0);
    end = std::min<int64_t>(end, dc.width);
    if (begin >= end) return;
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(dc.width);
    const auto first = static_cast<size_t>(begin);
    const auto count = static_cast<size_t>(end - begin);
    if (dc.indexes != nullptr) {
        std::memset(dc.indexes->data() + at + first, ink.index, count);
    } else {
        std::fill_n(dc.pixels->data() + at + first, count, ink.argb);
    }
}

}  // namespace platform

COLORREF GetPixel(HDC dc, int x, int y) {
    const DrawingContext* from = platform::LiveDc(dc);
    if (from == nullptr || x < 0 || y < 0 || x >= from->width || y >= from->height) {
        return CLR_INVALID;
    }
    // The checks above leave x and y non-negative and inside the surface, so the offset cannot
    // wrap.
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(from->width) + x;
    if (from->indexes != nullptr)
        return platform::SwapRedBlue(platform::kPalette[(*from->indexes)[at]]);
    if (from->pixels == nullptr) return CLR_INVALID;
    return platform::SwapRedBlue((*from->pixels)[at] & 0x00FFFFFFu);
}

BOOL SamePixels(HDC first, HDC second, int width, int height) {
    const DrawingContext* a = platform::LiveDc(first);
    const DrawingContext* b = platform::LiveDc(second);
    if (a == nullptr || b == nullptr || a->pixels == nullptr || b->pixels == nullptr || width < 0 ||
        height < 0 || width > a->width || width > b->width || height > a->height ||
        height > b->height) {
        return FALSE;
    }
    for (int y = 0; y < height; ++y) {
        const uint32_t* rowA = a->pixels->data() + static_cast<size_t>(y) * a->width;
        const uint32_t* rowB = b->pixels->data() + static_cast<size_t>(y) * b->width;
        for (int x = 0; x < width; ++x) {
            // The top byte is masked out, so pixels differing only there count as equal. A zero
            // width or height compares nothing and gives TRUE.
            if (((rowA[x] ^ rowB[x]) & 0x00FFFFFFu) != 0) return FALSE;
        }
    }
    return TRUE;
}
