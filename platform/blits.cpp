// BitBlt and StretchBlt: fills and scaled copies between the screen and memory bitmaps, 32-bit
// or 8-bit. Copies onto an 8-bit surface take the palette entry nearest each colour.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/drawing.h"
#include "platform/palette.h"
#include "platform/platform_state.h"
#include "platform/raster.h"

using platform::State;

namespace {

constexpr uint32_t kColourBits = 0x00FFFFFFu;  // NOTSRCCOPY inverts the colour, keeps alpha

struct Range {
    int begin;
    int end;
    bool Empty() const { return begin >= end; }
};

// The part of [start, start + length) that lies in [0, limit).
Range Clip(int start, int length, int limit) {
    int64_t begin = std::max<int64_t>(start, 0);
    int64_t end = std::min<int64_t>(int64_t{start} + length, limit);
    return {static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
}

void Fill(DrawingContext& dc, int x, int y, int width, int height, COLORREF colour) {
    if (width <= 0 || height <= 0 || !platform::Drawable(dc)) return;
    Range columns = Clip(x, width, dc.width);
    Range rows = Clip(y, height, dc.height);
    if (columns.Empty() || rows.Empty()) return;
    const platform::Ink ink = platform::InkFor(colour);
    for (int row = rows.begin; row < rows.end; ++row) {
        platform::FillSpan(dc, row, columns.begin, columns.end, ink);
    }
    platform::MarkDrawn(dc);
}

// Nearest neighbour by pixel centres: destination offset d in [0, length) takes source
// coordinate start + floor((d + 0.5) * sourceLength / length), computed exactly as
// start + (2d + 1) * sourceLength / (2 * length). At x2 every source pixel covers two
// destination pixels; at x1/2 the destination takes source pixels 1, 3, 5, ...
// d < length <= INT_MAX and sourceLength <= INT_MAX keep the product below 2^63.
int64_t SourceAt(int64_t start, int64_t d, int64_t sourceLength, int64_t length) {
    return start + (2 * d + 1) * sourceLength / (2 * length);
}

// Which destination pixels are drawn and the source pixel of each.
struct Mapping {
    Range rows;
    int y, height, sourceY, sourceHeight;
    int first;           // the first destination column drawn
    const int32_t* map;  // the source column of each column drawn
    size_t count;        // columns drawn
    bool unscaled;       // consecutive source columns
};

// Copies the mapped pixels row by row, each through `convert`; a plain copy between surfaces
// of one depth is a memcpy per row. Source and destination rows never overlap (a copy within
// one surface reads a snapshot). Returns whether any row was drawn.
template <typename In, typename Out, typename Convert>
bool CopyPixels(const Mapping& m, const In* source, int sourceWidth, int sourceHeight, Out* dest,
                int destWidth, bool plain, Convert convert) {
    bool drawn = false;
    for (int row = m.rows.begin; row < m.rows.end; ++row) {
        int64_t at = SourceAt(m.sourceY, row - int64_t{m.y}, m.sourceHeight, m.height);
        if (at < 0) continue;
        if (at >= sourceHeight) break;
        const In* __restrict in =
            source + static_cast<size_t>(at) * static_cast<size_t>(sourceWidth);
        Out* __restrict out =
            dest + static_cast<size_t>(row) * static_cast<size_t>(destWidth) + m.first;
        if (m.unscaled) {
            in += m.map[0];
            if constexpr (sizeof(In) == sizeof(Out)) {
                if (plain) {
                    std::memcpy(out, in, m.count * sizeof *out);
                    drawn = true;
                    continue;
                }
            }
            for (size_t i = 0; i < m.count; ++i) out[i] = convert(in[i]);
        } else {
            for (size_t i = 0; i < m.count; ++i) out[i] = convert(in[m.map[i]]);
        }
        drawn = true;
    }
    return drawn;
}

// 32-bit pixels onto palette indexes. Neighbouring pixels mostly share a colour, and the
// cache answers most of the rest.
struct ToIndex {
    platform::PaletteCache* cache;
    uint32_t mask;
    uint32_t last = 0xFFFFFFFFu;  // no colour: the alpha bits never match a masked pixel
    uint8_t lastIndex = 0;
    uint8_t operator()(uint32_t pixel) {
        const uint32_t colour = (pixel ^ mask) & kColourBits;
        if (colour != last) {
            last = colour;
            lastIndex = platform::NearestIndex(*cache, colour);
        }
        return lastIndex;
    }
};

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    DrawingContext* to = platform::LiveDc(dest);
    if (to == nullptr) return FALSE;
    if (rop == WHITENESS || rop == BLACKNESS) {
        Fill(*to, x, y, width, height, rop == WHITENESS ? 0xFFFFFF : 0x000000);
        return TRUE;
    }
    if (rop != SRCCOPY && rop != NOTSRCCOPY) return FALSE;
    const DrawingContext* from = platform::LiveDc(source);
    if (from == nullptr) return FALSE;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return TRUE;
    if (!platform::Drawable(*to)) return TRUE;

    // The destination columns drawn and the source column of each. The mapping never
    // decreases, so the columns whose source lies inside the source surface form one run.
    platform::PlatformState& s = State();
    std::vector<int32_t>& sourceColumns = s.stretchColumns;
    sourceColumns.clear();
    Range columns = Clip(x, width, to->width);
    int first = columns.begin;
    for (int column = columns.begin; column < columns.end; ++column) {
        int64_t at = SourceAt(sourceX, column - int64_t{x}, sourceWidth, width);
        if (at < 0) {
            first = column + 1;
            continue;
        }
        if (at >= from->width) break;
        sourceColumns.push_back(static_cast<int32_t>(at));
    }
    if (sourceColumns.empty()) return TRUE;

    const Mapping m{Clip(y, height, to->height),
                    y,
                    height,
                    sourceY,
                    sourceHeight,
                    first,
                    sourceColumns.data(),
                    sourceColumns.size(),
                    sourceWidth == width};
    const uint32_t mask = rop == NOTSRCCOPY ? kColourBits : 0;
    const bool plain = mask == 0;
    bool drawn = false;
    if (from->indexes == nullptr) {
        // A copy within one surface reads from a snapshot, so no row is read after it was
        // written.
        const uint32_t* in = from->pixels->data();
        if (from->pixels == to->pixels) {
            s.stretchSource.assign(from->pixels->begin(), from->pixels->end());
            in = s.stretchSource.data();
        }
        if (to->indexes == nullptr) {
            drawn = CopyPixels(m, in, from->width, from->height, to->pixels->data(), to->width,
                               plain, [mask](uint32_t pixel) { return pixel ^ mask; });
        } else {
            drawn = CopyPixels(m, in, from->width, from->height, to->indexes->data(), to->width,
                               false, ToIndex{&s.paletteCache, mask});
        }
    } else {
        const uint8_t* in = from->indexes->data();
        if (from->indexes == to->indexes) {
            s.stretchSourceIndexes.assign(from->indexes->begin(), from->indexes->end());
            in = s.stretchSourceIndexes.data();
        }
        if (to->indexes == nullptr) {
            std::array<uint32_t, 256> colours;
            for (int i = 0; i < 256; ++i) {
                colours[i] = platform::PaletteArgb(static_cast<uint8_t>(i)) ^ mask;
            }
            drawn = CopyPixels(m, in, from->width, from->height, to->pixels->data(), to->width,
                               false, [&colours](uint8_t index) { return colours[index]; });
        } else {
            std::array<uint8_t, 256> inverse;
            for (int i = 0; i < 256; ++i) {
                inverse[i] = plain ? static_cast<uint8_t>(i)
                                   : platform::NearestIndex(s.paletteCache,
                                                            platform::kPalette[i] ^ kColourBits);
            }
            drawn = CopyPixels(m, in, from->width, from->height, to->indexes->data(), to->width,
                               plain, [&inverse](uint8_t index) { return inverse[index]; });
        }
    }
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
