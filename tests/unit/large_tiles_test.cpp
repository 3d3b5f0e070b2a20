// Web Mercator pyramids of 512-pixel tiles, as several exporters write them: an MBTiles file
// and a z/x/y folder written here show, at the view centre, the tile pixel under the fix on
// both of their levels and across tile edges.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cmath>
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

namespace {

constexpr int kSide = 512;
constexpr int kLevel = 11;
// Level 11 tiles around 46.4 N 10.1 E: 3 x 3 from here, and the one of level 10 above them.
constexpr int kFirstColumn = 1081;
constexpr int kFirstRow = 724;
constexpr double kPi = 3.14159265358979323846;

uint32_t TilePixel(int level, int64_t x, int64_t y) {
    return 0xFF000000u | static_cast<uint32_t>((x & 0xFF) << 16) |
           static_cast<uint32_t>((y & 0xFF) << 8) |
           static_cast<uint32_t>(((x >> 8) & 7) << 5 | ((y >> 8) & 7) << 2 | (level & 3));
}

QByteArray TileBytes(int level, int column, int row) {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            image.setPixel(x, y,
                           TilePixel(level, int64_t{column} * kSide + x, int64_t{row} * kSide + y));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The tiles of both levels, (level, column, row from the top).
template <typename Each>
void ForEachTile(Each each) {
    for (int level : {kLevel, kLevel - 1}) {
        const int shift = kLevel - level;
        for (int column = kFirstColumn >> shift; column <= (kFirstColumn + 2) >> shift; ++column) {
            for (int row = kFirstRow >> shift; row <= (kFirstRow + 2) >> shift; ++row) {
                each(level, column, row);
            }
        }
    }
}

class LargeTilesTest : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(240, 320);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        MakeFolder("large-tiles");
    }
    void TearDown() override {
        CloseTiledMap();
        platform::ResetPlatform();
        RemoveFolder();
    }
    std::string WriteMbtiles() {
        const std::string path = folder + "/large.mbtiles";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db,
                     "CREATE TABLE metadata (name TEXT, value TEXT);"
                     "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
                     "INTEGER, tile_data BLOB);"
                     "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        ForEachTile([&](int level, int column, int row) {
            const QByteArray bytes = TileBytes(level, column, row);
            sqlite3_bind_int(insert, 1, level);
            sqlite3_bind_int(insert, 2, column);
            sqlite3_bind_int(insert, 3, (1 << level) - 1 - row);
            sqlite3_bind_blob(insert, 4, bytes.data(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
        sqlite3_close(db);
        return path;
    }
    std::string WriteFolder() {
        const std::string root = folder + "/large";
        mkdir(root.c_str(), 0755);
        ForEachTile([&](int level, int column, int row) {
            const std::string path =
                root + "/" + std::to_string(level) + "/" + std::to_string(column);
            mkdir((root + "/" + std::to_string(level)).c_str(), 0755);
            mkdir(path.c_str(), 0755);
            QImage::fromData(TileBytes(level, column, row))
                .save(QString::fromStdString(path + "/" + std::to_string(row) + ".png"));
        });
        return root;
    }
    void Open(const std::string& path) {
        frontEnd.boxes.clear();
        const std::u16string wide = platform::FromUtf8(path);
        OpenStartFile(wide.c_str());
        PaintMapView(window);
    }
    uint32_t CentrePixel() const {
        const DrawingContext* map = appState.mapSurfaceDc;
        const int x = appState.view.viewCenterX, y = appState.view.viewCenterY;
        if (x < 0 || y < 0 || x >= map->width || y >= map->height) return 0;
        return (*map->pixels)[static_cast<size_t>(y * map->width + x)];
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
};

TEST_F(LargeTilesTest, TheCentreShowsTheTilePixelUnderTheFixOnBothLevels) {
    // Pixels of level 11 from the first tile's corner, beside and across tile edges.
    const double places[][2] = {{511.5, 300.5}, {512.5, 511.5}, {1023.5, 1024.5}, {1300.5, 200.5}};
    for (const std::string& path : {WriteMbtiles(), WriteFolder()}) {
        SCOPED_TRACE(path);
        for (int level : {kLevel, kLevel - 1}) {
            Open(path);
            ASSERT_TRUE(TiledMapOpen()) << (frontEnd.boxes.empty() ? "" : frontEnd.boxes[0].text);
            if (level != TiledMapLevel()) {
                ASSERT_TRUE(StepTiledMapLevel(level - TiledMapLevel()));
            }
            ASSERT_EQ(TiledMapLevel(), level);
            for (const auto& place : places) {
                const int shift = kLevel - level;
                const double world = std::ldexp(static_cast<double>(kSide), level);
                const double gx = (kFirstColumn * kSide + place[0]) / (1 << shift);
                const double gy = (kFirstRow * kSide + place[1]) / (1 << shift);
                SCOPED_TRACE(::testing::Message()
                             << "level " << level << " pixel " << gx << "," << gy);
                const double longitude = gx / world * 360 - 180;
                const double latitude =
                    std::atan(std::sinh(kPi * (1 - 2 * gy / world))) * 180 / kPi;
                appState.fixValid = 1;
                PlaceFix(static_cast<float>(latitude), static_cast<float>(longitude));
                PaintMapView(window);
                const uint32_t shown = CentrePixel();
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        near = near || shown == TilePixel(level, static_cast<int64_t>(gx) + dx,
                                                          static_cast<int64_t>(gy) + dy);
                    }
                }
                EXPECT_TRUE(near) << std::hex << "the centre shows " << shown << ", the tile "
                                  << TilePixel(level, static_cast<int64_t>(gx),
                                               static_cast<int64_t>(gy));
            }
        }
    }
}

}  // namespace
