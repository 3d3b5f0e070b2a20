// One shapefile load onto a fresh 2048-wide generated surface: the set read, checked, drawn
// record by record and copied to the backup, with the pen size of the argument (2 is the
// start-up size, 1 draws the one-pixel lines gdal_rasterize burns). The set is the one named by
// VELA5_SHAPES_SET (a .shp path, as bench/make_polyline_set.py writes it). The same process
// loads it again and again, with its files in memory: a figure for profiling the load, not to
// set beside another program (bench/compare_rasterize.sh compares whole processes).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "bench/bench_front_end.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "shape/shape_set_loader.h"

namespace {

// A main window with no map loaded, the 2048-wide surface size and pen size `penSize` chosen.
void StartWithoutMap(BenchFrontEnd& frontEnd, int32_t penSize) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(&frontEnd);
    platform::SetScreenSize(240, 320);
    InitMainWindow(&editionResources, SW_SHOW);
    appState.surfaceScale = 2.0f;
    appState.penSize = penSize;
}

void BM_LoadShapeSet(benchmark::State& state) {
    const char* set = std::getenv("VELA5_SHAPES_SET");
    if (set == nullptr) {
        state.SkipWithError("VELA5_SHAPES_SET names no .shp file");
        return;
    }
    const std::u16string path = platform::FromUtf8(set);
    BenchFrontEnd frontEnd;
    for (auto _ : state) {
        state.PauseTiming();
        StartWithoutMap(frontEnd, static_cast<int32_t>(state.range(0)));
        state.ResumeTiming();
        if (!LoadShapeSet(appState.mainWindow, path.c_str())) {
            state.SkipWithError("the set was not loaded");
            break;
        }
        benchmark::ClobberMemory();
    }
    platform::ResetPlatform();
}
BENCHMARK(BM_LoadShapeSet)
    ->ArgName("pen")
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
