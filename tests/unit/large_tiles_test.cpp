// Web Mercator pyramids of 512-pixel tiles, as several exporters write them: an MBTiles file
// and a z/x/y folder written here show, at the view centre, the tile pixel under the fix on
// both of their levels and across tile edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "map/tiled_map.h"
#include "tests/unit/tiled_fixtures.h"

namespace {

using namespace tiled_fixtures;

constexpr int kSide = 512;
constexpr int kLevel = 11;
// Level 11 tiles around 46.4 N 10.1 E: 3 x 3 from here, and the one of level 10 above them.
constexpr int kFirstColumn = 1081;
constexpr int kFirstRow = 724;

// The tiles of both levels.
void PutTiles(const PutTile& put) {
    ForEachTile(kLevel, kLevel - 1, kFirstColumn, kFirstRow, 3,
                [&](int level, int column, int row) {
                    put(level, column, row, TileBytes(level, column, row, kSide));
                });
}

class LargeTilesTest : public MapTest {
  protected:
    LargeTilesTest() : MapTest("large-tiles") {}
};

TEST_F(LargeTilesTest, TheCentreShowsTheTilePixelUnderTheFixOnBothLevels) {
    // Pixels of level 11 from the first tile's corner, beside and across tile edges.
    const double places[][2] = {{511.5, 300.5}, {512.5, 511.5}, {1023.5, 1024.5}, {1300.5, 200.5}};
    WriteMbtiles(folder + "/large.mbtiles", PutTiles);
    WriteTileFolder(folder + "/large", PutTiles);
    for (const std::string& path : {folder + "/large.mbtiles", folder + "/large"}) {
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
                const double gx = (kFirstColumn * kSide + place[0]) / (1 << shift);
                const double gy = (kFirstRow * kSide + place[1]) / (1 << shift);
                SCOPED_TRACE(::testing::Message()
                             << "level " << level << " pixel " << gx << "," << gy);
                Fix(Latitude(gy, level, kSide), Longitude(gx, level, kSide));
                EXPECT_TRUE(
                    CentreShowsPixel(level, static_cast<int64_t>(gx), static_cast<int64_t>(gy)));
            }
        }
    }
}

}  // namespace
