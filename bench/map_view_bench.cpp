// One view paint with a map loaded, at each zoom, on a small and a large screen, by day and in
// the night view (which recolours the whole screen after the paint), beside a plain
// copy of the screen buffer: the floor any paint of the whole screen has to stand on. The
// allocations counter counts heap allocations per paint (it should read 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "bench/bench_front_end.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

std::atomic<int64_t> allocations{0};

}  // namespace

// GCC takes the free() in these replacements for a mismatch with the replaced operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kMapSize = 2048;

// A map of kMapSize square pixels with a pattern, installed as a load would: a decoded image
// (32 bits a pixel) or, with `bits` 8, a generated surface of palette indexes.
void StartWithMap(int screenWidth, int screenHeight, int bits, BenchFrontEnd& frontEnd) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(&frontEnd);
    platform::SetScreenSize(screenWidth, screenHeight);
    InitMainWindow(&editionResources, SW_SHOW);

    static std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(static_cast<size_t>(kMapSize) * kMapSize);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
        return p;
    }();
    static const BitmapResource bitmap{1, kMapSize, kMapSize, pixels};
    static const ResourceModule module{{}, {}, {&bitmap, 1}};
    static const std::vector<uint8_t> indexes = [] {
        std::vector<uint8_t> p(static_cast<size_t>(kMapSize) * kMapSize);
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        return p;
    }();
    InstallMapSurface(bits == 8 ? CreateBitmap(kMapSize, kMapSize, 1, 8, indexes.data())
                                : LoadBitmapW(&module, MAKEINTRESOURCEW(1)));
    appState.view.viewCenterX = kMapSize / 2;
    appState.view.viewCenterY = kMapSize / 2;
    PaintMapView(appState.mainWindow);  // learns the image size and makes the one-time clear
}

// The paints the benchmark times, after one untimed, and their allocations per paint.
void MeasurePaints(benchmark::State& state) {
    PaintMapView(appState.mainWindow);
    const int64_t before = allocations.load();
    for (auto _ : state) {
        PaintMapView(appState.mainWindow);
        benchmark::ClobberMemory();
    }
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    platform::ResetPlatform();
}

void BM_PaintMapView(benchmark::State& state) {
    BenchFrontEnd frontEnd;
    StartWithMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(3)), frontEnd);
    appState.view.zoom = static_cast<float>(state.range(2)) / 2.0f;
    appState.view.nightView = static_cast<int32_t>(state.range(4));
    MeasurePaints(state);
}

// zoom argument is twice the image pixels per screen pixel: 2 is x1, 1 is x2, 4 is x1/2; bits
// is the map's, 32 for an image, 8 for a generated surface; night 1 is Tools > Night.
BENCHMARK(BM_PaintMapView)
    ->ArgNames({"width", "height", "zoom2", "bits", "night"})
    ->ArgsProduct({{240}, {320}, {2, 1, 4}, {32, 8}, {0, 1}})
    ->ArgsProduct({{800}, {480}, {2, 1, 4}, {32, 8}, {0, 1}});

// The same paint at x1 on a 32-bit map with the status strip on, every reading current and a
// scale bar: its marginal cost is this row less BM_PaintMapView's at the same size and zoom.
void BM_PaintMapViewWithStrip(benchmark::State& state) {
    BenchFrontEnd frontEnd;
    StartWithMap(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 32, frontEnd);
    appState.statusStripOn = 1;
    const uint64_t now = GetTickCount64();
    FixStatus& status = appState.status;
    for (StatusValue* value :
         {&status.speedKnots, &status.courseDegrees, &status.altitudeMetres, &status.satellitesUsed,
          &status.hdop, &status.fixMode, &status.quality, &status.utcSeconds, &status.inView[0]}) {
        *value = {7.0, now, 1};
    }
    // A calibration of the map's width across a tenth of a degree, about 5 m a pixel.
    appState.calibration = {13.0, 80.0, 12.9, 80.1, 0, 0, kMapSize, kMapSize};
    MeasurePaints(state);
}
BENCHMARK(BM_PaintMapViewWithStrip)
    ->ArgNames({"width", "height"})
    ->Args({240, 320})
    ->Args({800, 480});

// The destination starts one cache line past its allocation: with the two buffers a whole
// number of pages apart, memcpy's string copy runs ten times slower on some processors (AMD
// Zen 3 under KVM at 240 x 320), which would make a poor floor.
void BM_CopyScreenBuffer(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
    constexpr size_t kLine = 64 / sizeof(uint32_t);
    std::vector<uint32_t> from(count, 0xFF336699u), to(count + kLine);
    for (auto _ : state) {
        std::memcpy(to.data() + kLine, from.data(), count * sizeof(uint32_t));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyScreenBuffer)->ArgNames({"width", "height"})->Args({240, 320})->Args({800, 480});

}  // namespace
