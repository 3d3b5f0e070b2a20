// A wide pen's footprint and its stamps along a segment's run: the fixed footprints of the
// narrow pens, known when compiled, and the rows of any other width. Internal to
// platform/drawing/.
#pragma once

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/drawing/raster.h"
#include "platform/drawing/segment_runs.h"

namespace platform::lines {

// Row dy of the footprint of a pen `width` wide: the columns dx from `left` to `right` with
// (2 dx + o)^2 + (2 dy + o)^2 <= width^2, o being 1 for an even width (centred on a pixel
// corner) and 0 for an odd one. dy runs from -(width / 2) to (width - 1) / 2.
constexpr PenRow FootprintRow(int32_t width, int32_t dy) {
    const int64_t offset = width % 2 == 0 ? 1 : 0;
    const int64_t across = 2 * int64_t{dy} + offset;
    const int64_t room = int64_t{width} * width - across * across;  // >= 0, >= 1 when even
    // The largest u with u * u <= room, then the largest of the form 2 dx + offset.
    int64_t u = 0;
    for (int64_t high = int64_t{width} + 1; u + 1 < high;) {
        const int64_t middle = (u + high) / 2;
        (middle * middle <= room ? u : high) = middle;
    }
    if ((u - offset) % 2 != 0) --u;
    const auto right = static_cast<int32_t>((u - offset) / 2);
    return {dy, offset != 0 ? -right - 1 : -right, right};
}

// The footprints of the pen widths that layers are drawn with, known when compiled, so that a
// stamp is a few fixed-size stores. Every pixel lies within kLow to kHigh of the centre on
// both axes.
template <int Width>
struct FixedFootprint {
    static constexpr int64_t kLow = -(Width / 2);
    static constexpr int64_t kHigh = (Width - 1) / 2;
    static constexpr std::array<PenRow, Width> kRows = [] {
        std::array<PenRow, Width> rows{};
        for (int k = 0; k < Width; ++k) {
            rows[static_cast<size_t>(k)] = FootprintRow(Width, static_cast<int32_t>(kLow + k));
        }
        return rows;
    }();
    static_assert(std::all_of(kRows.begin(), kRows.end(), [](const PenRow& row) {
        return row.left >= kLow && row.right <= kHigh && row.left <= row.right;
    }));
};

// `fixed.template operator()<W>()` for the fixed footprint W among `Widths` that equals
// `width`, else `other()`.
template <int... Widths, typename Fixed, typename Other>
bool WithFixedFootprint(std::integer_sequence<int, Widths...>, int width, Fixed fixed,
                        Other other) {
    bool drawn = false;
    const bool fixedWidth =
        ((width == Widths && (drawn = fixed.template operator()<Widths>(), true)) || ...);
    return fixedWidth ? drawn : other();
}

// The footprint around `centre`, one row after another, each row's length a constant.
template <int Width, typename Pixel, size_t... Row>
void StampRows(Pixel* centre, int64_t columns, Pixel value, std::index_sequence<Row...>) {
    using Pen = FixedFootprint<Width>;
    (std::fill_n(centre + Pen::kRows[Row].dy * columns + Pen::kRows[Row].left,
                 Pen::kRows[Row].right - Pen::kRows[Row].left + 1, value),
     ...);
}

// A fixed footprint stamped on every step from begin to end; the steps lie inside the surface
// along the major axis, give or take the footprint. A stamp that lies whole on the surface,
// as nearly all do, is written without further tests; one across an edge is clipped row by
// row. Stamping covers what the row merge of DrawWideLineByRows fills: along a run the
// footprints on one row touch or overlap, so their union has no gaps on any row.
template <int Width, typename Pixel>
bool StampFootprint(Pixel* pixels, int width, int height, const Run& run, int64_t begin,
                    int64_t end, Pixel value) {
    using Pen = FixedFootprint<Width>;
    const int64_t columns = width;
    const int64_t majorLimit = run.xMajor ? width : height;
    const int64_t minorLimit = run.xMajor ? height : width;
    const int64_t majorStride = run.majorSign * (run.xMajor ? 1 : columns);
    const int64_t minorStride = run.minorSign * (run.xMajor ? columns : 1);
    MinorWalk walk(run, static_cast<uint64_t>(begin));
    int64_t major = run.major0 + run.majorSign * begin;
    int64_t minor = MinorAt(run, walk);
    int64_t at = run.xMajor ? minor * columns + major : major * columns + minor;
    bool drawn = false;
    for (int64_t step = begin; step <= end; ++step) {
        if (major + Pen::kLow >= 0 && major + Pen::kHigh < majorLimit && minor + Pen::kLow >= 0 &&
            minor + Pen::kHigh < minorLimit) {
            StampRows<Width>(pixels + at, columns, value, std::make_index_sequence<Width>());
            drawn = true;
        } else {
            const int64_t x = run.xMajor ? major : minor;
            const int64_t y = run.xMajor ? minor : major;
            for (const PenRow& row : Pen::kRows) {
                const int64_t line = y + row.dy;
                const int64_t left = std::max<int64_t>(x + row.left, 0);
                const int64_t right = std::min<int64_t>(x + row.right, columns - 1);
                if (line < 0 || line >= height || left > right) continue;
                std::fill_n(pixels + line * columns + left, right - left + 1, value);
                drawn = true;
            }
        }
        major += run.majorSign;
        at += majorStride;
        if (walk.Next()) {
            minor += run.minorSign;
            at += minorStride;
        }
    }
    return drawn;
}

// The stamps of steps `first` to the end of the segment (0: both ends included).
template <int Width>
bool StampFootprint(DrawingContext& dc, POINT from, POINT to, int64_t first, Ink ink) {
    const Run run = RunOf(from, to);
    const int64_t majorLimit = run.xMajor ? dc.width : dc.height;
    int64_t begin = 0, end = 0;
    if (!StepsWithin(run, first, static_cast<int64_t>(run.majorLength),
                     -FixedFootprint<Width>::kHigh, majorLimit - 1 - FixedFootprint<Width>::kLow,
                     begin, end)) {
        return false;
    }
    if (dc.indexes != nullptr) {
        return StampFootprint<Width>(dc.indexes->data(), dc.width, dc.height, run, begin, end,
                                     ink.index);
    }
    return StampFootprint<Width>(dc.pixels->data(), dc.width, dc.height, run, begin, end, ink.argb);
}

// The rows of a pen's footprint, kept in `s` from the last width asked for.
const std::vector<PenRow>& Footprint(DrawingObjects& s, int width);

}  // namespace platform::lines
