// Lines: the pixel run of a segment, thin or stamped with a wide pen's footprint, and Polyline.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/drawing/raster.h"
#include "platform/drawing/shape_drawing.h"

using platform::Drawing;
using platform::Ink;

namespace {

// The pixels of a segment, one per step along its major (longer) axis: step i lies at
// major0 + majorSign * i and at minor0 + minorSign * floor((2 i minorLength + majorLength) /
// (2 majorLength)), the minor position rounded half up. 32-bit coordinates give lengths below
// 2^32 and products i * minorLength below 2^64, so unsigned 64 bits hold everything exactly.
struct Run {
    bool xMajor;
    int64_t major0, minor0;
    int majorSign, minorSign;
    uint64_t majorLength, minorLength;
};

Run RunOf(POINT from, POINT to) {
    const int64_t dx = int64_t{to.x} - from.x;
    const int64_t dy = int64_t{to.y} - from.y;
    Run run{};
    run.xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const int64_t dMajor = run.xMajor ? dx : dy;
    const int64_t dMinor = run.xMajor ? dy : dx;
    run.major0 = run.xMajor ? from.x : from.y;
    run.minor0 = run.xMajor ? from.y : from.x;
    run.majorSign = dMajor < 0 ? -1 : 1;
    run.minorSign = dMinor < 0 ? -1 : 1;
    run.majorLength = static_cast<uint64_t>(dMajor < 0 ? -dMajor : dMajor);
    run.minorLength = static_cast<uint64_t>(dMinor < 0 ? -dMinor : dMinor);
    return run;
}

// Walks the minor position step by step from any starting step, without division per step.
struct MinorWalk {
    uint64_t offset;     // floor((2 i minorLength + majorLength) / (2 majorLength))
    uint64_t remainder;  // the same quotient's remainder
    uint64_t twiceMinor, twiceMajor;

    MinorWalk(const Run& run, uint64_t step)
        : twiceMinor(2 * run.minorLength), twiceMajor(2 * run.majorLength) {
        if (run.majorLength == 0 || step == 0) {
            offset = 0;
            remainder = run.majorLength;
            return;
        }
        // 2 i m + M = 2 (a M + b) + M with i m = a M + b, so the quotient is a, plus 1 when
        // 2 b >= M; no intermediate passes 3 M.
        const uint64_t product = step * run.minorLength;
        const uint64_t a = product / run.majorLength;
        const uint64_t b = product % run.majorLength;
        const bool carry = 2 * b >= run.majorLength;
        offset = a + (carry ? 1 : 0);
        remainder = 2 * b + run.majorLength - (carry ? twiceMajor : 0);
    }
    void Next() {
        remainder += twiceMinor;
        if (remainder >= twiceMajor) {
            remainder -= twiceMajor;
            ++offset;
        }
    }
};

int64_t MinorAt(const Run& run, const MinorWalk& walk) {
    return run.minor0 + run.minorSign * static_cast<int64_t>(walk.offset);
}

// The steps in [first, last] whose major position lies in [low, high]; false when none does.
bool StepsWithin(const Run& run, int64_t first, int64_t last, int64_t low, int64_t high,
                 int64_t& begin, int64_t& end) {
    if (run.majorSign > 0) {
        begin = std::max(first, low - run.major0);
        end = std::min(last, high - run.major0);
    } else {
        begin = std::max(first, run.major0 - high);
        end = std::min(last, run.major0 - low);
    }
    return begin <= end;
}

// Steps begin to end lie inside the surface along the major axis; the minor position is
// tested per step. The pixel index moves by a fixed stride per step and per minor carry.
template <typename Pixel>
bool PlotRun(Pixel* pixels, int width, int height, const Run& run, int64_t begin, int64_t end,
             Pixel value) {
    const int64_t minorLimit = run.xMajor ? height : width;
    const int64_t majorStride = run.majorSign * (run.xMajor ? 1 : int64_t{width});
    const int64_t minorStride = run.minorSign * (run.xMajor ? int64_t{width} : 1);
    MinorWalk walk(run, static_cast<uint64_t>(begin));
    int64_t minor = MinorAt(run, walk);
    const int64_t major = run.major0 + run.majorSign * begin;
    int64_t at = run.xMajor ? minor * width + major : major * width + minor;
    bool drawn = false;
    for (int64_t step = begin; step <= end; ++step) {
        if (minor >= 0 && minor < minorLimit) {
            pixels[at] = value;
            drawn = true;
        } else if ((run.minorSign > 0) == (minor >= minorLimit)) {
            break;  // the minor position only moves one way: past the far edge, it stays out
        }
        at += majorStride;
        walk.remainder += walk.twiceMinor;
        if (walk.remainder >= walk.twiceMajor) {
            walk.remainder -= walk.twiceMajor;
            minor += run.minorSign;
            at += minorStride;
        }
    }
    return drawn;
}

// Row dy of the footprint of a pen `width` wide: the columns dx from `left` to `right` with
// (2 dx + o)^2 + (2 dy + o)^2 <= width^2, o being 1 for an even width (centred on a pixel
// corner) and 0 for an odd one. dy runs from -(width / 2) to (width - 1) / 2.
constexpr platform::PenRow FootprintRow(int32_t width, int32_t dy) {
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
    static constexpr std::array<platform::PenRow, Width> kRows = [] {
        std::array<platform::PenRow, Width> rows{};
        for (int k = 0; k < Width; ++k) {
            rows[static_cast<size_t>(k)] = FootprintRow(Width, static_cast<int32_t>(kLow + k));
        }
        return rows;
    }();
    static_assert(std::all_of(kRows.begin(), kRows.end(), [](const platform::PenRow& row) {
        return row.left >= kLow && row.right <= kHigh && row.left <= row.right;
    }));
};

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
            for (const platform::PenRow& row : Pen::kRows) {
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
        walk.remainder += walk.twiceMinor;
        if (walk.remainder >= walk.twiceMajor) {
            walk.remainder -= walk.twiceMajor;
            minor += run.minorSign;
            at += minorStride;
        }
    }
    return drawn;
}

