// What the tiled maps' benchmarks share: a front end that keeps the last message box, the
// program started on a screen of a given size, a tiled map opened (or the benchmark skipped),
// and the course of the drive at 130 km/h.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "bench/bench_front_end.h"
#include "map/tiled_map.h"
#include "platform/frontend.h"
#include "platform/platform.h"

// Keeps the last message box, to tell why a file was refused.
class TiledBenchFrontEnd : public BenchFrontEnd {
  public:
    void OpenMessageBox(HWND, std::u16string_view text, std::u16string_view, UINT) override {
        lastBox = platform::ToUtf8(text);
    }
    std::string lastBox;
};

inline void StartTiledBench(BenchFrontEnd& frontEnd, int width, int height) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(&frontEnd);
    platform::SetScreenSize(width, height);
    InitMainWindow(&editionResources, SW_SHOW);
}

// Opens the tiled map; when it is refused, skips the benchmark with the reason.
inline bool OpenTiledBenchMap(const std::string& path, TiledBenchFrontEnd& frontEnd,
                              benchmark::State& state) {
    const std::u16string wide(path.begin(), path.end());
    if (OpenTiledMap(appState.mainWindow, wide.c_str()) == kTilesOpened) return true;
    state.SkipWithError((path + " refused: " + frontEnd.lastBox).c_str());
    return false;
}

// One fix a second east-north-east, `step` pixels a second, from (x, y) and back there when
// past `right` or `top`: `each(x, y)` for every iteration of the benchmark.
template <typename Each>
void DriveAt130(benchmark::State& state, double step, double x, double y, double right, double top,
                Each each) {
    const double startX = x, startY = y;
    for (auto _ : state) {
        x += step * 0.92;
        y -= step * 0.38;
        if (x > right || y < top) x = startX, y = startY;
        each(x, y);
    }
}
