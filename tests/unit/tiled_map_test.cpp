// Tiled maps: an MBTiles file and a z/x/y folder written here, opened from the command line
// and by "Load"; the view follows a fix across tiles and window moves, drawing on the map
// comes back with the view, and bad files are refused with the current map kept.
#include "map/tiled_map.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/kept_settings.h"
#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "app/start_file.h"
#include "base/app_state.h"
#include "base/projection.h"
#include "map/fix_placement.h"
#include "map/map_image.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "resources/command_ids.h"
#include "shape/map_clear.h"
#include "shape/shape_set_loader.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/png_headers.h"
#include "tests/unit/scratch_files.h"
#include "tests/unit/shape_fixtures.h"
#include "tests/unit/tiled_fixtures.h"

namespace {

using namespace tiled_fixtures;

constexpr int kLevel = 12;
// Tiles of level 12 around 46.4 N 10.1 E: columns 2162 to 2167, rows 1449 to 1454.
constexpr int kFirstColumn = 2162;
constexpr int kFirstRow = 1449;
constexpr int kTiles = 6;

// A PNG of a few hundred bytes whose header claims 65535 x 65535 pixels.
QByteArray HugePng() {
    const std::string png = testing_support::PngClaiming(65535, 65535);
    return QByteArray(png.data(), static_cast<qsizetype>(png.size()));
}

double MercatorX(double longitude, int level) {
    return (longitude + 180.0) / 360.0 * std::ldexp(256.0, level);
}
double MercatorY(double latitude, int level) {
    const double phi = latitude * kPi / 180.0;
    return (1.0 - std::asinh(std::tan(phi)) / kPi) / 2.0 * std::ldexp(256.0, level);
}

// SQL that turns the tiles of WriteMbtiles into the `map` and `images` tables some exporters
// write, with `tiles` a view joining them.
const char kToMapAndImages[] =
    "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, tile_id TEXT);"
    "CREATE TABLE images (tile_data BLOB, tile_id TEXT);"
    "INSERT INTO map SELECT zoom_level, tile_column, tile_row, zoom_level || '/' || tile_column "
    "|| '/' || tile_row FROM tiles;"
    "INSERT INTO images SELECT tile_data, zoom_level || '/' || tile_column || '/' || tile_row "
    "FROM tiles;"
    "DROP TABLE tiles;"
    "CREATE UNIQUE INDEX map_index ON map (zoom_level, tile_column, tile_row);"
    "CREATE UNIQUE INDEX images_id ON images (tile_id);"
    "CREATE VIEW tiles AS SELECT map.zoom_level AS zoom_level, map.tile_column AS tile_column, "
    "map.tile_row AS tile_row, images.tile_data AS tile_data FROM map JOIN images ON "
    "images.tile_id = map.tile_id;";

class TiledMapTest : public MapTest {
  protected:
    TiledMapTest() : MapTest("tiled-map") {}

    // An MBTiles file of the tiles of level 12 and of level 11 over the same ground, in
    // `format`, with `extra` SQL run after the tables are made.
    std::string WriteMbtiles(const std::string& name, const std::string& extra = "",
                             bool tiles = true, const char* format = "PNG") {
        const std::string path = folder + "/" + name;
        tiled_fixtures::WriteMbtiles(
            path,
            [&](const PutTile& put) {
                if (!tiles) return;
                ForEachTile(kLevel, kLevel - 1, kFirstColumn, kFirstRow, kTiles,
                            [&](int level, int column, int row) {
                                put(level, column, row, TileBytes(level, column, row, 256, format));
                            });
            },
            extra);
        return path;
    }
    // A z/x/y folder of the tiles of level 12.
    std::string WriteFolder(const std::string& name) {
        const std::string root = folder + "/" + name;
        WriteTileFolder(root, [](const PutTile& put) {
            ForEachTile(kLevel, kLevel, kFirstColumn, kFirstRow, kTiles,
                        [&](int level, int column, int row) {
                            put(level, column, row, TileBytes(level, column, row));
                        });
        });
        return root;
    }