template <int Width>
bool StampFootprint(DrawingContext& dc, POINT from, POINT to, Ink ink) {
    const Run run = RunOf(from, to);
    const int64_t majorLimit = run.xMajor ? dc.width : dc.height;
    int64_t begin = 0, end = 0;
    if (!StepsWithin(run, 0, static_cast<int64_t>(run.majorLength), -FixedFootprint<Width>::kHigh,
                     majorLimit - 1 - FixedFootprint<Width>::kLow, begin, end)) {
        return false;
    }
    if (dc.indexes != nullptr) {
        return StampFootprint<Width>(dc.indexes->data(), dc.width, dc.height, run, begin, end,
                                     ink.index);
    }
    return StampFootprint<Width>(dc.pixels->data(), dc.width, dc.height, run, begin, end, ink.argb);
}

// The rows of a pen's footprint, kept in `s` from the last width asked for.
const std::vector<platform::PenRow>& Footprint(platform::DrawingObjects& s, int width) {
    if (s.penFootprintWidth == width) return s.penFootprint;
    s.penFootprint.clear();
    for (int32_t dy = -(width / 2); dy <= (width - 1) / 2; ++dy) {
        s.penFootprint.push_back(FootprintRow(width, dy));
    }
    s.penFootprintWidth = width;
    return s.penFootprint;
}

// The ink of a pen's colour. The palette is fixed, so a colour's ink never changes, and the
// segments of a layer come one after another with one pen: the last answer is kept.
Ink PenInk(const PenObject& pen) {
    static COLORREF lastColour = CLR_INVALID;  // no pen has it: pens keep 24 bits of colour
    static Ink lastInk{};
    if (pen.colour != lastColour) {
        lastInk = platform::InkFor(pen.colour);
        lastColour = pen.colour;
    }
    return lastInk;
}

}  // namespace

