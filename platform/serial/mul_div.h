// a * b / d on 64-bit operands without a 128-bit type, which 32-bit targets lack: the serial
// line clocks multiply long times by line rates, a product that does not fit in 64 bits.
#pragma once

#include <cstdint>

namespace platform {

// The quotient rounded down and the remainder; a quotient past 64 bits saturates.
struct MulDivResult {
    uint64_t quotient;
    uint64_t remainder;
};

constexpr MulDivResult MulDiv(uint64_t a, uint64_t b, uint64_t d) {
    // The full product as hi:lo from 32-bit halves.
    const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32;
    const uint64_t bLo = b & 0xffffffffu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    const uint64_t lo = (ll & 0xffffffffu) | (mid << 32);
    const uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    if (hi >= d) return {UINT64_MAX, 0};

    // Long division, one bit of lo at a time; the remainder stays below d, so a bit shifted
    // out of it means the true value exceeds d.
    uint64_t q = 0, r = hi;
    for (int bit = 63; bit >= 0; --bit) {
        const bool carry = (r >> 63) != 0;
        r = (r << 1) | ((lo >> bit) & 1);
        q <<= 1;
        if (carry || r >= d) {
            r -= d;
            q |= 1;
        }
    }
    return {q, r};
}

constexpr uint64_t MulDivFloor(uint64_t a, uint64_t b, uint64_t d) {
    return MulDiv(a, b, d).quotient;
}

constexpr uint64_t MulDivCeil(uint64_t a, uint64_t b, uint64_t d) {
    const MulDivResult result = MulDiv(a, b, d);
    return result.quotient + (result.remainder != 0 && result.quotient != UINT64_MAX);
}

}  // namespace platform