    // Whether the view centre shows the tile pixel under this position, or one beside it.
    // Within `near` pixels.
    ::testing::AssertionResult CentreShows(double latitude, double longitude, int level = kLevel,
                                           int near = 1) const {
        const float lat = static_cast<float>(latitude);
        const float lon = static_cast<float>(longitude);
        return CentreShowsPixel(level, static_cast<int64_t>(std::floor(MercatorX(lon, level))),
                                static_cast<int64_t>(std::floor(MercatorY(lat, level))), near);
    }
};

TEST_F(TiledMapTest, TheViewFollowsTheFixAcrossTilesAndWindowMoves) {
    for (const std::string& path : {WriteMbtiles("alps.mbtiles"), WriteFolder("alps"),
                                    WriteMbtiles("alps-map.mbtiles", kToMapAndImages),
                                    WriteMbtiles("alps-webp.mbtiles", "", true, "WEBP")}) {
        SCOPED_TRACE(path);
        Open(path);
        EXPECT_TRUE(frontEnd.boxes.empty());  // no calibration asked for
        ASSERT_EQ(appState.mapLoaded, 1);
        ASSERT_TRUE(TiledMapOpen());
        EXPECT_EQ(TiledMapLevel(), kLevel);
        // West to east and north to south across the six tiles, a quarter tile at a time:
        // every step crosses a tile edge now and then, and the window moves several times.
        int moves = 0;
        double lastLon1 = appState.calibration.lon1;
        for (int step = 0; step < 22; ++step) {
            const double x = kFirstColumn * 256.0 + 10 + step * 64.3;
            const double y = kFirstRow * 256.0 + 20 + step * 61.7;
            const double latitude = Latitude(y, kLevel);
            const double longitude = Longitude(x, kLevel);
            Fix(latitude, longitude);
            EXPECT_TRUE(CentreShows(latitude, longitude)) << "step " << step;
            if (appState.calibration.lon1 != lastLon1) ++moves;
            lastLon1 = appState.calibration.lon1;
        }
        EXPECT_GE(moves, 2);
        // Beyond the tiles the map shows the background.
        Fix(Latitude(kFirstRow * 256.0 - 300, kLevel),
            Longitude(kFirstColumn * 256.0 + 100, kLevel));
        EXPECT_EQ(CentrePixel(), kWhite);
        CloseTiledMap();
    }
}

// Every row of the window, at its latitude, shows the tile row that holds that latitude, column
// for column, and the background beyond the tiles: over the window drawn at the open and over
// the blocks of a move.
TEST_F(TiledMapTest, EveryWindowRowShowsTheTileRowOfItsLatitude) {
    Open(WriteMbtiles("alps.mbtiles"));
    const TiledMap& t = appState.tiledMap;
    for (double east : {0.0, 900.0}) {
        Fix(Latitude(kFirstRow * 256.0 + 300 + east, kLevel),
            Longitude(kFirstColumn * 256.0 + 200 + east, kLevel));
        int mismatched = 0;
        for (int r = 0; r < t.side; ++r) {
            const double latitude =
                t.anchorLatitude -
                (static_cast<double>(t.originRow * 256 + r) + 0.5) / t.rowsPerDegree;
            const double mercator = MercatorY(latitude, kLevel);
            // The program's row formula may round the other way within a hair of a row's edge.
            const auto y = static_cast<int64_t>(std::floor(mercator));
            const auto other =
                static_cast<int64_t>(std::floor(mercator + (mercator - y < 0.5 ? -1e-6 : 1e-6)));
            for (int c = 0; c < t.side; ++c) {
                const int64_t x = t.originColumn * 256 + c;
                const auto expected = [&](int64_t row) {
                    const bool tiled = x >= kFirstColumn * 256 &&
                                       x < (kFirstColumn + kTiles) * 256 &&
                                       row >= kFirstRow * 256 && row < (kFirstRow + kTiles) * 256;
                    return tiled ? TilePixel(kLevel, x, row) : kWhite;
                };
                const uint32_t got = MapAt(c, r);
                if (got != expected(y) && got != expected(other)) ++mismatched;
            }
        }
        EXPECT_EQ(mismatched, 0) << "after a move east by " << east;
    }
}

TEST_F(TiledMapTest, DrawingOnTheMapComesBackWithTheViewUntilTheMapIsCleared) {
    Open(WriteMbtiles("alps.mbtiles"));
    const double latitude = Latitude(kFirstRow * 256.0 + 300, kLevel);
    const double longitude = Longitude(kFirstColumn * 256.0 + 300, kLevel);
    Fix(latitude, longitude);
    ASSERT_TRUE(CentreShows(latitude, longitude));
    // A track stamp there: the green cursor copied onto the map.
    appState.trackOn = 1;
    PaintMapView(window);
    appState.trackOn = 0;
    ASSERT_EQ(CentrePixel(), 0xFF00FF00u);
    // Far enough east that the window leaves the stamp behind, then back.
    Fix(latitude, Longitude(kFirstColumn * 256.0 + 1500, kLevel));
    const double farLon1 = appState.calibration.lon1;
    Fix(latitude, longitude);
    EXPECT_NE(appState.calibration.lon1, farLon1);
    EXPECT_EQ(CentrePixel(), 0xFF00FF00u);
    // The clear draws the window again from the tiles, which never took the stamp.
    ClearMap(window);
    EXPECT_TRUE(CentreShows(latitude, longitude));
    Fix(latitude, Longitude(kFirstColumn * 256.0 + 1500, kLevel));
    Fix(latitude, longitude);
    EXPECT_TRUE(CentreShows(latitude, longitude));
}

TEST_F(TiledMapTest, ALayerIsDrawnOnTheBlocksTheWindowMovesOnto) {
    Open(WriteMbtiles("alps.mbtiles"));
    const double y = kFirstRow * 256.0 + 300.5;
    const double latitude = Latitude(y, kLevel);
    const double west = kFirstColumn * 256.0 + 100;
    Fix(latitude, Longitude(west + 200, kLevel));
    // A stamp, so that its block is kept when the window leaves it, before the layer is loaded.
    appState.trackOn = 1;
    PaintMapView(window);
    appState.trackOn = 0;
    Fix(latitude, Longitude(west + 1400, kLevel));
    // A line east along one row and one south along a column, from the first window far
    // beyond it.
    const auto toBytes = [](const shape_fixtures::Bytes& b) {
        return std::string(b.begin(), b.end());
    };
    const double south = Latitude(y + 4000, kLevel);
    const double column = Longitude(west + 500.5, kLevel);
    const shape_fixtures::ShapeFiles set = shape_fixtures::BuildSet(
        {shape_fixtures::PartsContents(
             3, {0},
             {{Longitude(west, kLevel), latitude}, {Longitude(west + 4000, kLevel), latitude}}),
         shape_fixtures::PartsContents(3, {0}, {{column, latitude}, {column, south}})},
        Longitude(west, kLevel), south, Longitude(west + 4000, kLevel), latitude + 0.01);
    WriteBytes("line.shp", toBytes(set.shp));
    WriteBytes("line.shx", toBytes(set.shx));
    WriteBytes("line.dbf",
               toBytes(shape_fixtures::BuildDbf({{"NAME", 20}}, {{"road"}, {"track"}})));
    ASSERT_TRUE(LoadShapeSet(window, Path("line.shp").c_str()));
    const auto lineAt = [&](double x) {
        const ImagePixel pixel = ProjectToPixel(latitude, Longitude(x + 0.5, kLevel));
        return MapAt(pixel.x, pixel.y);
    };
    const uint32_t line = lineAt(west + 1400);
    ASSERT_NE(line, TilePixel(kLevel, static_cast<int64_t>(west + 1400), static_cast<int64_t>(y)));
    // Back west, onto the kept block and blocks drawn from tiles, all given the line.
    Fix(latitude, Longitude(west + 200, kLevel));
    // The stamp is there, under the line as if the layer had been loaded over it.
    int stamped = 0;
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            stamped += MapAt(appState.view.viewCenterX + dx, appState.view.viewCenterY + dy) ==
                       0xFF00FF00u;
        }
    }
    EXPECT_GT(stamped, 0);
    EXPECT_EQ(CentrePixel(), line);
    for (double x = west + 3; x < west + 600; x += 17) EXPECT_EQ(lineAt(x), line) << x - west;
    // A pen chosen after the load is for the next load: the layer keeps its own.
    appState.penRed = 255 - appState.penRed;
    appState.penGreen = 255 - appState.penGreen;
    // South-east, so that the window gains rows under its old columns as well as columns: the
    // column's line runs down the new rows.
    const TiledMap& t = appState.tiledMap;
    const int64_t bottom = t.originRow * 256 + t.side;
    Fix(Latitude(y + 500, kLevel), Longitude(west + 700, kLevel));
    ASSERT_GT(t.originRow * 256 + t.side, bottom);
    const int32_t columnX = ProjectToPixel(latitude, column).x;
    ASSERT_GT(columnX, 0);
    for (int64_t r = bottom - t.originRow * 256 + 3; r < t.side - 3; r += 29) {
        EXPECT_EQ(MapAt(columnX, static_cast<int>(r)), line) << "row " << r;
    }
    Fix(latitude, Longitude(west + 200, kLevel));
    // East twice, each move onto blocks drawn from tiles: the line runs on over them all.
    for (double east : {west + 1400, west + 2600}) {
        const double edge = static_cast<double>(t.originColumn * 256 + t.side);
        Fix(latitude, Longitude(east, kLevel));
        const double newEdge = static_cast<double>(t.originColumn * 256 + t.side);
        ASSERT_GT(newEdge, edge);
        for (double x = edge + 3; x < newEdge - 3 && x < west + 3990; x += 37) {
            EXPECT_EQ(lineAt(x), line) << "at " << x - edge << " past the old edge";
        }
    }
    // Back west: the blocks kept in the cache come back with their line.
    Fix(latitude, Longitude(west + 200, kLevel));
    EXPECT_EQ(lineAt(west + 50), line);
    EXPECT_EQ(lineAt(west + 700), line);
    // A level coarser, a window drawn from tiles: the line is drawn there too.
    ASSERT_TRUE(StepTiledMapLevel(-1));
    EXPECT_EQ(lineAt(west + 200), line);
    EXPECT_EQ(lineAt(west + 1000), line);
    ASSERT_TRUE(StepTiledMapLevel(1));
    EXPECT_EQ(lineAt(west + 50), line);
    // A clear takes the layer off the map, and the blocks the window moves onto stay bare.
    ClearMap(window);
    EXPECT_NE(lineAt(west + 50), line);
    const double edge = static_cast<double>(t.originColumn * 256 + t.side);
    Fix(latitude, Longitude(west + 1400, kLevel));
    ASSERT_GT(static_cast<double>(t.originColumn * 256 + t.side), edge);
    EXPECT_NE(lineAt(edge + 10), line);
}

