// GatherPixels: a row of pixels each taken from its own place of a 32-bit surface.
#include "platform/drawing/drawing.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/raster.h"

// Entry i goes to column x + i of row y, from (sourceXs[i], sourceYs[i]); both arrays need `count`
// entries. FALSE means a dead context or a surface that is not 32-bit; a call that is clipped away
// whole still returns TRUE.
BOOL GatherPixels(HDC dest, int x, int y, int count, HDC source, const int32_t* sourceXs,
                  const int32_t* sourceYs) {
    DrawingContext* to = platform::LiveDc(dest);
    DrawingContext* from = platform::LiveDc(source);
    if (to == nullptr || from == nullptr || to->pixels == nullptr || from->pixels == nullptr ||
        to->indexes != nullptr || from->indexes != nullptr) {
        return FALSE;
    }
    if (!platform::Drawable(*to) || y < 0 || y >= to->height || count <= 0) return TRUE;
    uint32_t* row = to->pixels->data() + static_cast<size_t>(y) * to->width;
    const uint32_t* in = from->pixels->data();
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        // In 64 bits, as x + i could overflow an int.
        const int64_t column = int64_t{x} + i;
        const int32_t sx = sourceXs[i];
        const int32_t sy = sourceYs[i];
        // A skipped entry leaves its destination pixel as it was: with x = -2, entries 0 and 1 are
        // dropped and entry 2 lands in column 0.
        if (column < 0 || column >= to->width || sx < 0 || sy < 0 || sx >= from->width ||
            sy >= from->height) {
            continue;
        }
        row[column] = in[static_cast<size_t>(sy) * from->width + sx];
        drawn = true;
    }
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}
