// Tiled maps, in process, on MBTiles files shaped like real exports (bench/mbtiles_writer.h,
// aerial JPEG tiles) written under $TILED_BENCH_DIR (default /var/tmp) and removed at the end:
// - opening files of 64 MB, 1 GB and 4 GB (the open must not grow with the file);
// - a drive at 130 km/h at level 17, one fix a second and one paint after each, on 240 x 320
//   and 480 x 640: a fix and paint that leaves the window where it is, and one that moves it;
// - the same drive's window moves with a road layer shown, beside the same moves without it;
// - a 2-hour drive over 200 km of tiles with the track stamped, the resident memory sampled
//   every simulated minute;
// - one screen's tiles drawn, for the comparison with gdal_translate (bench/tiled_screen.sh,
//   which names the files in VELA5_TILED_SCREEN).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "bench/bench_front_end.h"
#include "bench/mbtiles_writer.h"
#include "bench/tiled_bench.h"
#include "map/fix_placement.h"
#include "map/tiled_map.h"
#include "platform/coordinates/coordinate_systems.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "shape/shape_set_loader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = 3.14159265358979323846;

struct BenchFile {
    std::string path;
    MbtilesWritten written;
};

const std::string& Folder() {
    static const std::string folder = [] {
        const char* root = std::getenv("TILED_BENCH_DIR");
        std::string pattern = std::string(root != nullptr ? root : "/var/tmp") + "/tiled-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        static const std::string removed = pattern;
        std::atexit([] { std::filesystem::remove_all(removed); });
        return pattern;
    }();
    return folder;
}

enum Which { k64m, k1g, k4g, kLayerGround };

// Each file once, when first asked for: 64 MB 48 tiles wide; 1 GB and 4 GB 1000 tiles wide
// (200 km at 46 N); the layer's ground, 64 MB over the north-west corner of the road sets'
// box (bench/make_polyline_set.py).
const BenchFile& File(Which which) {
    static BenchFile files[4];
    BenchFile& file = files[which];
    if (!file.path.empty()) return file;
    MbtilesPlan plan;
    static const char* const kNames[] = {"64m", "1g", "4g", "layer-ground"};
    plan.path = Folder() + "/" + kNames[which] + ".mbtiles";
    plan.bytes = which == k1g ? int64_t{1} << 30 : which == k4g ? int64_t{4} << 30 : 64 << 20;
    plan.width = which == k1g || which == k4g ? 1000 : 48;
    if (which == kLayerGround) plan.west = 80.0, plan.north = 13.25;
    if (!WriteBenchMbtiles(plan, &file.written)) std::abort();
    file.path = plan.path;
    return file;
}