// A layer's line on the blocks a move adds is the line the layer draws over the whole window:
// a vertex left of the new strip lies at a negative column of it, where a pixel truncated
// toward zero would fall one column short of the window's.
TEST_F(TiledMapTest, ALayerOnTheBlocksOfAMoveIsTheLayerDrawnOverTheWholeWindow) {
    Open(WriteMbtiles("alps.mbtiles"));
    const double y = kFirstRow * 256.0 + 300.5;
    const double west = kFirstColumn * 256.0 + 100;
    Fix(Latitude(y, kLevel), Longitude(west + 200, kLevel));
    const auto toBytes = [](const shape_fixtures::Bytes& b) {
        return std::string(b.begin(), b.end());
    };
    const double north = Latitude(y - 500.61, kLevel), south = Latitude(y + 900.43, kLevel);
    const double start = Longitude(west + 900.37, kLevel), end = Longitude(west + 3900.29, kLevel);
    const shape_fixtures::ShapeFiles set = shape_fixtures::BuildSet(
        {shape_fixtures::PartsContents(3, {0}, {{start, north}, {end, south}})}, start, south, end,
        north);
    WriteBytes("diagonal.shp", toBytes(set.shp));
    WriteBytes("diagonal.shx", toBytes(set.shx));
    WriteBytes("diagonal.dbf", toBytes(shape_fixtures::BuildDbf({{"NAME", 20}}, {{"road"}})));
    ASSERT_TRUE(LoadShapeSet(window, Path("diagonal.shp").c_str()));
    const TiledMap& t = appState.tiledMap;
    const int64_t edge = t.originColumn * 256 + t.side;
    Fix(Latitude(y, kLevel), Longitude(west + 1400, kLevel));
    const int64_t left = t.originColumn * 256;
    ASSERT_GT(left + t.side, edge);
    ASSERT_LT(left, static_cast<int64_t>(west + 900));  // the line starts inside the window
    // The layer alone over the whole window, on white.
    HBITMAP bitmap = CreateBitmap(t.side, t.side, 1, 32, nullptr);
    HDC reference = CreateCompatibleDC(nullptr);
    SelectObject(reference, bitmap);
    BitBlt(reference, 0, 0, t.side, t.side, nullptr, 0, 0, WHITENESS);
    DrawShownLayersOn(reference, 0, 0);
    const DrawingContext* whole = reference;
    const uint32_t white = (*whole->pixels)[0];
    int linePixels = 0, differing = 0;
    for (int row = 0; row < t.side; ++row) {
        for (int column = static_cast<int>(edge - left); column < t.side; ++column) {
            const uint32_t drawn = (*whole->pixels)[static_cast<size_t>(row * t.side + column)];
            if (drawn == white) continue;
            ++linePixels;
            differing += MapAt(column, row) != drawn;
        }
    }
    DeleteDC(reference);
    DeleteObject(bitmap);
    EXPECT_GT(linePixels, 100);
    EXPECT_EQ(differing, 0) << "of " << linePixels << " line pixels";
}

