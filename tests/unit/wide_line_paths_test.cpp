// DrawWideLine's short route for narrow pens against the general row merge, and Polyline's
// runs of many points against their segments drawn one by one through the general routes,
// pixel for pixel, on 8-bit and 32-bit surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/raster.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

constexpr int kWidth = 61;
constexpr int kHeight = 43;

struct Segment {
    POINT from, to;
};

// Random segments with ends inside, near and beyond every edge, in all directions, plus the
// cases that random ends seldom hit: dots, axis-parallel and diagonal lines, far ends.
std::vector<Segment> Segments() {
    std::vector<Segment> segments = {
        {{10, 10}, {10, 10}},
        {{0, 0}, {0, 0}},
        {{-1, 5}, {-1, 5}},
        {{60, 42}, {60, 42}},
        {{3, 7}, {50, 7}},
        {{50, 8}, {3, 8}},
        {{9, 2}, {9, 40}},
        {{9, 40}, {9, 2}},
        {{0, 0}, {42, 42}},
        {{42, 0}, {0, 42}},
        {{-5, -5}, {70, 70}},
        {{-1, -1}, {kWidth, -1}},
        {{-2, 0}, {-2, 42}},
        {{kWidth, 3}, {kWidth, 40}},
        {{-100000, 20}, {100000, 21}},
        {{30, -2000000000}, {31, 2000000000}},
        {{-2000000000, -2000000000}, {2000000000, 2000000000}},
    };
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> near(-6, kWidth + 6);
    std::uniform_int_distribution<int> offset(-12, 12);
    for (int i = 0; i < 4000; ++i) {
        const POINT from{near(random), near(random) * kHeight / kWidth};
        // Short segments like a road layer's, and long ones reaching past the edges.
        const int scale = i % 4 == 0 ? 8 : 1;
        segments.push_back(
            {from, {from.x + offset(random) * scale, from.y + offset(random) * scale}});
    }
    return segments;
}

struct Surfaces {
    DrawingContext* fast;
    DrawingContext* general;
};

Surfaces MakeSurfaces(UINT bitsPerPixel) {
    Surfaces surfaces{};
    for (DrawingContext** dc : {&surfaces.fast, &surfaces.general}) {
        HDC handle = CreateCompatibleDC(nullptr);
        SelectObject(handle, CreateBitmap(kWidth, kHeight, 1, bitsPerPixel, nullptr));
        *dc = platform::LiveDc(handle);
    }
    return surfaces;
}

// Draws every segment with both routes, each on its own surface, and compares the returns and
// the surfaces after each segment. Returns how many segments drew anything.
int CompareRoutes(const Surfaces& surfaces, int width, const std::string& label) {
    const platform::Ink ink{0xFF123456u, 201};
    const std::vector<Segment> segments = Segments();
    int drawing = 0;
    for (const Segment& s : segments) {
        // Each segment starts on clean surfaces, so a difference shows in its own pixels.
        if (surfaces.fast->indexes != nullptr) {
            std::fill(surfaces.fast->indexes->begin(), surfaces.fast->indexes->end(), 0);
            std::fill(surfaces.general->indexes->begin(), surfaces.general->indexes->end(), 0);
        } else {
            std::fill(surfaces.fast->pixels->begin(), surfaces.fast->pixels->end(), 0u);
            std::fill(surfaces.general->pixels->begin(), surfaces.general->pixels->end(), 0u);
        }
        const bool fast = platform::DrawWideLine(*surfaces.fast, s.from, s.to, width, ink);
        const bool general =
            platform::DrawWideLineByRows(*surfaces.general, s.from, s.to, width, ink);
        const std::string where = label + " width " + std::to_string(width) + " from (" +
                                  std::to_string(s.from.x) + ", " + std::to_string(s.from.y) +
                                  ") to (" + std::to_string(s.to.x) + ", " +
                                  std::to_string(s.to.y) + ")";
        EXPECT_EQ(fast, general) << where;
        const bool same = surfaces.fast->indexes != nullptr
                              ? *surfaces.fast->indexes == *surfaces.general->indexes
                              : *surfaces.fast->pixels == *surfaces.general->pixels;
        if (!same) {
            ADD_FAILURE() << "pixels differ after " << where;
            return drawing;
        }
        drawing += general ? 1 : 0;
    }
    return drawing;
}

