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

// One step of a run whose pixels all lie on the surface: the pixel index moves by the major
// stride, and by the minor stride when the rounded minor position moves on. Within a surface
// every length fits 32 bits and twice it too. The choices are masks rather than branches: the
// directions of a layer's segments follow no pattern a branch could learn.
struct InsideRun {
    int64_t majorStride, minorStride;
    int32_t majorLength;
    int32_t remainder, twiceMinor, twiceMajor;

    InsideRun(POINT from, POINT to, int64_t columns) {
        const int32_t dx = to.x - from.x;
        const int32_t dy = to.y - from.y;
        const int32_t xSign = dx >> 31;  // -1 when negative, else 0
        const int32_t ySign = dy >> 31;
        const int32_t ax = (dx ^ xSign) - xSign;
        const int32_t ay = (dy ^ ySign) - ySign;
        const int64_t xStride = (int64_t{1} ^ xSign) - xSign;
        const int64_t yStride = (columns ^ ySign) - ySign;
        const int64_t yMajor = -static_cast<int64_t>(ay > ax);  // all ones when y is major
        majorStride = (xStride & ~yMajor) | (yStride & yMajor);
        minorStride = (yStride & ~yMajor) | (xStride & yMajor);
        const auto yMajor32 = static_cast<int32_t>(yMajor);
        majorLength = (ax & ~yMajor32) | (ay & yMajor32);
        twiceMinor = 2 * ((ay & ~yMajor32) | (ax & yMajor32));
        twiceMajor = 2 * majorLength;
        remainder = majorLength;  // MinorWalk at step 0
    }
    int64_t Next() {
        remainder += twiceMinor;
        const int32_t carry = -static_cast<int32_t>(remainder >= twiceMajor);
        remainder -= twiceMajor & carry;
        return majorStride + (minorStride & carry);
    }
};

// Steps `begin` to `end` - 1 of the run from `at`, its step 0, each plotted with `plot`. A
// run of up to four steps, as most of a road layer's are, takes four plots whatever its
// length, so that nothing waits on a guess of where it ends: the plots past its last step
// plot that step again, which changes nothing, as every plot of a Polyline has one ink.
template <typename Pixel, typename Plot>
void PlotSteps(InsideRun& run, Pixel* at, int32_t begin, int32_t end, Plot plot) {
    if (begin == 1) at += run.Next();
    const int32_t count = end - begin;
    if (count <= 0) return;
    if (count <= 4) {
        plot(at);
        for (int32_t k = 1; k < 4; ++k) {
            const int64_t move = run.Next();
            at += move & -static_cast<int64_t>(k < count);
            plot(at);
        }
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        plot(at);
        at += run.Next();
    }
}

// The runs of segments reaching at most kShortReach pixels along either axis, as most of a
// road layer's do, worked out once for a surface width by InsideRun itself: the offsets from
// a segment's first pixel of the four plots PlotSteps makes for its steps 0 to length - 1 (a
// thin line) and 1 to length (a wide pen's stamps after a join), so that such a segment is
// a table look-up and four plots.
constexpr int32_t kShortReach = 4;
constexpr int32_t kShortSide = 2 * kShortReach + 1;

struct ShortRun {
    int32_t length;
    int64_t thin[4];
    int64_t joined[4];
};

struct ShortRuns {
    int64_t columns = -1;
    ShortRun runs[kShortSide * kShortSide];
};

const ShortRuns& ShortRunsFor(int64_t columns) {
    static ShortRuns table;
    if (table.columns == columns) return table;
    for (int32_t dy = -kShortReach; dy <= kShortReach; ++dy) {
        for (int32_t dx = -kShortReach; dx <= kShortReach; ++dx) {
            InsideRun run({0, 0}, {dx, dy}, columns);
            int64_t step[kShortReach + 1] = {};
            for (int32_t k = 1; k <= kShortReach; ++k) step[k] = step[k - 1] + run.Next();
            ShortRun& entry = table.runs[(dy + kShortReach) * kShortSide + dx + kShortReach];
            entry.length = run.majorLength;
            const int32_t lastThin = run.majorLength > 0 ? run.majorLength - 1 : 0;
            for (int32_t k = 0; k < 4; ++k) {
                entry.thin[k] = step[std::min(k, lastThin)];
                entry.joined[k] = step[std::min(k + 1, run.majorLength)];
            }
        }
    }
    table.columns = columns;
    return table;
}

// The entry of a segment from `from` to `to`, or null when it reaches farther.
const ShortRun* ShortRunOf(const ShortRuns& table, POINT from, POINT to) {
    const auto column = static_cast<uint32_t>(to.x - from.x + kShortReach);
    const auto row = static_cast<uint32_t>(to.y - from.y + kShortReach);
    if (column >= kShortSide || row >= kShortSide) return nullptr;
    return &table.runs[row * kShortSide + column];
}

// Whether a pixel widened by `low` and `high` on each axis lies on the surface. A segment
// whose two ends do lies on it whole: its run stays inside the box of its ends.
bool Holds(const DrawingContext& dc, POINT p, int64_t low, int64_t high) {
    return int64_t{p.x} + low >= 0 && int64_t{p.x} + high < dc.width && int64_t{p.y} + low >= 0 &&
           int64_t{p.y} + high < dc.height;
}