TEST_F(TiledMapTest, ALongDriveWithTheTrackOnStaysWithinTheStatedMemory) {
    Open(WriteMbtiles("alps.mbtiles"));
    appState.trackOn = 1;
    // 400 fixes 100 pixels apart, east and a little south, off the tiles for most of the way:
    // every window move leaves stamped blocks behind.
    const int64_t side = appState.imageWidth;
    size_t most = 0;
    int64_t mostBytes = 0;
    for (int fix = 0; fix < 400; ++fix) {
        const double x = kFirstColumn * 256.0 + 100.0 * fix;
        const double y = kFirstRow * 256.0 + 300 + 20.0 * fix;
        Fix(Latitude(y, kLevel), Longitude(x, kLevel));
        ASSERT_EQ(appState.view.viewCenterX > 0 && appState.view.viewCenterX < side, true);
        int64_t bytes = 0;
        for (const auto& [handle, bitmap] : platform::Drawing().bitmaps) {
            bytes += static_cast<int64_t>(bitmap->pixels.size()) * 4;
        }
        most = std::max(most, platform::Drawing().bitmaps.size());
        mostBytes = std::max(mostBytes, bytes);
    }
    // The window, 64 kept blocks, 16 decoded tiles and the four cursor marks.
    EXPECT_LE(most, 1u + 64 + 16 + 4);
    EXPECT_LE(mostBytes, side * side * 4 + (64 + 16) * 256 * 256 * 4 + 4096);
    EXPECT_GT(most, 60u);  // the cache did fill: the bound was reached, not avoided
}

