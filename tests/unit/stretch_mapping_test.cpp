// StretchBlt against the nearest-neighbour mapping worked out pixel by pixel: one to one,
// x2, x1/2 and other ratios, on odd sizes, clipped on every side, between surfaces of every
// pair of depths, plain and inverted.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/palette.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/fake_frontend.h"

namespace {

// The two surfaces differ in both sizes, so mixing up the source's row length with the
// destination's shifts rows and shows up as wrong pixels.
constexpr int kDestWidth = 37, kDestHeight = 23;
constexpr int kSourceWidth = 41, kSourceHeight = 29;

// The destination rectangle comes first and the source rectangle second, in StretchBlt's argument
// order. Either may reach past its surface.
struct MappingCase {
    const char* name;
    int x, y, width, height;
    int sourceX, sourceY, sourceWidth, sourceHeight;
};

// The ratio is the destination size over the source size, so "Half" halves the source. In
// HalfClippedEverywhere the destination spans columns -1 to 38 of a surface that has 0 to 36,
// while the source spans -9 to 70 of one that has 0 to 40, so both ends of both rectangles are
// cut.
const MappingCase mappingCases[] = {
    {"OneToOneInside", 3, 2, 20, 15, 5, 4, 20, 15},
    {"OneToOneClippedByTheDestination", -5, -3, 45, 30, 2, 1, 45, 30},
    {"OneToOneSourceBeyondTopLeft", 0, 0, 30, 20, -7, -5, 30, 20},
    {"OneToOneSourceBeyondBottomRight", 4, 1, 33, 21, 25, 18, 33, 21},
    {"DoubleInside", 1, 1, 34, 20, 3, 2, 17, 10},
    {"DoubleFromAnOddDestinationColumn", -3, -1, 40, 26, 30, 20, 20, 13},
    {"DoubleSourceBeyondTopLeft", 2, 3, 30, 18, -5, -3, 15, 9},
    {"DoubleOneColumnWide", 7, 5, 2, 6, 40, 28, 1, 3},
    {"HalfInside", 0, 0, 18, 11, 1, 2, 36, 22},
    {"HalfClippedEverywhere", -1, -2, 40, 30, -9, -7, 80, 60},
    {"HalfSourceBeyondBottomRight", 5, 4, 25, 15, 20, 14, 50, 30},
    // The last pixel drawn is the source's last: fast paths that read ahead must stop short.
    {"HalfEndingOnTheLastSourcePixel", 0, 0, 20, 14, 1, 1, 40, 28},
    {"DoubleEndingOnTheLastSourcePixel", 0, 0, 36, 22, 23, 18, 18, 11},
    {"ThreeFifths", 2, 1, 21, 17, 3, -2, 35, 28},
    {"SevenThirds", -4, 0, 42, 21, 1, 0, 18, 9},
    {"TallAndNarrow", 10, -6, 3, 40, 38, 0, 7, 29},
    {"WholeSourceOntoOnePixel", 36, 22, 1, 1, 0, 0, kSourceWidth, kSourceHeight},
    {"OneSourcePixelOntoMany", 0, 0, kDestWidth, kDestHeight, 40, 28, 1, 1},
};

// One surface of each kind, filled so that no two neighbouring pixels are alike.
HDC Surface(int width, int height, bool indexed, uint32_t seed) {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateBitmap(width, height, 1, indexed ? 8 : 32, nullptr));
    uint32_t state = seed;
    // A linear congruential generator; unsigned arithmetic wraps modulo 2^32, so a seed gives the
    // same picture on each run. Callers shift the state right because the low bits of such a
    // generator repeat after short periods.
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    if (indexed) {
        for (uint8_t& index : *dc->indexes) index = static_cast<uint8_t>(next() >> 24);
    } else {
        // The shift leaves the top byte clear for the opaque alpha.
        for (uint32_t& pixel : *dc->pixels) pixel = 0xFF000000u | (next() >> 8);
    }
    return dc;
}

// What a destination pixel becomes from source pixel `at`, in the destination's own form.
uint32_t Converted(const DrawingContext& from, size_t at, const DrawingContext& to, bool invert,
                   platform::PaletteCache& cache) {
    // NOTSRCCOPY is expected to flip the colour and leave alpha alone: 0xFF123456 becomes
    // 0xFFEDCBA9.
    const uint32_t mask = invert ? 0x00FFFFFFu : 0;
    const uint32_t argb =
        from.indexes != nullptr ? platform::PaletteArgb((*from.indexes)[at]) : (*from.pixels)[at];
    if (to.indexes == nullptr) return argb ^ mask;
    // A plain copy between 8-bit surfaces must keep the index itself. Going through the colour
    // could give another index if two palette entries were equal. Inverted pixels do go through
    // the colour, as the flipped colour needs its own nearest entry.
    if (from.indexes != nullptr && !invert) return (*from.indexes)[at];
    return platform::NearestIndex(cache, (argb ^ mask) & 0x00FFFFFFu);
}

