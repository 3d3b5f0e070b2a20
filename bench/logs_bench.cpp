// The autolog's two bulk operations on a full store of 5000 samples: stamping every sample onto
// a 2048 x 2048 map ("display"), beside the same number of bare mark copies, the floor the
// projection adds to; and the trip statistics ("info"), with the message box answered at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "logs/autolog_display.h"
#include "logs/autolog_sampling.h"
#include "logs/trip_stats.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "resources/command_ids.h"

namespace {

constexpr int kMapSize = 2048;

HDC LoadMark(UINT id) {
    HDC mark = CreateCompatibleDC(nullptr);
    SelectObject(mark, LoadBitmapW(&editionResources, MAKEINTRESOURCEW(id)));
    return mark;
}

// A full store along a winding route over the start-up calibration's map, which puts the
// samples on pixels across the image; a map installed as a load would, and the green marks.
// No front end: the trip statistics' box returns at once.
void StartWithFullStore() {
    platform::ResetPlatform();
    ResetAppState();
    static const std::vector<uint32_t> pixels(static_cast<size_t>(kMapSize) * kMapSize,
                                              0xFF808080u);
    static const BitmapResource bitmap{1, kMapSize, kMapSize, pixels};
    static const ResourceModule module{{}, {}, {&bitmap, 1}};
    InstallMapSurface(LoadBitmapW(&module, MAKEINTRESOURCEW(1)));
    appState.cursorMarks.largeGreenMark = LoadMark(IDB_LARGE_GREEN_MARK);
    appState.cursorMarks.smallGreenMark = LoadMark(IDB_SMALL_GREEN_MARK);
    for (int32_t i = 0; i < kLogSlots; ++i) {
        const float step = static_cast<float>(i);
        appState.logLatitude[i] = 12.98f + 0.028f * static_cast<float>((i * 37) % 1000) / 1000.0f;
        appState.logLongitude[i] = 80.22f + 0.045f * step / kLogSlots;
        appState.logTime[i] = 123519.0f + step;
    }
    appState.logCount = kLogSlots;
}

void BM_ShowLog(benchmark::State& state) {
    StartWithFullStore();
    appState.smallCursor = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        appState.autologShowPending = 1;
        ShowLog();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLogSlots);
    platform::ResetPlatform();
}
BENCHMARK(BM_ShowLog)->ArgName("smallCursor")->Arg(0)->Arg(1);

void BM_MarkCopiesOnly(benchmark::State& state) {
    StartWithFullStore();
    const bool small = state.range(0) != 0;
    HDC mark = small ? appState.cursorMarks.smallGreenMark : appState.cursorMarks.largeGreenMark;
    const int side = small ? 2 : 6;
    for (auto _ : state) {
        for (int32_t m = 0; m < kLogSlots; ++m) {
            const int x = 151 + m % 1000, y = 113 + m % 680;
            StretchBlt(appState.mapSurfaceDc, x, y, side, side, mark, 0, 0, side, side, SRCCOPY);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLogSlots);
    platform::ResetPlatform();
}
BENCHMARK(BM_MarkCopiesOnly)->ArgName("smallCursor")->Arg(0)->Arg(1);

void BM_ShowTripStats(benchmark::State& state) {
    StartWithFullStore();
    for (auto _ : state) {
        ShowTripStats(nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kLogSlots - 1));
    platform::ResetPlatform();
}
BENCHMARK(BM_ShowTripStats);

}  // namespace