TEST_F(TiledMapTest, LevelKeysGoALevelFinerOrCoarserAndThenZoom) {
    Open(WriteMbtiles("alps.mbtiles"));
    const double latitude = Latitude(kFirstRow * 256.0 + 700.3, kLevel);
    const double longitude = Longitude(kFirstColumn * 256.0 + 900.6, kLevel);
    Fix(latitude, longitude);
    ASSERT_TRUE(CentreShows(latitude, longitude));
    // The keys as a person presses them: - is coarser, + finer; the place stays centred.
    // The main row's + is Shift with = on a US or UK keyboard, a key of its own on others.
    const struct {
        UINT key;
        DWORD modifiers;
        int level;
        float zoom;
    } steps[] = {{VK_OEM_MINUS, 0, kLevel - 1, 1.0f},
                 {VK_OEM_MINUS, 0, kLevel - 1, 2.0f},
                 {VK_ADD, 0, kLevel - 1, 1.0f},
                 {VK_OEM_PLUS, MOD_SHIFT, kLevel, 1.0f},
                 {VK_OEM_PLUS, 0, kLevel, 0.5f}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        MSG message{};
        message.hwnd = window;
        message.message = WM_KEYDOWN;
        message.wParam = step.key;
        message.keyModifiers = step.modifiers;
        ASSERT_NE(TranslateAcceleratorW(window,
                                        LoadAcceleratorsW(appState.instanceHandle,
                                                          MAKEINTRESOURCEW(IDR_ACCELERATORS)),
                                        &message),
                  0);
        EXPECT_EQ(TiledMapLevel(), step.level);
        EXPECT_EQ(appState.view.zoom, step.zoom);
        // The place kept to within a pixel of the coarser level; the next fix puts it right.
        EXPECT_TRUE(CentreShows(latitude, longitude, step.level, 2));
        Fix(latitude, longitude);
        EXPECT_TRUE(CentreShows(latitude, longitude, step.level));
    }
}

