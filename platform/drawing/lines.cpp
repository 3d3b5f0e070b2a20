// Lines: one segment's pixels, thin or with a wide pen's footprint. Polyline draws its chains
// of segments in polyline.cpp.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/drawing/pen_footprints.h"
#include "platform/drawing/raster.h"
#include "platform/drawing/segment_runs.h"

namespace platform::lines {

const std::vector<PenRow>& Footprint(DrawingObjects& s, int width) {
    if (s.penFootprintWidth == width) return s.penFootprint;
    s.penFootprint.clear();
    for (int32_t dy = -(width / 2); dy <= (width - 1) / 2; ++dy) {
        s.penFootprint.push_back(FootprintRow(width, dy));
    }
    s.penFootprintWidth = width;
    return s.penFootprint;
}

}  // namespace platform::lines

namespace {

using namespace platform::lines;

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
        if (walk.Next()) {
            minor += run.minorSign;
            at += minorStride;
        }
    }
    return drawn;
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
    return WithFixedFootprint(
        std::integer_sequence<int, 1, 2, 3, 4, 5, 6, 7, 8>{}, width,
        [&]<int Width>() { return StampFootprint<Width>(dc, from, to, 0, ink); },
        [&] { return DrawWideLineByRows(dc, from, to, width, ink); });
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