TEST(WideLineRoutes, NarrowPenRouteDrawsTheRowMergesPixels) {
    for (const UINT bits : {8u, 32u}) {
        platform::ResetPlatform();
        const Surfaces surfaces = MakeSurfaces(bits);
        ASSERT_NE(surfaces.fast, nullptr);
        ASSERT_NE(surfaces.general, nullptr);
        ASSERT_EQ(surfaces.fast->indexes != nullptr, bits == 8);
        for (int width = 1; width <= 6; ++width) {
            const int drawing = CompareRoutes(surfaces, width, std::to_string(bits) + "-bit");
            // Most segments touch the surface, and the ones beyond its edges draw nothing.
            EXPECT_GT(drawing, 2000) << bits << "-bit width " << width;
            EXPECT_LT(drawing, static_cast<int>(Segments().size()))
                << bits << "-bit width " << width;
        }
    }
    platform::ResetPlatform();
}

// Chains of short steps as a layer's parts are, wandering over every edge of the surface and
// beyond it, with repeated points (a part's first segment runs from its first vertex to
// itself).
std::vector<std::vector<POINT>> Chains() {
    std::vector<std::vector<POINT>> chains;
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> near(-8, kWidth + 8);
    std::uniform_int_distribution<int> step(-4, 4);
    for (int c = 0; c < 300; ++c) {
        POINT at{near(random), near(random) * kHeight / kWidth};
        std::vector<POINT> chain = {at, at};
        const int length = 2 + c % 40;
        for (int k = 0; k < length; ++k) {
            const int scale = k % 7 == 0 ? 5 : 1;  // now and then a longer step
            at = {at.x + step(random) * scale, at.y + step(random) * scale};
            chain.push_back(at);
        }
        chains.push_back(chain);
    }
    return chains;
}

TEST(WideLineRoutes, PolylineRunsDrawTheirSegmentsPixels) {
    const COLORREF colour = RGB(170, 170, 170);
    for (const UINT bits : {8u, 32u}) {
        for (int width = 1; width <= 10; ++width) {
            platform::ResetPlatform();
            const Surfaces surfaces = MakeSurfaces(bits);
            HDC fastDc = CreateCompatibleDC(nullptr);
            SelectObject(fastDc, CreateBitmap(kWidth, kHeight, 1, bits, nullptr));
            SelectObject(fastDc, CreatePen(PS_SOLID, width, colour));
            DrawingContext& fast = *platform::LiveDc(fastDc);
            DrawingContext& general = *surfaces.general;
            const platform::Ink ink = platform::InkFor(colour);
            int chainsDrawn = 0;
            for (const std::vector<POINT>& chain : Chains()) {
                ASSERT_TRUE(Polyline(fastDc, chain.data(), static_cast<int>(chain.size())));
                bool drew = false;
                for (size_t k = 0; k + 1 < chain.size(); ++k) {
                    drew |= width == 1
                                ? platform::DrawThinLine(general, chain[k], chain[k + 1], ink)
                                : platform::DrawWideLineByRows(general, chain[k], chain[k + 1],
                                                               width, ink);
                }
                chainsDrawn += drew ? 1 : 0;
                const bool same = fast.indexes != nullptr ? *fast.indexes == *general.indexes
                                                          : *fast.pixels == *general.pixels;
                // The surfaces pile up the chains, so a difference stays; report the first.
                ASSERT_TRUE(same) << bits << "-bit width " << width << ", chain from ("
                                  << chain[0].x << ", " << chain[0].y << ") of " << chain.size()
                                  << " points";
            }
            EXPECT_GT(chainsDrawn, 200) << bits << "-bit width " << width;
        }
    }
    platform::ResetPlatform();
}

}  // namespace
