// Lines: the pixel run of a segment, thin or stamped with a wide pen's footprint, and Polyline.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/raster.h"
#include "platform/shape_drawing.h"

using platform::Ink;
using platform::State;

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

// A pen of width 1 to 3 has a square footprint, rows and columns -(side / 2) to (side - 1) / 2
// from the centre (see Footprint). Stamping it on each step covers exactly what the row merge
// of DrawWideLineByRows fills, since the squares of neighbouring steps touch on every row, and
// spares the merge's set-up, which dominates the short segments of dense layers.
template <int Side, typename Pixel>
bool StampSquares(Pixel* pixels, int width, int height, const Run& run, int64_t begin, int64_t end,
                  Pixel value) {
    constexpr int64_t kLow = -(Side / 2), kHigh = (Side - 1) / 2;
    MinorWalk walk(run, static_cast<uint64_t>(begin));
    bool drawn = false;
    for (int64_t step = begin; step <= end; ++step, walk.Next()) {
        const int64_t major = run.major0 + run.majorSign * step;
        const int64_t minor = MinorAt(run, walk);
        const int64_t x = run.xMajor ? major : minor;
        const int64_t y = run.xMajor ? minor : major;
        if (x + kLow >= 0 && x + kHigh < width && y + kLow >= 0 && y + kHigh < height) {
            Pixel* at = pixels + (y + kLow) * width + (x + kLow);
            for (int row = 0; row < Side; ++row, at += width) {
                for (int column = 0; column < Side; ++column) at[column] = value;
            }
            drawn = true;
            continue;
        }
        const int64_t left = std::max<int64_t>(x + kLow, 0);
        const int64_t right = std::min<int64_t>(x + kHigh, width - 1);
        const int64_t top = std::max<int64_t>(y + kLow, 0);
        const int64_t bottom = std::min<int64_t>(y + kHigh, height - 1);
        for (int64_t row = top; row <= bottom; ++row) {
            for (int64_t column = left; column <= right; ++column) {
                pixels[row * width + column] = value;
                drawn = true;
            }
        }
    }
    return drawn;
}

template <int Side>
bool StampSquares(DrawingContext& dc, const Run& run, int64_t begin, int64_t end, Ink ink) {
    if (dc.indexes != nullptr) {
        return StampSquares<Side>(dc.indexes->data(), dc.width, dc.height, run, begin, end,
                                  ink.index);
    }
    return StampSquares<Side>(dc.pixels->data(), dc.width, dc.height, run, begin, end, ink.argb);
}

// The rows of a pen's footprint, kept in `s` from the last width asked for.
const std::vector<platform::PenRow>& Footprint(platform::PlatformState& s, int width) {
    if (s.penFootprintWidth == width) return s.penFootprint;
    s.penFootprint.clear();
    const int64_t squared = int64_t{width} * width;
    const int64_t offset = width % 2 == 0 ? 1 : 0;  // an even pen centres on a pixel corner
    for (int64_t dy = -(width / 2); dy <= (width - 1) / 2; ++dy) {
        const int64_t across = 2 * dy + offset;
        const int64_t room = squared - across * across;  // >= 0, and >= 1 for an even width
        // The largest u = 2 dx + offset with u * u <= room.
        auto u = static_cast<int64_t>(std::sqrt(static_cast<double>(room)));
        while (u * u > room) --u;
        while ((u + 1) * (u + 1) <= room) ++u;
        if ((u - offset) % 2 != 0) --u;
        const auto right = static_cast<int32_t>((u - offset) / 2);
        s.penFootprint.push_back(
            {static_cast<int32_t>(dy), offset != 0 ? -right - 1 : -right, right});
    }
    s.penFootprintWidth = width;
    return s.penFootprint;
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
    if (width < 1 || width > 3) return DrawWideLineByRows(dc, from, to, width, ink);
    const Run run = RunOf(from, to);
    const int64_t reach = width / 2 + 1;
    const int64_t majorLimit = run.xMajor ? dc.width : dc.height;
    int64_t begin = 0, end = 0;
    if (!StepsWithin(run, 0, static_cast<int64_t>(run.majorLength), -reach, majorLimit - 1 + reach,
                     begin, end)) {
        return false;
    }
    if (width == 1) return StampSquares<1>(dc, run, begin, end, ink);
    if (width == 2) return StampSquares<2>(dc, run, begin, end, ink);
    return StampSquares<3>(dc, run, begin, end, ink);
}

bool DrawWideLineByRows(DrawingContext& dc, POINT from, POINT to, int width, Ink ink) {
    PlatformState& s = State();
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
    const Ink ink = platform::InkFor(pen.colour);
    bool drawn = false;
    for (int i = 0; i + 1 < count; ++i) {
        drawn |= pen.width == 1
                     ? platform::DrawThinLine(*to, points[i], points[i + 1], ink)
                     : platform::DrawWideLine(*to, points[i], points[i + 1], pen.width, ink);
    }
    if (drawn) platform::MarkDrawn(*to);
    return TRUE;
}