double ResidentMb() {
    FILE* statm = std::fopen("/proc/self/statm", "r");
    long size = 0, resident = 0;
    if (statm == nullptr || std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = 0;
    if (statm != nullptr) std::fclose(statm);
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The level's global pixel (x, y) as a fix placed, then the screen painted; its time goes to
// `moves` when the window moved, else to `still`.
void FixAndPaint(double gx, double gy, std::vector<double>* still, std::vector<double>* moves) {
    const double world = std::ldexp(256.0, kBenchTileLevel);
    const double longitude = gx / world * 360 - 180;
    const double latitude = std::atan(std::sinh(kPi * (1 - 2 * gy / world))) * 180 / kPi;
    const double lon1 = appState.calibration.lon1;
    const double lat1 = appState.calibration.lat1;
    const Clock::time_point start = Clock::now();
    PlaceFix(static_cast<float>(latitude), static_cast<float>(longitude));
    PaintMapView(appState.mainWindow);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const bool moved = appState.calibration.lon1 != lon1 || appState.calibration.lat1 != lat1;
    (moved ? moves : still)->push_back(seconds);
}

// Ground metres of a level-17 pixel near the files' latitude.
double MetresPerPixel(double latitude) {
    return 40075016.686 * std::cos(latitude * kPi / 180) / std::ldexp(256.0, kBenchTileLevel);
}

// A fix a second at 130 km/h east-north-east over a 48-tile-wide file and a paint after each,
// turning back to the start near its edge.
void Drive130(const BenchFile& file, benchmark::State& state, std::vector<double>* still,
              std::vector<double>* moves) {
    const double step = 130 / 3.6 / MetresPerPixel(46.4);  // pixels a second
    DriveAt130(state, step, 1000, file.written.rows * 256.0 - 1000,
               file.written.columns * 256.0 - 1000, 1000, [&](double x, double y) {
                   FixAndPaint(file.written.firstColumn * 256.0 + x,
                               file.written.firstRow * 256.0 + y, still, moves);
               });
}

void Report(benchmark::State& state, const std::vector<double>& still,
            const std::vector<double>& moves) {
    state.counters["still_frame_us"] = Median(still) * 1e6;
    state.counters["move_frame_ms"] = Median(moves) * 1e3;
    const double fixes = static_cast<double>(still.size() + moves.size());
    state.counters["moves_per_100_fixes"] = fixes > 0 ? 100.0 * moves.size() / fixes : 0;
}

// Opening the map and drawing its first window: the file is never read whole, so its size
// must not show, neither in the time nor in SQLite's heap once it is open (the window and the
// tiles decoded are the same for every file).
void BM_OpenTiledMap(benchmark::State& state) {
    const BenchFile& file = File(static_cast<Which>(state.range(0)));
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, 480, 640);
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = sqlite3_memory_used();
        if (!OpenTiledBenchMap(file.path, frontEnd, state)) break;
        grown = sqlite3_memory_used() - before;
        state.PauseTiming();
        CloseTiledMap();
        state.ResumeTiming();
    }
    state.counters["sqlite_heap_MB"] = static_cast<double>(grown) / (1 << 20);
    platform::ResetPlatform();
}
BENCHMARK(BM_OpenTiledMap)
    ->ArgName("file")
    ->Arg(k64m)
    ->Arg(k1g)
    ->Arg(k4g)
    ->Unit(benchmark::kMillisecond);

// A fix a second at 130 km/h at level 17 and a paint after it, on a screen of the given size.
void BM_TiledDrive130(benchmark::State& state) {
    const BenchFile& file = File(k64m);
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!OpenTiledBenchMap(file.path, frontEnd, state)) return;
    appState.fixValid = 1;
    std::vector<double> still, moves;
    Drive130(file, state, &still, &moves);
    Report(state, still, moves);
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledDrive130)
    ->ArgNames({"width", "height"})
    ->Args({240, 320})
    ->Args({480, 640})
    ->Iterations(3000)
    ->Unit(benchmark::kMicrosecond);

// The road layer the moves draw: bench/make_polyline_set.py's road set of 10 000 lines of 100
// vertices over 80.0 to 80.5 E and 13.0 to 13.25 N (16 MB of .shp), written once.
const std::string& RoadLayer() {
    static const std::string path = [] {
        const std::string base = Folder() + "/roads";
        const std::string command =
            "python3 '" BENCH_SOURCE_DIR "/make_polyline_set.py' '" + base + "' 10000 100 --roads";
        if (std::system(command.c_str()) != 0) std::abort();
        return base + ".shp";
    }();
    return path;
}

