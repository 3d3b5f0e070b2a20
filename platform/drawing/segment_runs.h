// The pixel run of a segment: which pixels a line from one point to another covers, walked
// step by step along its longer axis. Internal to platform/drawing/.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/win_types.h"

namespace platform::lines {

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

inline Run RunOf(POINT from, POINT to) {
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
    // One step on; true when the minor position moves with it.
    bool Next() {
        remainder += twiceMinor;
        if (remainder < twiceMajor) return false;
        remainder -= twiceMajor;
        ++offset;
        return true;
    }
};

inline int64_t MinorAt(const Run& run, const MinorWalk& walk) {
    return run.minor0 + run.minorSign * static_cast<int64_t>(walk.offset);
}

// The steps in [first, last] whose major position lies in [low, high]; false when none does.
inline bool StepsWithin(const Run& run, int64_t first, int64_t last, int64_t low, int64_t high,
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

}  // namespace platform::lines
