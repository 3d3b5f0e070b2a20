// What the tiled-map tests share: tiles whose every pixel tells where it lies, MBTiles files and
// z/x/y folders of them, Web Mercator pixels as degrees, and a fixture that starts the program
// with its main window, opens maps from the command line and places fixes on them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "app/start_file.h"
#include "base/app_state.h"
#include "map/fix_placement.h"
#include "map/tiled_map.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace tiled_fixtures {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr double kPi = 3.14159265358979323846;

// A tile pixel tells where it lies among its level's pixels, and the level (in its blue).
inline uint32_t TilePixel(int level, int64_t x, int64_t y) {
    return 0xFF000000u | static_cast<uint32_t>((x & 0xFF) << 16) |
           static_cast<uint32_t>((y & 0xFF) << 8) |
           static_cast<uint32_t>(((x >> 8) & 7) << 5 | ((y >> 8) & 7) << 2 | (level & 3));
}

// The tile of `side` pixels at (column, row) of its level, in `format`.
inline QByteArray TileBytes(int level, int column, int row, int side = 256,
                            const char* format = "PNG") {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixel(x, y,
                           TilePixel(level, int64_t{column} * side + x, int64_t{row} * side + y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // WebP at quality 100 is lossless, so its pixels can be compared.
    image.save(&buffer, format, std::strcmp(format, "WEBP") == 0 ? 100 : -1);
    return bytes;
}

// Web Mercator: the position of a level's pixel, of tiles `side` pixels a side.
inline double Longitude(double x, int level, int side = 256) {
    return x / std::ldexp(static_cast<double>(side), level) * 360.0 - 180.0;
}
inline double Latitude(double y, int level, int side = 256) {
    return std::atan(
               std::sinh(kPi * (1.0 - 2.0 * y / std::ldexp(static_cast<double>(side), level)))) *
           180.0 / kPi;
}

// Each tile (level, column, row from the top) of `tiles` x `tiles` of the finest level from
// its first, and of the coarser levels over the same ground, finest first.
template <typename Each>
void ForEachTile(int finest, int coarsest, int firstColumn, int firstRow, int tiles, Each each) {
    for (int level = finest; level >= coarsest; --level) {
        const int shift = finest - level;
        for (int column = firstColumn >> shift; column <= (firstColumn + tiles - 1) >> shift;
             ++column) {
            for (int row = firstRow >> shift; row <= (firstRow + tiles - 1) >> shift; ++row) {
                each(level, column, row);
            }
        }
    }
}

// Takes a tile: its level, column, row from the top and encoded bytes.
using PutTile = std::function<void(int, int, int, const QByteArray&)>;

// An MBTiles file at `path` of the tiles `tiles` puts (rows stored from the bottom), with
// `extra` SQL run after.
inline void WriteMbtiles(const std::string& path, const std::function<void(const PutTile&)>& tiles,
                         const std::string& extra = "") {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE metadata (name TEXT, value TEXT);"
                 "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
                 "INTEGER, tile_data BLOB);"
                 "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);"
                 "INSERT INTO metadata VALUES ('format', 'png');",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    tiles([&](int level, int column, int row, const QByteArray& bytes) {
        sqlite3_bind_int(insert, 1, level);
        sqlite3_bind_int(insert, 2, column);
        sqlite3_bind_int(insert, 3, (1 << level) - 1 - row);
        sqlite3_bind_blob(insert, 4, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    });
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    if (!extra.empty()) {
        EXPECT_EQ(sqlite3_exec(db, extra.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }
    sqlite3_close(db);
}

// A z/x/y folder at `root` of the tiles `tiles` puts, as PNG files.
inline void WriteTileFolder(const std::string& root,
                            const std::function<void(const PutTile&)>& tiles) {
    mkdir(root.c_str(), 0755);
    tiles([&](int level, int column, int row, const QByteArray& bytes) {
        const std::string path = root + "/" + std::to_string(level) + "/" + std::to_string(column);
        mkdir((root + "/" + std::to_string(level)).c_str(), 0755);
        mkdir(path.c_str(), 0755);
        QImage::fromData(bytes).save(
            QString::fromStdString(path + "/" + std::to_string(row) + ".png"));
    });
}

// The program started with its main window on a 240 x 320 screen and a scratch folder named
// after `prefix`; any tiled map is closed at the end.
class MapTest : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    explicit MapTest(const char* prefix) : prefix(prefix) {}
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(240, 320);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        frontEnd.boxes.clear();
        MakeFolder(prefix);
    }
    void TearDown() override {
        CloseTiledMap();
        platform::ResetPlatform();
        RemoveFolder();
    }

    // Opens the file as from the command line, then paints.
    void Open(const std::string& path) {
        frontEnd.boxes.clear();
        const std::u16string wide = platform::FromUtf8(path);
        OpenStartFile(wide.c_str());
        PaintMapView(window);
    }
    void Fix(double latitude, double longitude) {
        appState.fixValid = 1;
        PlaceFix(static_cast<float>(latitude), static_cast<float>(longitude));
        PaintMapView(window);
    }
    uint32_t MapAt(int x, int y) const {
        const DrawingContext* map = appState.mapSurfaceDc;
        if (x < 0 || y < 0 || x >= map->width || y >= map->height) return 0;
        return (*map->pixels)[static_cast<size_t>(y * map->width + x)];
    }
    uint32_t CentrePixel() const {
        return MapAt(appState.view.viewCenterX, appState.view.viewCenterY);
    }
    // Whether the view centre shows the tile pixel (x, y) of the level, or one within `near`.
    ::testing::AssertionResult CentreShowsPixel(int level, int64_t x, int64_t y,
                                                int near = 1) const {
        const uint32_t got = CentrePixel();
        for (int dy = -near; dy <= near; ++dy) {
            for (int dx = -near; dx <= near; ++dx) {
                if (got == TilePixel(level, x + dx, y + dy)) return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure()
               << std::hex << "centre shows " << got << ", the tile pixel "
               << TilePixel(level, x, y) << std::dec << " at " << x << "," << y;
    }

    // Opens `path` over the tiled map `good`. With a `message` it must be refused with that
    // error and `good` kept; without one it must open, and `good` is opened again.
    void ExpectRefused(const std::string& path, const char* message, const std::string& good) {
        const HBITMAP current = appState.mapSurfaceBitmap;
        const MapCalibration calibration = appState.calibration;
        Open(path);
        if (message == nullptr) {
            EXPECT_TRUE(frontEnd.boxes.empty()) << frontEnd.boxes[0].text;
            EXPECT_TRUE(TiledMapOpen());
            Open(good);
            return;
        }
        ASSERT_EQ(frontEnd.boxes.size(), 1u);
        EXPECT_EQ(frontEnd.boxes[0].text, message);
        EXPECT_EQ(frontEnd.boxes[0].caption, "Error");
        EXPECT_EQ(appState.mapSurfaceBitmap, current);
        EXPECT_EQ(appState.calibration.lon1, calibration.lon1);
        EXPECT_TRUE(TiledMapOpen());
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;

  private:
    const char* prefix;
};

}  // namespace tiled_fixtures