// A level of Web Mercator spans 156543.03 m / 2^z a pixel at the equator, half that at 60°.
TEST(OpeningTiledLevel, TheCoarsestLevelWithPixelsNoLargerThanAScreenPixel) {
    const struct {
        const char* what;
        int coarsest, finest;
        double latitude, screenMetres;
        int level;
        float zoom;  // 3 = left as it was
    } cases[] = {
        {"no map before: the finest", 0, 18, 45.0, 0.0, 18, 3.0f},
        {"a level just fine enough", 0, 18, 0.0, 156543.04, 0, 1.0f},
        {"a hair too coarse: the next", 0, 18, 0.0, 156543.02, 1, 1.0f},
        {"10 m at the equator", 0, 18, 0.0, 10.0, 14, 1.0f},
        {"10 m at 60 degrees: a level coarser", 0, 18, 60.0, 10.0, 13, 1.0f},
        {"10 m at 60 degrees south", 0, 18, -60.0, 10.0, 13, 1.0f},
        {"no coarser level than the file's", 5, 12, 0.0, 10000.0, 5, 1.0f},
        {"past the finest, under twice: x1", 0, 13, 0.0, 10.0, 13, 1.0f},
        {"past the finest, twice or more: x2", 0, 12, 0.0, 10.0, 12, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float zoom = 3.0f;
        EXPECT_EQ(OpeningTiledLevel(c.coarsest, c.finest, c.latitude, c.screenMetres, &zoom),
                  c.level);
        EXPECT_EQ(zoom, c.zoom);
    }
}

// The map opened after another keeps the ground a screen pixel covers, to the next finer level.
TEST_F(TiledMapTest, AMapOpenedAfterAnotherOpensAtTheScaleOnScreen) {
    const std::string path = WriteMbtiles("alps.mbtiles");
    Open(path);
    ASSERT_EQ(TiledMapLevel(), kLevel);  // the first map of the run: its finest level
    const double latitude = Latitude(kFirstRow * 256.0 + 700.3, kLevel);
    const double longitude = Longitude(kFirstColumn * 256.0 + 900.6, kLevel);
    Fix(latitude, longitude);
    const struct {
        int command;
        int level;
        float zoom;
    } steps[] = {{IDM_LEVEL_OUT, kLevel - 1, 1.0f},  // the same level again
                 {IDM_LEVEL_OUT, kLevel - 1, 1.0f},  // x1/2: no map pixel above a screen's
                 {IDM_LEVEL_IN, kLevel, 1.0f},
                 {IDM_LEVEL_IN, kLevel, 0.5f}};  // x2 past the finest stays x2
    for (const auto& step : steps) {
        SCOPED_TRACE(step.command);
        SendMessageW(window, WM_COMMAND, step.command, 0);
        Open(path);
        EXPECT_EQ(TiledMapLevel(), step.level);
        EXPECT_EQ(appState.view.zoom, step.zoom);
    }
}

TEST_F(TiledMapTest, LoadOpensTilesWithoutTheCalibrationDialogAndAnImageReplacesThem) {
    const std::string path = WriteMbtiles("alps.mbtiles");
    frontEnd.fileAnswers = {platform::FromUtf8(path)};
    EXPECT_EQ(OpenMapImage(window), TRUE);
    EXPECT_TRUE(frontEnd.fileAnswers.empty());
    EXPECT_EQ(frontEnd.fileDialogs.size(), 1u);
    EXPECT_TRUE(TiledMapOpen());
    // Kept settings keep the tiled map, and no calibration: it calibrates itself.
    std::string kept = KeptSettingsText();
    EXPECT_NE(kept.find("map " + path + "\n"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("calibration "), std::string::npos) << kept;
    // An image map after it is an image map again, with its .ndx.
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(0xFF102030u);
    ASSERT_TRUE(image.save(QString::fromStdString(folder + "/small.bmp"), "BMP"));
    WriteBytes("small.ndx", "0,48,80.0,13.0,64,0,80.1,13.1\n");
    frontEnd.fileAnswers = {Path("small.bmp"), Path("small.ndx")};
    EXPECT_EQ(OpenMapImage(window), TRUE);
    EXPECT_FALSE(TiledMapOpen());
    EXPECT_EQ(appState.calibration.x2, 64);
    kept = KeptSettingsText();
    EXPECT_NE(kept.find("map " + folder + "/small.bmp\n"), std::string::npos) << kept;
    EXPECT_NE(kept.find("calibration " + folder + "/small.ndx\n"), std::string::npos) << kept;
}

TEST_F(TiledMapTest, BadFilesAreRefusedAndTheCurrentMapStays) {
    const std::string good = WriteMbtiles("good.mbtiles");
    const std::string wrongSize = TileBytes(kLevel, 0, 0, 128).toHex().toStdString();
    const std::string huge = HugePng().toHex().toStdString();
    struct Case {
        const char* name;
        std::string extra;  // SQL, or a file's bytes when `raw`
        bool tiles;
        const char* message;
    };
    const Case cases[] = {
        {"no tables", "DROP TABLE tiles; DROP TABLE metadata;", false,
         "not an MBTiles file: it has no table of tiles"},
        {"tiles a view",
         "DROP TABLE tiles; CREATE VIEW tiles AS SELECT 12 AS zoom_level, 0 AS tile_column, 0 AS "
         "tile_row, x'00' AS tile_data;",
         false, "not an MBTiles file: it has no table of tiles"},
        {"no tiles", "", false, "not an MBTiles file: it has no tiles"},
        {"blob no image", "UPDATE tiles SET tile_data = x'0102030405';", true,
         "MBTiles tiles are not PNG, JPEG or WebP images of 256 or 512 pixels a side"},
        {"wrong size", "UPDATE tiles SET tile_data = x'" + wrongSize + "';", true,
         "MBTiles tiles are not PNG, JPEG or WebP images of 256 or 512 pixels a side"},
        {"huge header", "UPDATE tiles SET tile_data = x'" + huge + "';", true,
         "MBTiles tiles are not PNG, JPEG or WebP images of 256 or 512 pixels a side"},
        {"levels beyond reason", "INSERT INTO tiles VALUES (99, 0, 0, x'00');", true,
         "MBTiles file with levels beyond 0 to 24"},
        // Four hundred thousand tiles more open as fast as a few, by their index.
        {"many tiles",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) INSERT "
         "INTO tiles SELECT 12, 4000, i, x'00' FROM n;",
         true, nullptr},
        // Finding its levels would read every row: refused rather than scanned.
        {"no index",
         "DROP INDEX tile_index; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
         "WHERE i < 400000) INSERT INTO tiles SELECT 12, 0, i, x'00' FROM n;",
         true, "MBTiles file without an index of its tiles"},
        // Tiles in `map` and `images` tables: they need both, as tables, and their indexes.
        {"map without images", std::string(kToMapAndImages) + "DROP VIEW tiles; DROP TABLE images;",
         true, "not an MBTiles file: it has no table of tiles"},
        {"images a view",
         std::string(kToMapAndImages) +
             "ALTER TABLE images RENAME TO pictures; CREATE VIEW images AS SELECT * FROM pictures;",
         true, "not an MBTiles file: it has no table of tiles"},
        {"many images",
         std::string(kToMapAndImages) +
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
             "INSERT INTO images SELECT x'00', 'n' || i FROM n;",
         true, nullptr},
        {"map without an index",
         std::string(kToMapAndImages) +
             "DROP INDEX map_index; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
             "WHERE i < 400000) INSERT INTO map SELECT 12, 0, i, 'x' FROM n;",
         true, "MBTiles file without an index of its tiles"},
        {"images without an index",
         std::string(kToMapAndImages) +
             "DROP INDEX images_id; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
             "n WHERE i < 400000) INSERT INTO images SELECT x'00', 'n' || i FROM n;",
         true, "MBTiles file without an index of its tiles"},
        {"images without their column",
         std::string(kToMapAndImages) + "ALTER TABLE images RENAME COLUMN tile_data TO data;", true,
         "not an MBTiles file: its table of tiles lacks columns"},
        {"a trigger",
         "CREATE TABLE log (x); CREATE TRIGGER t AFTER INSERT ON metadata BEGIN INSERT INTO log "
         "VALUES (1); END;",
         true, nullptr},
    };
    Open(good);
    ASSERT_TRUE(TiledMapOpen());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(WriteMbtiles("bad" + std::to_string(n++) + ".mbtiles", c.extra, c.tiles),
                      c.message, good);
    }
    {
        SCOPED_TRACE("not SQLite");
        WriteBytes("text.mbtiles", std::string(4096, 'x'));
        ExpectRefused(folder + "/text.mbtiles",
                      "not an MBTiles file: the file is no SQLite database", good);
    }
    {
        SCOPED_TRACE("cut mid-page");
        std::string bytes = ReadBytes("good.mbtiles");
        WriteBytes("cut.mbtiles", bytes.substr(0, bytes.size() - 1000));
        ExpectRefused(folder + "/cut.mbtiles", "damaged MBTiles file: the file is cut short", good);
    }
    {
        SCOPED_TRACE("WAL beside it");
        const std::string wal = WriteMbtiles("wal.mbtiles", "PRAGMA journal_mode = WAL;");
        WriteBytes("wal.mbtiles-wal", std::string(32, '\0'));
        ExpectRefused(wal, "the MBTiles file is being written (a -wal file lies beside it)", good);
    }
    {
        SCOPED_TRACE("locked");
        const std::string locked = WriteMbtiles("locked.mbtiles");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(locked.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                               "INSERT INTO metadata VALUES ('a', 'b');",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ExpectRefused(locked, "the MBTiles file is locked by another program", good);
        sqlite3_close(db);
    }
    // Nothing is written into a tile file: the good one is as it was made.
    struct stat status;
    ASSERT_EQ(stat((good + "-journal").c_str(), &status), -1);
}

}  // namespace
