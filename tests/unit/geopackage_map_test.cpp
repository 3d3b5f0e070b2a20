// GeoPackage tiled maps: files written here through SQLite in UTM, in degrees and on a Web
// Mercator grid of their own, opened from the command line. The view centre shows the source
// pixel under the fix at each level the file has, across tile edges; the usual Web Mercator
// grid is recognised as such; bad files are refused with the current map kept.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QByteArray>
#include <cmath>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "map/tiled_map.h"
#include "platform/coordinates/coordinate_systems.h"
#include "platform/drawing/drawing_objects.h"
#include "tests/unit/tiled_fixtures.h"

namespace {

using namespace tiled_fixtures;

// One zoom level of a file: a matrix of tiles from the tile matrix set's corner.
struct Level {
    int zoom;
    int tileSide;
    int columns;
    int rows;
    double pixel;  // units of the system a pixel
};

// A tile pyramid: its system, the tile matrix set's top-left corner, its levels.
struct Pyramid {
    const char* name;
    const char* organization;
    int code;
    double left;
    double top;
    std::vector<Level> levels;
};

// 2048 x 2048 pixels at zoom 2 in tiles of 512, and 512 x 512 at zoom 0 in tiles of 256;
// zoom 1 is left out.
std::vector<Level> Levels(double finest) {
    return {{0, 256, 2, 2, finest * 4}, {2, 512, 4, 4, finest}};
}

const Pyramid kPyramids[] = {
    {"utm", "EPSG", 32633, 500000.0, 5150000.0, Levels(10.0)},
    {"degrees", "EPSG", 4326, 15.0, 46.5, Levels(1e-4)},
    {"mercator grid", "EPSG", 3857, 1669792.0, 5850000.0, Levels(10.0)},
};

class GeoPackageMapTest : public MapTest {
  protected:
    GeoPackageMapTest() : MapTest("gpkg-map") {}

