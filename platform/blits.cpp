// BitBlt and StretchBlt: fills and scaled copies between the screen and memory bitmaps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/drawing.h"
#include "platform/platform_state.h"

using platform::State;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;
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

uint32_t* Row(const DrawingContext& dc, int row) {
    return dc.pixels->data() + static_cast<size_t>(row) * static_cast<size_t>(dc.width);
}

void MarkDrawn(const DrawingContext& dc) {
    if (&dc == &State().screenDc) State().screenDrawn = true;
}

void Fill(DrawingContext& dc, int x, int y, int width, int height, uint32_t colour) {
    if (width <= 0 || height <= 0) return;
    Range columns = Clip(x, width, dc.width);
    Range rows = Clip(y, height, dc.height);
    if (columns.Empty() || rows.Empty()) return;
    for (int row = rows.begin; row < rows.end; ++row) {
        std::fill(Row(dc, row) + columns.begin, Row(dc, row) + columns.end, colour);
    }
    MarkDrawn(dc);
}

// Nearest neighbour by pixel centres: destination offset d in [0, length) takes source
// coordinate start + floor((d + 0.5) * sourceLength / length), computed exactly as
// start + (2d + 1) * sourceLength / (2 * length). At x2 every source pixel covers two
// destination pixels; at x1/2 the destination takes source pixels 1, 3, 5, ...
// d < length <= INT_MAX and sourceLength <= INT_MAX keep the product below 2^63.
int64_t SourceAt(int64_t start, int64_t d, int64_t sourceLength, int64_t length) {
    return start + (2 * d + 1) * sourceLength / (2 * length);
}

// Source and destination rows never overlap (a copy within one surface reads a snapshot).
void CopyRow(uint32_t* __restrict out, const uint32_t* __restrict in, size_t count, uint32_t mask) {
    if (mask == 0) {
        std::memcpy(out, in, count * sizeof *out);
    } else {
        for (size_t i = 0; i < count; ++i) out[i] = in[i] ^ mask;
    }
}

}  // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
    DrawingContext* to = platform::LiveDc(dest);
    if (to == nullptr) return FALSE;
    if (rop == WHITENESS || rop == BLACKNESS) {
        Fill(*to, x, y, width, height, rop == WHITENESS ? kWhite : kBlack);
        return TRUE;
    }
    if (rop != SRCCOPY && rop != NOTSRCCOPY) return FALSE;
    const DrawingContext* from = platform::LiveDc(source);
    if (from == nullptr) return FALSE;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return TRUE;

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

    // A copy within one surface reads from a snapshot, so no row is read after it was written.
    const uint32_t* sourcePixels = from->pixels->data();
    if (from->pixels == to->pixels) {
        s.stretchSource.assign(from->pixels->begin(), from->pixels->end());
        sourcePixels = s.stretchSource.data();
    }

    const uint32_t mask = rop == NOTSRCCOPY ? kColourBits : 0;
    const size_t count = sourceColumns.size();
    const int32_t* map = sourceColumns.data();
    const bool unscaled = sourceWidth == width;  // consecutive source columns
    bool drawn = false;
    Range rows = Clip(y, height, to->height);
    for (int row = rows.begin; row < rows.end; ++row) {
        int64_t at = SourceAt(sourceY, row - int64_t{y}, sourceHeight, height);
        if (at < 0) continue;
        if (at >= from->height) break;
        const uint32_t* in =
            sourcePixels + static_cast<size_t>(at) * static_cast<size_t>(from->width);
        uint32_t* out = Row(*to, row) + first;
        if (unscaled) {
            CopyRow(out, in + map[0], count, mask);
        } else {
            for (size_t i = 0; i < count; ++i) out[i] = in[map[i]] ^ mask;
        }
        drawn = true;
    }
    if (drawn) MarkDrawn(*to);
    return TRUE;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop) {
    return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
