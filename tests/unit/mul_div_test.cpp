// a * b / d past 64-bit products, rounded down and up, and saturated past a 64-bit quotient.
#include "platform/serial/mul_div.h"

#include <gtest/gtest.h>

namespace {

using platform::MulDivCeil;
using platform::MulDivFloor;

// The floor and ceil columns are equal when the division is exact, differ by one when a remainder
// is left (7 * 6 / 4 = 10.5 gives 10 and 11), and are both kMax when the quotient overflows.
struct MulDivCase {
    const char* name;
    uint64_t a, b, d;
    uint64_t floor, ceil;
};

constexpr uint64_t kMax = UINT64_MAX;

// The "carries" row is exact, not saturated: (2^32 + 1) * (2^32 - 1) = 2^64 - 1. In the last row
// 2^80 / 1000 exceeds 2^64 - 1.
const MulDivCase kCases[] = {
    {"small with a remainder", 7, 6, 4, 10, 11},
    {"115 days at 4 Mbaud in microseconds", 10'000'000'000'000, 4'000'000, 10'000'000,
     4'000'000'000'000, 4'000'000'000'000},
    {"largest operands", kMax, kMax, kMax, kMax, kMax},
    {"product of 65 bits, exact", kMax, 2, 3, 12297829382473034410u, 12297829382473034410u},
    {"product of 66 bits, remainder", kMax, 3, 7, 7905747460161236406u, 7905747460161236407u},
    {"carries between the halves", 4294967297u, 4294967295u, 1, kMax, kMax},
    {"quotient past 64 bits saturates", 1ull << 40, 1ull << 40, 1000, kMax, kMax},
};

TEST(MulDiv, RoundsDownAndUpWhateverTheProduct) {
    for (const MulDivCase& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MulDivFloor(c.a, c.b, c.d), c.floor);
        EXPECT_EQ(MulDivCeil(c.a, c.b, c.d), c.ceil);
    }
}

}  // namespace
