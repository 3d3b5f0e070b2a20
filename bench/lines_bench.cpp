// Two-point Polylines on an 8-bit 2048 x 2048 surface, the generated map of a shapefile layer:
// a fan of 256 segments through the centre in every direction, each reaching from edge to edge,
// and the chains of short segments (a few pixels) that dense road layers are made of. Pixels counts
// the pixels along the lines' major axes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

constexpr int kSize = 2048;

struct Segment {
    POINT from, to;
};

std::vector<Segment> Fan() {
    std::vector<Segment> segments;
    for (int i = 0; i < 256; ++i) {
        const double angle = i * (3.14159265358979 / 256);
        const auto dx = static_cast<LONG>(std::lround(std::cos(angle) * kSize));
        const auto dy = static_cast<LONG>(std::lround(std::sin(angle) * kSize));
        segments.push_back({{kSize / 2 - dx, kSize / 2 - dy}, {kSize / 2 + dx, kSize / 2 + dy}});
    }
    return segments;
}

// Chains of segments up to 8 pixels long in all directions, each starting where the last
// one ended, as the vertices of a road layer follow each other.
std::vector<Segment> Short() {
    std::vector<Segment> segments;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<LONG>((seed >> 8) % range);
    };
    POINT at{kSize / 2, kSize / 2};
    for (int i = 0; i < 4096; ++i) {
        if (i % 256 == 0) at = {next(kSize), next(kSize)};  // the next road
        const POINT to{std::clamp<LONG>(at.x + next(17) - 8, 0, kSize - 1),
                       std::clamp<LONG>(at.y + next(17) - 8, 0, kSize - 1)};
        segments.push_back({at, to});
        at = to;
    }
    return segments;
}

int64_t MajorPixels(const std::vector<Segment>& segments) {
    int64_t pixels = 0;
    for (const Segment& s : segments) {
        pixels += std::max(std::abs(s.to.x - s.from.x), std::abs(s.to.y - s.from.y));
    }
    return pixels;
}

void DrawLines(benchmark::State& state, const std::vector<Segment>& segments) {
    platform::ResetPlatform();
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateBitmap(kSize, kSize, 1, 8, nullptr));
    SelectObject(dc, CreatePen(PS_SOLID, static_cast<int>(state.range(0)), RGB(170, 170, 170)));
    for (auto _ : state) {
        for (const Segment& s : segments) {
            const POINT points[] = {s.from, s.to};
            Polyline(dc, points, 2);
        }
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = benchmark::Counter(static_cast<double>(segments.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(MajorPixels(segments)),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    platform::ResetPlatform();
}

void BM_PolylineAcrossSurface(benchmark::State& state) {
    DrawLines(state, Fan());
}
BENCHMARK(BM_PolylineAcrossSurface)->ArgName("width")->Arg(1)->Arg(2)->Arg(5);

void BM_PolylineShortSegments(benchmark::State& state) {
    DrawLines(state, Short());
}
BENCHMARK(BM_PolylineShortSegments)->ArgName("width")->Arg(1)->Arg(2)->Arg(5);

}  // namespace
