// Tiled maps: opening MBTiles files of 64 MB, 1 GB and 4 GB (the open must not grow with the
// file), and a drive at 130 km/h over a pyramid of JPEG tiles at level 17 on a 480 x 640
// screen, one fix a second and one paint after each: the cost of a fix and paint that leaves
// the window where it is, and of one that moves it. The files are written beside the
// benchmark once and removed at its end.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "bench/bench_front_end.h"
#include "map/fix_placement.h"
#include "map/tiled_map.h"
#include "platform/coordinates/coordinate_systems.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

constexpr int kLevel = 17;
constexpr int kFirstColumn = 69200;  // near 10.07 E
constexpr int kFirstRow = 46400;     // near 46.4 N
constexpr double kPi = 3.14159265358979323846;

// A tile like an aerial photograph's: smooth colour under noise, as JPEG at quality 85.
QByteArray PhotoTile(int seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    uint32_t noise = 2166136261u ^ static_cast<uint32_t>(seed);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int n = static_cast<int>(noise >> 27);
            image.setPixel(
                x, y,
                qRgb((x + seed * 7 + n) & 255, (y + seed * 3 + n) & 255, (x + y + n) / 2 & 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// An MBTiles file of `side` x `side` tiles of level 17 from the first column and row, with 64
// distinct tiles repeated; at least `bytes` of tiles when given (more rows of tiles).
std::string WriteMbtiles(const char* name, int side, int64_t bytes) {
    const std::string path = std::string("tiled-bench-") + name + ".mbtiles";
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                 "CREATE TABLE metadata (name TEXT, value TEXT);"
                 "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                 "tile_data BLOB);"
                 "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);",
                 nullptr, nullptr, nullptr);
    QByteArray tiles[64];
    int64_t tileBytes = 0;
    for (int i = 0; i < 64; ++i) {
        tiles[i] = PhotoTile(i);
        tileBytes += tiles[i].size();
    }
    int rows = side;
    if (bytes > 0) rows = static_cast<int>(bytes / (tileBytes / 64) / side + 1);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < side; ++c) {
            const QByteArray& tile = tiles[(r * 7 + c) % 64];
            sqlite3_bind_int(insert, 1, kLevel);
            sqlite3_bind_int(insert, 2, kFirstColumn + c);
            sqlite3_bind_int(insert, 3, (1 << kLevel) - 1 - (kFirstRow + r));
            sqlite3_bind_blob(insert, 4, tile.data(), static_cast<int>(tile.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    // The same centre in every file, so that each open draws the same window.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double world = std::ldexp(256.0, kLevel);
    const double longitude = (kFirstColumn + 24) * 256.0 / world * 360 - 180;
    const double latitude =
        std::atan(std::sinh(kPi * (1 - 2 * (kFirstRow + 24) * 256.0 / world))) * 180 / kPi;
    const std::string centre = "INSERT INTO metadata VALUES ('center', '" +
                               std::to_string(longitude) + "," + std::to_string(latitude) + "')";
    sqlite3_exec(db, centre.c_str(), nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return path;
}

const std::string& BenchFile(int which) {
    static const std::string files[] = {WriteMbtiles("64m", 48, int64_t{64} << 20),
                                        WriteMbtiles("1g", 48, int64_t{1} << 30),
                                        WriteMbtiles("4g", 48, int64_t{4} << 30)};
    static const bool removed = [] {
        std::atexit([] {
            for (const char* name : {"64m", "1g", "4g"}) {
                std::remove((std::string("tiled-bench-") + name + ".mbtiles").c_str());
            }
        });
        return true;
    }();
    static_cast<void>(removed);
    return files[which];
}

// Keeps the last message box, to tell why a file was refused.
class TiledBenchFrontEnd : public BenchFrontEnd {
  public:
    void OpenMessageBox(HWND, std::u16string_view text, std::u16string_view, UINT) override {
        lastBox = platform::ToUtf8(text);
    }
    std::string lastBox;
};

void Start(BenchFrontEnd& frontEnd) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(&frontEnd);
    platform::SetScreenSize(480, 640);
    InitMainWindow(&editionResources, SW_SHOW);
}

// Opening the map and drawing its first window: the file is never read whole, so its size
// must not show, neither in the time nor in SQLite's heap once it is open (the window and the
// tiles decoded are the same for every file).
void BM_OpenTiledMap(benchmark::State& state) {
    const std::string& path = BenchFile(static_cast<int>(state.range(0)));
    const std::u16string wide(path.begin(), path.end());
    TiledBenchFrontEnd frontEnd;
    Start(frontEnd);
    int64_t grown = 0;
    for (auto _ : state) {
        const int64_t before = sqlite3_memory_used();
        if (OpenTiledMap(appState.mainWindow, wide.c_str()) != kTilesOpened) {
            state.SkipWithError((path + " refused: " + frontEnd.lastBox).c_str());
            break;
        }
        grown = sqlite3_memory_used() - before;
        state.PauseTiming();
        CloseTiledMap();
        state.ResumeTiming();
    }
    state.counters["sqlite_heap_MB"] = static_cast<double>(grown) / (1 << 20);
    platform::ResetPlatform();
}
BENCHMARK(BM_OpenTiledMap)->ArgName("file")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A fix a second at 130 km/h east-north-east over the tiles, and a paint after it.
void BM_TiledDrive130(benchmark::State& state) {
    const std::string& path = BenchFile(0);
    const std::u16string wide(path.begin(), path.end());
    BenchFrontEnd frontEnd;
    Start(frontEnd);
    OpenTiledMap(appState.mainWindow, wide.c_str());
    appState.fixValid = 1;
    const double world = std::ldexp(256.0, kLevel);
    const double metresPerPixel = 40075016.686 * std::cos(46.4 * kPi / 180) / world;
    const double step = 130 / 3.6 / metresPerPixel;  // pixels a second
    double x = 1000, y = 8000;
    int64_t moves = 0, fixes = 0;
    double moveSeconds = 0, stillSeconds = 0;
    for (auto _ : state) {
        x += step * 0.92;
        y -= step * 0.38;
        if (x > 48 * 256 - 1000 || y < 1000) x = 1000, y = 8000;
        const double gx = kFirstColumn * 256.0 + x, gy = kFirstRow * 256.0 + y;
        const double longitude = gx / world * 360 - 180;
        const double latitude = std::atan(std::sinh(kPi * (1 - 2 * gy / world))) * 180 / kPi;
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
    }
    state.counters["still_frame_us"] = fixes > moves ? stillSeconds / (fixes - moves) * 1e6 : 0;
    state.counters["move_frame_ms"] = moves > 0 ? moveSeconds / moves * 1e3 : 0;
    state.counters["moves_per_100_fixes"] = fixes > 0 ? 100.0 * moves / fixes : 0;
    CloseTiledMap();
    platform::ResetPlatform();
}
BENCHMARK(BM_TiledDrive130)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The same ground as the MBTiles file's first 48 x 48 tiles, as a GeoPackage in UTM zone 32 N
// of 48 x 48 tiles of 256 pixels (the same JPEG tiles), at the ground size of level 17 there.
std::string WriteUtmGeoPackage() {
    const std::string path = "tiled-bench-utm.gpkg";
    std::remove(path.c_str());
    const double world = std::ldexp(256.0, kLevel);
    const double middleX = (kFirstColumn + 24) * 256.0, middleY = (kFirstRow + 24) * 256.0;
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
        matrix;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    QByteArray tiles[64];
    for (int i = 0; i < 64; ++i) tiles[i] = PhotoTile(i);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO map VALUES (NULL, 0, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int r = 0; r < 48; ++r) {
        for (int c = 0; c < 48; ++c) {
            const QByteArray& tile = tiles[(r * 7 + c) % 64];
            sqlite3_bind_int(insert, 1, c);
            sqlite3_bind_int(insert, 2, r);
            sqlite3_bind_blob(insert, 3, tile.data(), static_cast<int>(tile.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::atexit([] { std::remove("tiled-bench-utm.gpkg"); });
    return path;
}

// The two sources of the grid benchmarks: 0 the MBTiles file (the row-copy path), 1 the
// GeoPackage in UTM of the same tiles over the same ground (the grid path).
const std::string& GridBenchFile(int which) {
    static const std::string utm = WriteUtmGeoPackage();
    return which == 0 ? BenchFile(0) : utm;
}

bool OpenGridBenchMap(benchmark::State& state, TiledBenchFrontEnd& frontEnd) {
    const std::string& path = GridBenchFile(static_cast<int>(state.range(0)));
    const std::u16string wide(path.begin(), path.end());
    Start(frontEnd);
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