// DrawThinLine for each segment, the ones that lie on the surface without any test per pixel.
template <typename Pixel>
bool DrawThinChain(DrawingContext& dc, Pixel* pixels, const POINT* points, int count, Ink ink,
                   Pixel value) {
    const int64_t columns = dc.width;
    const ShortRuns& shortRuns = ShortRunsFor(columns);
    bool drawn = false;
    bool fromHeld = Holds(dc, points[0], 0, 0);
    for (int i = 0; i + 1 < count; ++i) {
        const POINT from = points[i], to = points[i + 1];
        const bool toHeld = Holds(dc, to, 0, 0);
        const bool held = fromHeld && toHeld;
        fromHeld = toHeld;
        if (!held) {
            drawn |= platform::DrawThinLine(dc, from, to, ink);
            continue;
        }
        Pixel* at = pixels + from.y * columns + from.x;
        if (const ShortRun* run = ShortRunOf(shortRuns, from, to)) {
            if (run->length > 0) {
                for (const int64_t offset : run->thin) at[offset] = value;
                drawn = true;
            }
            continue;
        }
        InsideRun run(from, to, columns);
        PlotSteps(run, at, 0, run.majorLength, [value](Pixel* pixel) { *pixel = value; });
        drawn |= run.majorLength > 0;
    }
    return drawn;
}

// The footprint stamped along each segment. Consecutive segments share a point, whose stamp
// the earlier one ends with: the later one starts a step further on. The pixels are the same,
// as every stamp of one Polyline has the same ink.
template <int Width, typename Pixel>
bool StampChain(DrawingContext& dc, Pixel* pixels, const POINT* points, int count, Ink ink,
                Pixel value) {
    using Pen = FixedFootprint<Width>;
    const int64_t columns = dc.width;
    const ShortRuns& shortRuns = ShortRunsFor(columns);
    bool drawn = false;
    bool fromHeld = Holds(dc, points[0], Pen::kLow, Pen::kHigh);
    for (int i = 0; i + 1 < count; ++i) {
        const POINT from = points[i], to = points[i + 1];
        const int32_t first = i == 0 ? 0 : 1;
        const bool toHeld = Holds(dc, to, Pen::kLow, Pen::kHigh);
        const bool held = fromHeld && toHeld;
        fromHeld = toHeld;
        if (!held) {
            drawn |= StampFootprint<Width>(dc, from, to, first, ink);
            continue;
        }
        Pixel* at = pixels + from.y * columns + from.x;
        const ShortRun* shortRun = first == 1 ? ShortRunOf(shortRuns, from, to) : nullptr;
        if (shortRun != nullptr) {
            if (shortRun->length > 0) {
                for (const int64_t offset : shortRun->joined) {
                    StampRows<Width>(at + offset, columns, value,
                                     std::make_index_sequence<Width>());
                }
                drawn = true;
            }
            continue;
        }
        InsideRun run(from, to, columns);
        PlotSteps(run, at, first, run.majorLength + 1, [columns, value](Pixel* pixel) {
            StampRows<Width>(pixel, columns, value, std::make_index_sequence<Width>());
        });
        drawn |= first <= run.majorLength;
    }
    return drawn;
}

template <typename Pixel>
bool DrawWideChain(DrawingContext& dc, Pixel* pixels, const POINT* points, int count, int width,
                   Ink ink, Pixel value) {
    switch (width) {
        case 2:
            return StampChain<2>(dc, pixels, points, count, ink, value);
        case 3:
            return StampChain<3>(dc, pixels, points, count, ink, value);
        case 4:
            return StampChain<4>(dc, pixels, points, count, ink, value);
        case 5:
            return StampChain<5>(dc, pixels, points, count, ink, value);
        default:
            break;
    }
    bool drawn = false;
    for (int i = 0; i + 1 < count; ++i) {
        drawn |= platform::DrawWideLine(dc, points[i], points[i + 1], width, ink);
    }
    return drawn;
}

// Polyline's segments with a pen `width` wide on a surface of `Pixel`s.
template <typename Pixel>
bool DrawChain(DrawingContext& dc, Pixel* pixels, const POINT* points, int count, int width,
               Ink ink, Pixel value) {
    return width == 1 ? DrawThinChain(dc, pixels, points, count, ink, value)
                      : DrawWideChain(dc, pixels, points, count, width, ink, value);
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
            return StampFootprint<1>(dc, from, to, 0, ink);
        case 2:
            return StampFootprint<2>(dc, from, to, 0, ink);
        case 3:
            return StampFootprint<3>(dc, from, to, 0, ink);
        case 4:
            return StampFootprint<4>(dc, from, to, 0, ink);
        case 5:
            return StampFootprint<5>(dc, from, to, 0, ink);
        case 6:
            return StampFootprint<6>(dc, from, to, 0, ink);
        case 7:
            return StampFootprint<7>(dc, from, to, 0, ink);
        case 8:
            return StampFootprint<8>(dc, from, to, 0, ink);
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
    const bool drawn =
        to->indexes != nullptr
            ? DrawChain(*to, to->indexes->data(), points, count, pen.width, ink, ink.index)
            : DrawChain(*to, to->pixels->data(), points, count, pen.width, ink, ink.argb);
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}
