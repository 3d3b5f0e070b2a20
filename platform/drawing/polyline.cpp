// Polyline: a chain of segments drawn straight into the surface where it lies on it, through
// the short-segment table and the narrow pens' fixed footprints.
#include <algorithm>
#include <cstring>

#include "platform/drawing/pen_footprints.h"
#include "platform/drawing/raster.h"
#include "platform/drawing/segment_runs.h"
#include "platform/drawing/shape_drawing.h"

using platform::Drawing;
using platform::Ink;

namespace {

using namespace platform::lines;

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
    return WithFixedFootprint(
        std::integer_sequence<int, 2, 3, 4, 5>{}, width,
        [&]<int Width>() { return StampChain<Width>(dc, pixels, points, count, ink, value); },
        [&] {
            bool drawn = false;
            for (int i = 0; i + 1 < count; ++i) {
                drawn |= platform::DrawWideLine(dc, points[i], points[i + 1], width, ink);
            }
            return drawn;
        });
}

// Polyline's segments with a pen `width` wide on a surface of `Pixel`s.
template <typename Pixel>
bool DrawChain(DrawingContext& dc, Pixel* pixels, const POINT* points, int count, int width,
               Ink ink, Pixel value) {
    return width == 1 ? DrawThinChain(dc, pixels, points, count, ink, value)
                      : DrawWideChain(dc, pixels, points, count, width, ink, value);
}

}  // namespace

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