// The 130 km/h drive over the layer's ground on 480 x 640, with the road layer shown (1) or
// without it (0): the moves' median time, the tiles' and the layer's together.
void BM_TiledMoveWithLayer(benchmark::State& state) {
    const BenchFile& file = File(kLayerGround);
    const std::string& layer = RoadLayer();
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, 480, 640);
    if (!OpenTiledBenchMap(file.path, frontEnd, state)) return;
    if (state.range(0) != 0) {
        const std::u16string wide(layer.begin(), layer.end());
        if (!LoadShapeSet(appState.mainWindow, wide.c_str())) {
            state.SkipWithError("the road layer was not loaded");
            return;
        }
    }
    appState.fixValid = 1;
    std::vector<double> still, moves;
    Drive130(file, state, &still, &moves);
    Report(state, still, moves);
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledMoveWithLayer)
    ->ArgName("layer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// Two hours at 1 Hz over 200 km of level-17 tiles (100 km/h, the heading swinging 15 degrees
// either side of east over ten minutes), the track stamped on the map at every paint so that
// the blocks leaving the window are kept. Run as fast as it goes: the fixes are those of two
// hours a second apart. The resident memory is read every simulated minute.
void BM_TiledTwoHourDrive(benchmark::State& state) {
    const BenchFile& file = File(k1g);
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    TiledBenchFrontEnd frontEnd;
    double base = 0, opened = 0, at10 = 0, at60 = 0, at120 = 0, most = 0, km = 0;
    std::vector<double> still, moves;
    for (auto _ : state) {
        StartTiledBench(frontEnd, width, height);
        base = ResidentMb();
        if (!OpenTiledBenchMap(file.path, frontEnd, state)) return;
        opened = ResidentMb();
        appState.fixValid = 1;
        appState.trackOn = 1;
        const double speed = 100 / 3.6 / MetresPerPixel(46.4);  // pixels a second
        double x = 30 * 256.0, y = file.written.rows * 128.0;
        double metres = 0;
        for (int second = 1; second <= 7200; ++second) {
            const double heading = 15 * kPi / 180 * std::sin(2 * kPi * second / 600.0);
            x += speed * std::cos(heading);
            y += speed * std::sin(heading);
            metres += 100 / 3.6;
            FixAndPaint(file.written.firstColumn * 256.0 + x, file.written.firstRow * 256.0 + y,
                        &still, &moves);
            if (second % 60 == 0) {
                const double rss = ResidentMb();
                most = std::max(most, rss);
                if (second == 600) at10 = rss;
                if (second == 3600) at60 = rss;
                if (second == 7200) at120 = rss;
            }
        }
        km = metres / 1000;
        CloseTiledMap();
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double window = std::ceil(std::max(width, height) * 4 / 256.0) * 256;
    const double windowMb = std::max(window, 1024.0) * std::max(window, 1024.0) * 4 / 1048576.0;
    state.counters["km"] = km;
    state.counters["rss_base_MB"] = base;
    state.counters["rss_opened_MB"] = opened;
    state.counters["rss_10min_MB"] = at10;
    state.counters["rss_1h_MB"] = at60;
    state.counters["rss_2h_MB"] = at120;
    state.counters["rss_most_sampled_MB"] = most;
    state.counters["peak_rss_process_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    // The header's bound over the base: two windows, 64 blocks of 256 KiB, 16 tiles of 256 KiB,
    // SQLite's heap (2 MiB) and a move's work (2 MiB).
    state.counters["bound_MB"] = base + 2 * windowMb + 16 + 4 + 2 + 2;
    state.counters["moves"] = static_cast<double>(moves.size());
    state.counters["move_frame_ms"] = Median(moves) * 1e3;
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledTwoHourDrive)
    ->ArgNames({"width", "height"})
    ->Args({240, 320})
    ->Args({480, 640})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// One screen's tiles drawn: VELA5_TILED_SCREEN names two files, "SCREEN:ONE", that hold the
// tiles under one screen and one of them alone, at the same place (bench/tiled_screen.sh).
// Each iteration opens both, in turns, on a 240 x 320 screen: the difference is the marginal
// cost of the screen's other tiles, decoded and their rows copied into the window.
void BM_TiledScreen(benchmark::State& state) {
    const char* files = std::getenv("VELA5_TILED_SCREEN");
    const char* colon = files != nullptr ? std::strchr(files, ':') : nullptr;
    if (colon == nullptr) {
        state.SkipWithError("VELA5_TILED_SCREEN names no SCREEN:ONE files");
        return;
    }
    const std::string screen(files, colon), one(colon + 1);
    TiledBenchFrontEnd frontEnd;
    StartTiledBench(frontEnd, 240, 320);
    std::vector<double> differences, screens, ones;
    int turn = 0;
    for (auto _ : state) {
        double seconds[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int side = (k + turn) % 2;
            const Clock::time_point start = Clock::now();
            if (!OpenTiledBenchMap(side == 0 ? screen : one, frontEnd, state)) return;
            seconds[side] = std::chrono::duration<double>(Clock::now() - start).count();
            CloseTiledMap();
        }
        ++turn;
        differences.push_back(seconds[0] - seconds[1]);
        screens.push_back(seconds[0]);
        ones.push_back(seconds[1]);
    }
    state.counters["screen_open_ms"] = Median(screens) * 1e3;
    state.counters["one_tile_open_ms"] = Median(ones) * 1e3;
    state.counters["marginal_ms"] = Median(differences) * 1e3;
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledScreen)->Iterations(200)->Unit(benchmark::kMillisecond);

// The same ground as the 64 MB MBTiles file's 48 x 48 tiles of level 17, as a GeoPackage in UTM
// zone 32 N of 48 x 48 tiles of 256 pixels (the same JPEG tiles, copied from the file), at
// the ground size of level 17 there.
std::string WriteUtmGeoPackage() {
    const BenchFile& mercator = File(k64m);
    const std::string path = Folder() + "/utm.gpkg";
    std::remove(path.c_str());
    const int32_t level = kBenchTileLevel;
    const int64_t firstColumn = mercator.written.firstColumn;
    const int64_t firstRow = mercator.written.firstRow;
    const double world = std::ldexp(256.0, level);
    const double middleX = (firstColumn + 24) * 256.0, middleY = (firstRow + 24) * 256.0;
    const double longitude = middleX / world * 360 - 180;
    const double latitude = std::atan(std::sinh(kPi * (1 - 2 * middleY / world))) * 180 / kPi;
    const double pixel = 40075016.686 * std::cos(latitude * kPi / 180) / world;
    HGEOSYSTEM utm = OpenCoordinateSystem("EPSG:32632", nullptr);
    double x = 0, y = 0;
    DegreesToCoordinates(utm, 1, &longitude, &latitude, &x, &y);
    CloseCoordinateSystem(utm);
    const double half = 24 * 256 * pixel;
    char box[200];
    std::snprintf(box, sizeof box, "%.17g, %.17g, %.17g, %.17g", x - half, y - half, x + half,
                  y + half);
    char matrix[200];
    std::snprintf(matrix, sizeof matrix,
                  "INSERT INTO gpkg_tile_matrix VALUES ('map', 0, 48, 48, 256, 256, %.17g, %.17g);",
                  pixel, pixel);
    // The Mercator file's tiles of the 48 x 48 from its first, rows counted from the top.
    char copy[400];
    const int64_t bottom = (int64_t{1} << level) - 1;
    std::snprintf(copy, sizeof copy,
                  "INSERT INTO map SELECT NULL, 0, tile_column - %lld, %lld - tile_row - %lld, "
                  "tile_data FROM mercator.tiles WHERE zoom_level = %d AND tile_column >= %lld "
                  "AND tile_column < %lld AND %lld - tile_row >= %lld AND %lld - tile_row < %lld;",
                  static_cast<long long>(firstColumn), static_cast<long long>(bottom),
                  static_cast<long long>(firstRow), level, static_cast<long long>(firstColumn),
                  static_cast<long long>(firstColumn + 48), static_cast<long long>(bottom),
                  static_cast<long long>(firstRow), static_cast<long long>(bottom),
                  static_cast<long long>(firstRow + 48));
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::string sql =
        std::string(
            "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
            "CREATE TABLE gpkg_spatial_ref_sys (srs_name TEXT, srs_id INTEGER PRIMARY KEY, "
            "organization TEXT, organization_coordsys_id INTEGER, definition TEXT, description "
            "TEXT);"
            "CREATE TABLE gpkg_contents (table_name TEXT PRIMARY KEY, data_type TEXT, identifier "
            "TEXT, description TEXT, last_change TEXT, min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, "
            "max_y DOUBLE, srs_id INTEGER);"
            "CREATE TABLE gpkg_tile_matrix_set (table_name TEXT PRIMARY KEY, srs_id INTEGER, "
            "min_x DOUBLE, min_y DOUBLE, max_x DOUBLE, max_y DOUBLE);"
            "CREATE TABLE gpkg_tile_matrix (table_name TEXT, zoom_level INTEGER, matrix_width "
            "INTEGER, matrix_height INTEGER, tile_width INTEGER, tile_height INTEGER, "
            "pixel_x_size DOUBLE, pixel_y_size DOUBLE, PRIMARY KEY (table_name, zoom_level));"
            "CREATE TABLE map (id INTEGER PRIMARY KEY, zoom_level INTEGER, tile_column INTEGER, "
            "tile_row INTEGER, tile_data BLOB, UNIQUE (zoom_level, tile_column, tile_row));"
            "INSERT INTO gpkg_spatial_ref_sys VALUES ('UTM 32 N', 32632, 'EPSG', 32632, '', '');"
            "INSERT INTO gpkg_contents VALUES ('map', 'tiles', 'map', '', '', ") +
        box + ", 32632); INSERT INTO gpkg_tile_matrix_set VALUES ('map', 32632, " + box + ");" +
        matrix + "ATTACH '" + mercator.path + "' AS mercator;" + copy + "DETACH mercator;";
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_close(db);
    return path;
}

// The two sources of the grid benchmarks: 0 the 64 MB MBTiles file (the row-copy path), 1 the
// GeoPackage in UTM of the same tiles over the same ground (the grid path).
const std::string& GridBenchFile(int which) {
    static const std::string utm = WriteUtmGeoPackage();
    return which == 0 ? File(k64m).path : utm;
}

bool OpenGridBenchMap(benchmark::State& state, TiledBenchFrontEnd& frontEnd) {
    const std::string& path = GridBenchFile(static_cast<int>(state.range(0)));
    const std::u16string wide(path.begin(), path.end());
    StartTiledBench(frontEnd, 480, 640);
    if (OpenTiledMap(appState.mainWindow, wide.c_str()) != kTilesOpened) {
        state.SkipWithError((path + " refused: " + frontEnd.lastBox).c_str());
        return false;
    }
    return true;
}

// One whole window (10 x 10 blocks on a 480 x 640 screen) drawn again from its tiles: the
// tiles read and decoded (16 kept) and every pixel placed, by either path.
void BM_TiledWindowFromTiles(benchmark::State& state) {
    TiledBenchFrontEnd frontEnd;
    if (!OpenGridBenchMap(state, frontEnd)) return;
    for (auto _ : state) ClearTiledMap();
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledWindowFromTiles)->ArgName("gpkg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The window moved three block columns east and back, 30 new blocks drawn from tiles each
// time (the 30 leaving it compared with their tiles as well): two moves an iteration, by
// either path.
void BM_TiledWindowMove(benchmark::State& state) {
    TiledBenchFrontEnd frontEnd;
    if (!OpenGridBenchMap(state, frontEnd)) return;
    const int32_t x = appState.view.viewCenterX;
    const int64_t origin = appState.tiledMap.originColumn;
    for (auto _ : state) {
        // Block column 8 of 10 to the middle, then block column 2.
        appState.view.viewCenterX = 8 * kTileSide + 52;
        FollowViewOnTiledMap();
        appState.view.viewCenterX = 2 * kTileSide + 38;
        FollowViewOnTiledMap();
    }
    if (appState.tiledMap.originColumn != origin)
        state.SkipWithError("the window did not come back");
    appState.view.viewCenterX = x;
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledWindowMove)->ArgName("gpkg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