// Widens an 8-bit index to 32 bits, so both depths compare as one type.
uint32_t PixelAt(const DrawingContext& dc, size_t at) {
    return dc.indexes != nullptr ? (*dc.indexes)[at] : (*dc.pixels)[at];
}

// Destination offset d of `length` takes the source pixel whose centre lies nearest under the
// centre of d, worked out in floating point on these small sizes.
int64_t Nearest(int start, int64_t d, int sourceLength, int length) {
    // The cast truncates towards zero, which is a floor here because callers pass d of 0 or more.
    // The start must stay outside the cast: with start -5, d 9 and 15 source pixels over 30, 4.75
    // becomes 4 and the result is -1, off the surface. Truncating -5 + 4.75 would give 0 and count
    // as drawn.
    return start + static_cast<int64_t>((d + 0.5) * sourceLength / length);
}

class StretchMapping : public ::testing::Test {
  protected:
    // GoogleTest runs TearDown before it destroys the fixture, so frontEnd still exists while the
    // platform is reset.
    void SetUp() override { testing_support::ResetAll(frontEnd); }
    void TearDown() override { platform::ResetPlatform(); }
    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(StretchMapping, EveryPixelComesFromItsNearestSourcePixel) {
    platform::PaletteCache cache;
    for (const MappingCase& c : mappingCases) {
        // Two bits choose the depths: bit 0 makes the source 8-bit and bit 1 the destination, so 2
        // means 32-bit onto 8-bit.
        for (int depths = 0; depths < 4; ++depths) {
            for (bool invert : {false, true}) {
                const bool sourceIndexed = (depths & 1) != 0, destIndexed = (depths & 2) != 0;
                SCOPED_TRACE(
                    std::string(c.name) + (sourceIndexed ? " from 8-bit" : " from 32-bit") +
                    (destIndexed ? " onto 8-bit" : " onto 32-bit") + (invert ? ", inverted" : ""));
                // Different seeds keep the old destination picture from resembling the source, so
                // a skipped pixel can be told from a drawn one.
                HDC source = Surface(kSourceWidth, kSourceHeight, sourceIndexed, 7);
                HDC dest = Surface(kDestWidth, kDestHeight, destIndexed, 11);
                // This must be a copy taken before the blit, because pixels outside the drawn area
                // are checked against it.
                const std::vector<uint32_t> beforePixels =
                    destIndexed
                        ? std::vector<uint32_t>(dest->indexes->begin(), dest->indexes->end())
                        : *dest->pixels;
                ASSERT_TRUE(StretchBlt(dest, c.x, c.y, c.width, c.height, source, c.sourceX,
                                       c.sourceY, c.sourceWidth, c.sourceHeight,
                                       invert ? NOTSRCCOPY : SRCCOPY));
                int wrong = 0, drawn = 0;
                for (int py = 0; py < kDestHeight; ++py) {
                    for (int px = 0; px < kDestWidth; ++px) {
                        const size_t at = static_cast<size_t>(py) * kDestWidth + px;
                        uint32_t expected = beforePixels[at];
                        const int64_t dx = px - c.x, dy = py - c.y;
                        if (dx >= 0 && dx < c.width && dy >= 0 && dy < c.height) {
                            const int64_t sx = Nearest(c.sourceX, dx, c.sourceWidth, c.width);
                            const int64_t sy = Nearest(c.sourceY, dy, c.sourceHeight, c.height);
                            // Where the mapping leaves the source, the old pixel must survive.
                            // DoubleOneColumnWide asks for source rows 28 to 30 and just row 28
                            // exists, so 4 of its 12 destination pixels are drawn.
                            if (sx >= 0 && sx < kSourceWidth && sy >= 0 && sy < kSourceHeight) {
                                expected = Converted(*source,
                                                     static_cast<size_t>(sy) * kSourceWidth +
                                                         static_cast<size_t>(sx),
                                                     *dest, invert, cache);
                                ++drawn;
                            }
                        }
                        // The increment runs on a mismatch alone, so wrong counts all bad pixels
                        // while the first three are printed.
                        if (PixelAt(*dest, at) != expected && ++wrong <= 3) {
                            ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << std::hex
                                          << PixelAt(*dest, at) << ", expected " << expected;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
                EXPECT_GT(drawn, 0);  // every case draws something
            }
        }
    }
}

}  // namespace