namespace platform {

bool DrawThinLine(DrawingContext& dc, POINT from, POINT to, Ink ink) {
    const Run run = RunOf(from, to);
    if (run.majorLength == 0) return false;  // the last point is not drawn, so nothing is
    const int64_t majorLimit = run.xMajor ? dc.width : dc.height;
    int64_t begin = 0, end = 0;
    if (!StepsWithin(run, 0, static_cast<int64_t>(run.majorLength) - 1, 0, majorLimit - 1, begin,
                     end)) {
        return false;
    }
    if (dc.indexes != nullptr) {
        return PlotRun(dc.indexes->data(), dc.width, dc.height, run, begin, end, ink.index);
    }
    return PlotRun(dc.pixels->data(), dc.width, dc.height, run, begin, end, ink.argb);
}

bool DrawWideLine(DrawingContext& dc, POINT from, POINT to, int width, Ink ink) {
    switch (width) {
        case 1:
            return StampFootprint<1>(dc, from, to, ink);
        case 2:
            return StampFootprint<2>(dc, from, to, ink);
        case 3:
            return StampFootprint<3>(dc, from, to, ink);
        case 4:
            return StampFootprint<4>(dc, from, to, ink);
        case 5:
            return StampFootprint<5>(dc, from, to, ink);
        case 6:
            return StampFootprint<6>(dc, from, to, ink);
        case 7:
            return StampFootprint<7>(dc, from, to, ink);
        case 8:
            return StampFootprint<8>(dc, from, to, ink);
        default:
            return DrawWideLineByRows(dc, from, to, width, ink);
    }
}

bool DrawWideLineByRows(DrawingContext& dc, POINT from, POINT to, int width, Ink ink) {
    DrawingObjects& s = Drawing();
    const std::vector<PenRow>& footprint = Footprint(s, width);
    const int64_t reach = width / 2 + 1;  // no footprint pixel lies farther from its centre
    const Run run = RunOf(from, to);
    const int64_t majorLimit = run.xMajor ? dc.width : dc.height;
    int64_t begin = 0, end = 0;
    if (!StepsWithin(run, 0, static_cast<int64_t>(run.majorLength), -reach, majorLimit - 1 + reach,
                     begin, end)) {
        return false;
    }

    // First the leftmost and rightmost pixel of the thin run on each row that a footprint can
    // carry onto the surface: rows -reach to height - 1 + reach, stored from index 0.
    const size_t rows = static_cast<size_t>(dc.height + 2 * reach);
    if (s.spanLeft.size() < rows) {
        s.spanLeft.resize(rows);
        s.spanRight.resize(rows);
    }
    auto rowAt = [&](int64_t step) {
        return run.xMajor ? MinorAt(run, MinorWalk(run, static_cast<uint64_t>(step)))
                          : run.major0 + run.majorSign * step;
    };
    const int64_t firstRow = rowAt(begin), lastRow = rowAt(end);
    const int64_t runTop = std::max(std::min(firstRow, lastRow), -reach);
    const int64_t runBottom = std::min(std::max(firstRow, lastRow), dc.height - 1 + reach);
    if (runTop > runBottom) return false;
    int32_t* runLeft = s.spanLeft.data() + reach;  // indexed by row
    int32_t* runRight = s.spanRight.data() + reach;
    for (int64_t row = runTop; row <= runBottom; ++row) {
        runLeft[row] = INT32_MAX;
        runRight[row] = INT32_MIN;
    }
    MinorWalk walk(run, static_cast<uint64_t>(begin));
    for (int64_t step = begin; step <= end; ++step, walk.Next()) {
        const int64_t major = run.major0 + run.majorSign * step;
        const int64_t minor = MinorAt(run, walk);
        const int64_t x = run.xMajor ? major : minor;
        const int64_t y = run.xMajor ? minor : major;
        if (y < runTop || y > runBottom || x < -reach || x >= dc.width + reach) continue;
        // |x| stays within the surface width plus the reach, so the columns fit 32 bits.
        runLeft[y] = std::min(runLeft[y], static_cast<int32_t>(x));
        runRight[y] = std::max(runRight[y], static_cast<int32_t>(x));
    }

    // Then each surface row takes the leftmost and rightmost column that the footprint puts on
    // it from those rows. Along a run the footprints on one row touch or overlap (neighbouring
    // centres are one pixel apart and every footprint row holds its centre column or the one
    // left of it), so the columns between are all covered.
    const int64_t top = std::max<int64_t>(runTop + footprint.front().dy, 0);
    const int64_t bottom = std::min<int64_t>(runBottom + footprint.back().dy, dc.height - 1);
    bool drawn = false;
    uint8_t* const indexes = dc.indexes != nullptr ? dc.indexes->data() : nullptr;
    uint32_t* const pixels = dc.pixels != nullptr ? dc.pixels->data() : nullptr;
    for (int64_t row = top; row <= bottom; ++row) {
        int64_t left = INT64_MAX, right = INT64_MIN;
        for (const PenRow& pen : footprint) {
            const int64_t from = row - pen.dy;
            if (from < runTop || from > runBottom || runLeft[from] > runRight[from]) continue;
            left = std::min(left, int64_t{runLeft[from]} + pen.left);
            right = std::max(right, int64_t{runRight[from]} + pen.right);
        }
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, dc.width - 1);
        if (left > right) continue;
        // Already clipped, so straight into the row rather than through FillSpan.
        const int64_t at = row * dc.width + left;
        const auto count = static_cast<size_t>(right - left + 1);
        if (indexes != nullptr) {
            std::memset(indexes + at, ink.index, count);
        } else {
            std::fill_n(pixels + at, count, ink.argb);
        }
        drawn = true;
    }
    return drawn;
}

}  // namespace platform

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DrawingContext* to = platform::LiveDc(dc);
    if (to == nullptr || points == nullptr || count < 2) return FALSE;
    if (!platform::Drawable(*to)) return TRUE;
    const PenObject& pen = platform::SelectedPen(*to);
    const Ink ink = PenInk(pen);
    bool drawn = false;
    for (int i = 0; i + 1 < count; ++i) {
        drawn |= pen.width == 1
                     ? platform::DrawThinLine(*to, points[i], points[i + 1], ink)
                     : platform::DrawWideLine(*to, points[i], points[i + 1], pen.width, ink);
    }
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}
