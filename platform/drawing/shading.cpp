// ShadeRect: a rectangle recoloured by luminance, as a night view of the screen.
#include <algorithm>
#include <cstdint>

#include "platform/drawing/drawing.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/raster.h"

namespace {

// One channel of `light` and `dark` (a COLORREF) at `shift`, mixed by luminance 0 to 255.
uint32_t Mix(COLORREF light, COLORREF dark, int shift, uint32_t luminance) {
    const auto from = static_cast<int32_t>((dark >> shift) & 0xFF);
    const auto to = static_cast<int32_t>((light >> shift) & 0xFF);
    return static_cast<uint32_t>(from + (to - from) * static_cast<int32_t>(luminance) / 255);
}

}  // namespace

BOOL ShadeRect(HDC dc, int x, int y, int width, int height, COLORREF light, COLORREF dark) {
    DrawingContext* to = platform::LiveDc(dc);
    if (to == nullptr || to->pixels == nullptr) return FALSE;
    if (width <= 0 || height <= 0 || !platform::Drawable(*to)) return TRUE;
    const int64_t left = std::max(x, 0);
    const int64_t right = std::min<int64_t>(int64_t{x} + width, to->width);
    const int64_t top = std::max(y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{y} + height, to->height);
    if (left >= right || top >= bottom) return TRUE;
    // Every luminance's colour once, then a table look-up per pixel.
    uint32_t shades[256];
    for (uint32_t luminance = 0; luminance < 256; ++luminance) {
        shades[luminance] = Mix(light, dark, 0, luminance) << 16 |
                            Mix(light, dark, 8, luminance) << 8 | Mix(light, dark, 16, luminance);
    }
    std::vector<uint32_t>& pixels = *to->pixels;
    for (int64_t row = top; row < bottom; ++row) {
        uint32_t* at = pixels.data() + row * to->width;
        for (int64_t column = left; column < right; ++column) {
            const uint32_t pixel = at[column];
            // ITU-R BT.601 weights in 1/256ths: 77 + 150 + 29.
            const uint32_t luminance =
                (77 * (pixel >> 16 & 0xFF) + 150 * (pixel >> 8 & 0xFF) + 29 * (pixel & 0xFF)) >> 8;
            at[column] = (pixel & 0xFF000000u) | shades[luminance];
        }
    }
    platform::MarkDrawn(*to);
    return TRUE;
}