    // A GeoPackage of the pyramid's tiles (but the last tile of the finest level), with
    // `extra` SQL run after.
    std::string WriteGeoPackage(const std::string& name, const Pyramid& pyramid,
                                const std::string& extra = "") {
        const std::string path = folder + "/" + name;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const Level& coarse = pyramid.levels.front();
        const double right = pyramid.left + coarse.columns * coarse.tileSide * coarse.pixel;
        const double bottom = pyramid.top - coarse.rows * coarse.tileSide * coarse.pixel;
        std::string sql =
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
            "tile_row INTEGER, tile_data BLOB, UNIQUE (zoom_level, tile_column, tile_row));";
        sql += "INSERT INTO gpkg_spatial_ref_sys VALUES ('" + std::string(pyramid.name) +
               "', 7, '" + pyramid.organization + "', " + std::to_string(pyramid.code) +
               ", 'undefined', '');";
        char box[256];
        std::snprintf(box, sizeof box, "%.17g, %.17g, %.17g, %.17g", pyramid.left, bottom, right,
                      pyramid.top);
        sql += "INSERT INTO gpkg_contents VALUES ('map', 'tiles', 'map', '', '', " +
               std::string(box) + ", 7);";
        sql += "INSERT INTO gpkg_tile_matrix_set VALUES ('map', 7, " + std::string(box) + ");";
        // A matrix with no tiles, finer than the others, as GDAL writes every zoom level of
        // its Web Mercator pyramids.
        std::vector<Level> matrices = pyramid.levels;
        const Level& finest = pyramid.levels.back();
        matrices.push_back({finest.zoom + 1, finest.tileSide, finest.columns * 2, finest.rows * 2,
                            finest.pixel / 2});
        for (const Level& level : matrices) {
            char row[256];
            std::snprintf(row, sizeof row,
                          "INSERT INTO gpkg_tile_matrix VALUES ('map', %d, %d, %d, %d, %d, %.17g, "
                          "%.17g);",
                          level.zoom, level.columns, level.rows, level.tileSide, level.tileSide,
                          level.pixel, level.pixel);
            sql += row;
        }
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO map VALUES (NULL, ?, ?, ?, ?)", -1, &insert, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const Level& level : pyramid.levels) {
            for (int column = 0; column < level.columns; ++column) {
                for (int row = 0; row < level.rows; ++row) {
                    if (&level == &pyramid.levels.back() && column == level.columns - 1 &&
                        row == level.rows - 1) {
                        continue;
                    }
                    const QByteArray bytes = TileBytes(level.zoom, column, row, level.tileSide);
                    sqlite3_bind_int(insert, 1, level.zoom);
                    sqlite3_bind_int(insert, 2, column);
                    sqlite3_bind_int(insert, 3, row);
                    sqlite3_bind_blob(insert, 4, bytes.data(), static_cast<int>(bytes.size()),
                                      SQLITE_TRANSIENT);
                    sqlite3_step(insert);
                    sqlite3_reset(insert);
                }
            }
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_finalize(insert);
        if (!extra.empty()) {
            EXPECT_EQ(sqlite3_exec(db, extra.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
        }
        sqlite3_close(db);
        return path;
    }

    // The degrees of the middle of source pixel (x, y) of a level, by the system's own way to
    // degrees.
    void PixelDegrees(const Pyramid& pyramid, const Level& level, double x, double y,
                      double* latitude, double* longitude) {
        const std::string name =
            std::string(pyramid.organization) + ":" + std::to_string(pyramid.code);
        HGEOSYSTEM system = OpenCoordinateSystem(name.c_str(), nullptr);
        ASSERT_NE(system, nullptr);
        ASSERT_TRUE(CoordinatesToDegrees(system, pyramid.left + (x + 0.5) * level.pixel,
                                         pyramid.top - (y + 0.5) * level.pixel, longitude,
                                         latitude));
        CloseCoordinateSystem(system);
    }
};

TEST_F(GeoPackageMapTest, TheCentreShowsTheSourcePixelUnderTheFixAtEachLevel) {
    // Source pixels of the finest level, beside and across the edges of its 512-pixel tiles
    // and far from where the map opened; then the same ground at zoom 0.
    const double places[][2] = {{511.5, 300.5},  {512.5, 511.5}, {1023.5, 1024.5},
                                {100.5, 1800.5}, {1700.5, 90.5}, {1024.5, 1535.5}};
    const auto checkPlaces = [&](const Pyramid& pyramid, const Level& level) {
        const double scale = static_cast<double>(pyramid.levels.back().tileSide * 4) /
                             (level.tileSide * level.columns);
        for (const auto& place : places) {
            const double x = place[0] / scale, y = place[1] / scale;
            SCOPED_TRACE(::testing::Message()
                         << "zoom " << level.zoom << " pixel " << x << "," << y);
            double latitude = 0, longitude = 0;
            PixelDegrees(pyramid, level, x, y, &latitude, &longitude);
            Fix(latitude, longitude);
            EXPECT_TRUE(
                CentreShowsPixel(level.zoom, static_cast<int64_t>(x), static_cast<int64_t>(y)));
        }
    };
    for (const Pyramid& pyramid : kPyramids) {
        SCOPED_TRACE(pyramid.name);
        // Opened after a map of about the finest level's scale: at the finest level.
        Open(WriteGeoPackage(std::string(pyramid.name) + ".gpkg", pyramid));
        ASSERT_TRUE(TiledMapOpen()) << (frontEnd.boxes.empty() ? "" : frontEnd.boxes[0].text);
        ASSERT_EQ(TiledMapLevel(), 2);
        checkPlaces(pyramid, pyramid.levels[1]);
        // The tile the file lacks shows the background.
        double latitude = 0, longitude = 0;
        PixelDegrees(pyramid, pyramid.levels[1], 1900.5, 1900.5, &latitude, &longitude);
        Fix(latitude, longitude);
        EXPECT_EQ(CentrePixel(), kWhite);
        // Zoom 1 is missing: one step goes to 0, and none is coarser.
        ASSERT_TRUE(StepTiledMapLevel(-1));
        ASSERT_EQ(TiledMapLevel(), 0);
        EXPECT_FALSE(StepTiledMapLevel(-1));
        checkPlaces(pyramid, pyramid.levels[0]);
        ASSERT_TRUE(StepTiledMapLevel(1));
        EXPECT_EQ(TiledMapLevel(), 2);
        EXPECT_FALSE(StepTiledMapLevel(1));
        checkPlaces(pyramid, pyramid.levels[1]);
    }
}

TEST_F(GeoPackageMapTest, EveryWindowPixelShowsTheSourcePixelUnderItsCentre) {
    // UTM zone 32 N at 15 E, 6 degrees from the zone's meridian, where its grid turns most
    // against the window's, in pixels of 200 m: the nodes' interpolation is at its worst.
    const Pyramid far = {"utm far", "EPSG", 32632, 960000.0, 5167000.0, Levels(200.0)};
    Open(WriteGeoPackage("far.gpkg", far));
    ASSERT_TRUE(TiledMapOpen());
    ASSERT_EQ(TiledMapLevel(), 2);
    const Level& level = far.levels[1];
    const MapCalibration& c = appState.calibration;
    const int side = appState.tiledMap.side;
    // Every third pixel across and down, its centre by the window's calibration, taken to the
    // source's pixels by PROJ at once.
    std::vector<int> xs, ys;
    std::vector<double> longitudes, latitudes;
    for (int y = 0; y < side; y += 3) {
        for (int x = 0; x < side; x += 3) {
            xs.push_back(x);
            ys.push_back(y);
            longitudes.push_back(c.lon1 + (x + 0.5 - c.x1) * (c.lon2 - c.lon1) / (c.x2 - c.x1));
            latitudes.push_back(c.lat1 + (y + 0.5 - c.y1) * (c.lat2 - c.lat1) / (c.y2 - c.y1));
        }
    }
    const auto count = static_cast<int32_t>(xs.size());
    std::vector<double> eastings(xs.size()), northings(xs.size());
    HGEOSYSTEM system = OpenCoordinateSystem("EPSG:32632", nullptr);
    ASSERT_TRUE(DegreesToCoordinates(system, count, longitudes.data(), latitudes.data(),
                                     eastings.data(), northings.data()));
    CloseCoordinateSystem(system);
    int checked = 0, tiled = 0;
    for (int32_t i = 0; i < count; ++i) {
        const double px = (eastings[i] - far.left) / level.pixel;
        const double py = (far.top - northings[i]) / level.pixel;
        // A centre within 0.05 pixel of a pixel's edge may show either pixel.
        const auto nearEdge = [](double v) { return std::fabs(v - std::round(v)) < 0.05; };
        if (nearEdge(px) || nearEdge(py)) continue;
        const auto sx = static_cast<int64_t>(std::floor(px));
        const auto sy = static_cast<int64_t>(std::floor(py));
        const int64_t width = int64_t{level.columns} * level.tileSide;
        const int64_t height = int64_t{level.rows} * level.tileSide;
        const bool lacking =
            sx / level.tileSide == level.columns - 1 && sy / level.tileSide == level.rows - 1;
        const bool inside = sx >= 0 && sy >= 0 && sx < width && sy < height && !lacking;
        const uint32_t wanted = inside ? TilePixel(level.zoom, sx, sy) : kWhite;
        const uint32_t shown =
            (*appState.mapSurfaceDc->pixels)[static_cast<size_t>(ys[i]) * side + xs[i]];
        ++checked;
        tiled += inside ? 1 : 0;
        if (shown != wanted) {
            ADD_FAILURE() << std::hex << "window pixel " << std::dec << xs[i] << "," << ys[i]
                          << " shows " << std::hex << shown << ", the source pixel " << wanted
                          << std::dec << " at " << px << "," << py;
            break;
        }
    }
    EXPECT_GT(checked, count * 3 / 4);
    EXPECT_GT(tiled, count / 2);
}

TEST_F(GeoPackageMapTest, OnlyTheUsualWebMercatorGridTakesTheRowCopyPath) {
    constexpr double kHalfWorld = 20037508.342789244;
    const Pyramid usual = {
        "usual",    "EPSG",
        3857,       -kHalfWorld,
        kHalfWorld, {{1, 256, 2, 2, kHalfWorld / 256}, {2, 256, 4, 4, kHalfWorld / 512}}};
    const std::string path = WriteGeoPackage("usual.gpkg", usual);
    for (const auto& [file, system] :
         {std::pair{path, false}, std::pair{WriteGeoPackage("grid.gpkg", kPyramids[2]), true}}) {
        SCOPED_TRACE(file);
        Open(file);
        ASSERT_TRUE(TiledMapOpen());
        EXPECT_EQ(TileSourceSystem(appState.tiledMap.source) != nullptr, system);
    }
}

TEST_F(GeoPackageMapTest, BadFilesAreRefusedAndTheCurrentMapStays) {
    const Pyramid& utm = kPyramids[0];
    const std::string good = WriteGeoPackage("good.gpkg", utm);
    const std::string small = TileBytes(2, 0, 0, 256).toHex().toStdString();
    struct Case {
        const char* name;
        std::string extra;
        const char* message;  // null: it opens
    };
    const Case cases[] = {
        {"no gpkg tables", "DROP TABLE gpkg_tile_matrix; DROP TABLE gpkg_tile_matrix_set;",
         "not a GeoPackage of tiles: it has no tile matrix tables"},
        {"features only", "UPDATE gpkg_contents SET data_type = 'features';",
         "the GeoPackage has no tiles (only features or other data)"},
        {"tiles a view",
         "ALTER TABLE map RENAME TO stored; CREATE VIEW map AS SELECT * FROM stored;",
         "the GeoPackage's tiles \"map\" are no table"},
        {"system PROJ cannot read",
         "UPDATE gpkg_spatial_ref_sys SET organization_coordsys_id = 999999;",
         "the GeoPackage's coordinate system EPSG:999999 is not one PROJ can read"},
        {"WKT PROJ cannot read",
         "UPDATE gpkg_spatial_ref_sys SET organization = 'NONE', definition = 'PROJCS[\"x\"', "
         "srs_name = 'Nowhere grid';",
         "the GeoPackage's coordinate system Nowhere grid is not one PROJ can read"},
        {"WKT of its own",
         "UPDATE gpkg_spatial_ref_sys SET organization = 'NONE', definition = "
         "'+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs';",
         nullptr},
        {"matrix beyond reason", "UPDATE gpkg_tile_matrix SET matrix_width = 1099511627776;",
         "GeoPackage tile matrix of more than 2^28 tiles across or down"},
        {"tiles beyond reason", "UPDATE gpkg_tile_matrix SET tile_width = 2048;",
         "GeoPackage tiles of more than 1024 pixels a side; make it again with gdal_translate -of "
         "GPKG -co BLOCKSIZE=256"},
        {"zoom beyond reason", "UPDATE gpkg_tile_matrix SET zoom_level = 99 WHERE zoom_level = 3;",
         "GeoPackage tile matrix with a zoom level beyond 0 to 24"},
        {"pixel size zero", "UPDATE gpkg_tile_matrix SET pixel_x_size = 0;",
         "GeoPackage tile matrix with a pixel size that is no size"},
        {"pixel size text", "UPDATE gpkg_tile_matrix SET pixel_y_size = 'ten';",
         "GeoPackage tile matrix with a pixel size that is no size"},
        {"pixel size infinite", "UPDATE gpkg_tile_matrix SET pixel_y_size = 1e999;",
         "GeoPackage tile matrix with a pixel size that is no size"},
        {"blob no image", "UPDATE map SET tile_data = x'0102030405';",
         "GeoPackage tiles are not PNG, JPEG or WebP images of their matrix's size"},
        {"tiles smaller than the matrix's", "UPDATE map SET tile_data = x'" + small + "';",
         "GeoPackage tiles are not PNG, JPEG or WebP images of their matrix's size"},
        {"no tiles", "DELETE FROM map;", "the GeoPackage has no tiles"},
        // Finding which levels have tiles would read every row: refused rather than scanned.
        {"no index",
         "ALTER TABLE map RENAME TO stored; CREATE TABLE map (id INTEGER PRIMARY KEY, zoom_level "
         "INTEGER, tile_column INTEGER, tile_row INTEGER, tile_data BLOB); INSERT INTO map SELECT "
         "* FROM stored; DROP TABLE stored; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
         "1 FROM n WHERE i < 400000) INSERT INTO map SELECT NULL, 2, 100, i, x'00' FROM n;",
         "GeoPackage file without an index of its tiles"},
        {"a trigger",
         "CREATE TABLE log (x); CREATE TRIGGER t AFTER INSERT ON gpkg_contents BEGIN INSERT INTO "
         "log VALUES (1); END;",
         nullptr},
    };
    Open(good);
    ASSERT_TRUE(TiledMapOpen());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(WriteGeoPackage("bad" + std::to_string(n++) + ".gpkg", utm, c.extra),
                      c.message, good);
    }
    {
        SCOPED_TRACE("not SQLite");
        WriteBytes("text.gpkg", std::string(4096, 'x'));
        ExpectRefused(folder + "/text.gpkg",
                      "not a GeoPackage file: the file is no SQLite database", good);
    }
}

}  // namespace
