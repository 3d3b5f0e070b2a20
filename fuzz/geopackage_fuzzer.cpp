// Opens one file's bytes as a GeoPackage the way the map loader does: its levels, grids and
// system, then tiles at the corners and the middle of the coarsest and finest matrices and
// beyond them. Any tile that comes back must have its matrix's size, and every bitmap is
// released.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "fuzz/tile_source_checks.h"
#include "platform/tiles/tile_sources.h"

namespace {

void ReadSome(HTILES source) {
    int32_t coarsest = 0, finest = 0;
    TileSourceLevels(source, &coarsest, &finest);
    FUZZ_CHECK(0 <= coarsest && coarsest <= finest && finest <= kMostTileLevel);
    double latitude = 0, longitude = 0;
    TileSourceCentre(source, &latitude, &longitude);
    FUZZ_CHECK(latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180);
    TileSourceSystem(source);
    for (int32_t level : {coarsest, finest}) {
        TileLevelGrid grid{};
        FUZZ_CHECK(TileSourceGrid(source, level, &grid));
        FUZZ_CHECK(grid.tileWidth >= 1 && grid.tileWidth <= kMostTileSide);
        FUZZ_CHECK(grid.tileHeight >= 1 && grid.tileHeight <= kMostTileSide);
        FUZZ_CHECK(grid.columns >= 1 && grid.rows >= 1);
        FUZZ_CHECK(grid.pixelWidth > 0 && grid.pixelHeight > 0);
        const auto lastColumn = static_cast<int32_t>(grid.columns - 1);
        const auto lastRow = static_cast<int32_t>(grid.rows - 1);
        for (int32_t x : {0, lastColumn / 2, lastColumn}) {
            for (int32_t y : {0, lastRow / 2, lastRow}) {
                CheckTile(ReadTile(source, level, x, y), grid.tileWidth, grid.tileHeight);
            }
        }
        CheckTile(ReadTile(source, level, lastColumn + 1, 0), grid.tileWidth, grid.tileHeight);
        CheckTile(ReadTile(source, level, 0, -1), grid.tileWidth, grid.tileHeight);
    }
    TileLevelGrid none{};
    FUZZ_CHECK(!TileSourceGrid(source, finest + 1, &none));
    FUZZ_CHECK(ReadTile(source, finest + 1, 0, 0) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzScratchPath("geopackage_fuzzer") + ".gpkg";
    static const std::u16string widePath(path.begin(), path.end());

    WriteScratchFile(path, data, size);
    FUZZ_CHECK(OpenAndRead(widePath, ReadSome) != kNotTiles);
    std::remove(path.c_str());
    return 0;
}
