// GeoTIFF tiled maps: a 20000 x 20000 cloud-optimised GeoTIFF of JPEG tiles like an aerial
// photograph's (UTM 32N, 0.5 m pixels, made by gdal_translate -of COG -outsize from a
// 2000 x 2000 photograph-like image), opened and its first window drawn, and a drive at
// 130 km/h across it on a 480 x 640 screen, one fix a second and one paint after each, as the
// MBTiles benchmarks do (tiled_map_bench.cpp). The file is made beside the benchmark once and
// removed at its end; GDAL's gdal_translate must be installed.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "bench/tiled_bench.h"
#include "map/fix_placement.h"
#include "map/tiled_map.h"
#include "platform/coordinates/coordinate_systems.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

constexpr int kSide = 20000;
constexpr double kWest = 560000, kNorth = 5150000, kPixel = 0.5;  // near 9.8 E 46.5 N

// The COG's path, made on first use; empty when GDAL could not make it.
const std::string& CogFile() {
    static const std::string path = [] {
        const std::string source = "geotiff-bench-source.png";
        const std::string cog = "geotiff-bench-20000.tif";
        QImage image(2000, 2000, QImage::Format_RGB32);
        uint32_t noise = 2166136261u;
        for (int y = 0; y < 2000; ++y) {
            for (int x = 0; x < 2000; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int n = static_cast<int>(noise >> 27);
                image.setPixel(x, y, qRgb((x + n) & 255, (y + n) & 255, (x + y + n) / 2 & 255));
            }
        }
        image.save(QString::fromStdString(source), "PNG");
        char command[1024];
        std::snprintf(command, sizeof command,
                      "gdal_translate -q -of COG -co COMPRESS=JPEG -co QUALITY=85 -a_srs "
                      "EPSG:32632 -a_ullr %.1f %.1f %.1f %.1f -outsize %d %d -r bilinear %s %s",
                      kWest, kNorth, kWest + kSide * kPixel, kNorth - kSide * kPixel, kSide, kSide,
                      source.c_str(), cog.c_str());
        const bool made = std::system(command) == 0;
        std::remove(source.c_str());
        std::atexit([] { std::remove("geotiff-bench-20000.tif"); });
        return made ? cog : std::string();
    }();
    return path;
}

// Opening the COG and drawing its first window (at its finest level, the first map of a run).
void BM_OpenGeoTiffMap(benchmark::State& state) {
    const std::string& path = CogFile();
    if (path.empty()) {
        state.SkipWithError("gdal_translate could not make the COG");
        return;
    }
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, 480, 640);
    for (auto _ : state) {
        if (!OpenTiledBenchMap(path, frontEnd, state)) break;
        state.PauseTiming();
        CloseTiledMap();
        ResetAppState();
        platform::SetScreenSize(480, 640);
        InitMainWindow(&editionResources, SW_SHOW);
        state.ResumeTiming();
    }
    platform::ResetPlatform();
}
BENCHMARK(BM_OpenGeoTiffMap)->Unit(benchmark::kMillisecond);

// A fix a second at 130 km/h east-north-east across the image, and a paint after it.
void BM_GeoTiffDrive130(benchmark::State& state) {
    const std::string& path = CogFile();
    if (path.empty()) {
        state.SkipWithError("gdal_translate could not make the COG");
        return;
    }
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, 480, 640);
    if (!OpenTiledBenchMap(path, frontEnd, state)) return;
    int32_t kind = 0;
    HGEOSYSTEM utm = OpenCoordinateSystem("EPSG:32632", &kind);
    appState.fixValid = 1;
    const double step = 130 / 3.6 / kPixel;  // pixels a second
    int64_t moves = 0, fixes = 0;
    double moveSeconds = 0, stillSeconds = 0;
    DriveAt130(state, step, 1000, 15000, kSide - 1000, 1000, [&](double x, double y) {
        double longitude = 0, latitude = 0;
        CoordinatesToDegrees(utm, kWest + x * kPixel, kNorth - y * kPixel, &longitude, &latitude);
        const double lon1 = appState.calibration.lon1;
        const auto start = std::chrono::steady_clock::now();
        PlaceFix(static_cast<float>(latitude), static_cast<float>(longitude));
        PaintMapView(appState.mainWindow);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++fixes;
        if (appState.calibration.lon1 != lon1) {
            ++moves;
            moveSeconds += seconds;
        } else {
            stillSeconds += seconds;
        }
    });
    state.counters["still_frame_us"] = fixes > moves ? stillSeconds / (fixes - moves) * 1e6 : 0;
    state.counters["move_frame_ms"] = moves > 0 ? moveSeconds / moves * 1e3 : 0;
    state.counters["moves_per_100_fixes"] = fixes > 0 ? 100.0 * moves / fixes : 0;
    CloseCoordinateSystem(utm);
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_GeoTiffDrive130)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
