// Opens one file's bytes as an MBTiles database the way the map loader does and reads tiles of
// its finest level and its centre; then the same bytes as the one tile of a z/x/y folder; then
// as a TIFF pyramid, read by the coordinates module's reader on its own (no georeference
// needed) and as the tile source of a GeoTIFF map. Any tile that comes back must be a bitmap of
// its level's tile size, and every bitmap is released.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "fuzz/tile_source_checks.h"
#include "platform/coordinates/tiff_pyramid.h"
#include "platform/drawing/drawing.h"
#include "platform/files/files.h"
#include "platform/tiles/tile_sources.h"

namespace {

void ReadSome(HTILES source) {
    int32_t coarsest = 0, finest = 0;
    TileSourceLevels(source, &coarsest, &finest);
    FUZZ_CHECK(0 <= coarsest && coarsest <= finest && finest <= kMostTileLevel);
    double latitude = 0, longitude = 0;
    TileSourceCentre(source, &latitude, &longitude);
    const int32_t last = (1 << finest) - 1;
    for (int32_t z : {coarsest, finest}) {
        for (int32_t x : {0, last / 2, last})
            CheckTile(ReadTile(source, z, x, x), kTileSide, kTileSide);
    }
    CheckTile(ReadTile(source, finest + 1, 0, 0), kTileSide, kTileSide);
    CheckTile(ReadTile(source, finest, -1, 0), kTileSide, kTileSide);
}

// The tiles at the corners of each level, and one past the last: levels finest first, each
// smaller than the one before, all within the reader's bounds.
void ReadPyramid(HTIFFPYRAMID pyramid, int32_t levels) {
    TiffLevel previous{};
    for (int32_t level = 0; level < levels; ++level) {
        TiffLevel shape{};
        TiffPyramidLevel(pyramid, level, &shape);
        FUZZ_CHECK(shape.width >= 1 && shape.width <= kMostTiffSide);
        FUZZ_CHECK(shape.height >= 1 && shape.height <= kMostTiffSide);
        FUZZ_CHECK(shape.tileWidth >= 1 && shape.tileWidth <= kMostTiffTileSide);
        FUZZ_CHECK(shape.tileHeight >= 1 && shape.tileHeight <= kMostTiffTileSide);
        FUZZ_CHECK(level == 0 || shape.width < previous.width);
        previous = shape;
        std::vector<uint32_t> pixels(static_cast<size_t>(shape.tileWidth) * shape.tileHeight);
        const int32_t lastColumn = (shape.width - 1) / shape.tileWidth;
        const int32_t lastRow = (shape.height - 1) / shape.tileHeight;
        for (int32_t at : {0, 1}) {
            if (ReadTiffTile(pyramid, level, at * lastColumn, at * lastRow, pixels.data())) {
                for (uint32_t p : pixels) FUZZ_CHECK((p >> 24) == 0xFF);
            }
        }
        FUZZ_CHECK(!ReadTiffTile(pyramid, level, lastColumn + 1, 0, pixels.data()));
        FUZZ_CHECK(!ReadTiffTile(pyramid, level, 0, lastRow + 1, pixels.data()));
    }
    std::vector<uint32_t> pixels(1);
    FUZZ_CHECK(!ReadTiffTile(pyramid, levels, 0, 0, pixels.data()));
}

void ReadGrids(HTILES source) {
    int32_t coarsest = 0, finest = 0;
    TileSourceLevels(source, &coarsest, &finest);
    FUZZ_CHECK(coarsest == 0 && finest >= 0 && finest < kMostTiffLevels);
    FUZZ_CHECK(TileSourceSystem(source) != nullptr);
    double latitude = 0, longitude = 0;
    TileSourceCentre(source, &latitude, &longitude);
    for (int32_t level = coarsest; level <= finest; ++level) {
        TileLevelGrid grid{};
        FUZZ_CHECK(TileSourceGrid(source, level, &grid));
        FUZZ_CHECK(grid.columns >= 1 && grid.rows >= 1);
        FUZZ_CHECK(grid.pixelWidth > 0 && grid.pixelHeight > 0);
        CheckTile(ReadTile(source, level, 0, 0), grid.tileWidth, grid.tileHeight);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = FuzzScratchPath("tiles_fuzzer");
    static const std::string database = base + ".mbtiles";
    static const std::u16string wideDatabase(database.begin(), database.end());
    static const std::string folder = base + ".d";
    static const std::u16string wideFolder(folder.begin(), folder.end());
    static const std::string tiff = base + ".tif";
    static const std::u16string wideTiff(tiff.begin(), tiff.end());

    WriteScratchFile(database, data, size);
    OpenAndRead(wideDatabase, ReadSome);
    std::remove(database.c_str());

    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/0").c_str(), 0700);
    mkdir((folder + "/0/0").c_str(), 0700);
    WriteScratchFile(folder + "/0/0/0.png", data, size);
    HTILES source = nullptr;
    LPCWSTR fault = nullptr;
    FUZZ_CHECK(OpenTileSource(wideFolder.c_str(), &source, &fault) == kTilesOpened);
    CheckTile(ReadTile(source, 0, 0, 0), kTileSide, kTileSide);
    CloseTileSource(source);
    std::remove((folder + "/0/0/0.png").c_str());
    rmdir((folder + "/0/0").c_str());
    rmdir((folder + "/0").c_str());
    rmdir(folder.c_str());

    WriteScratchFile(tiff, data, size);
    HANDLE file = CreateFileW(wideTiff.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        int32_t levels = 0;
        HTIFFPYRAMID pyramid = OpenTiffPyramid(file, &levels, &fault);
        CloseHandle(file);
        FUZZ_CHECK(pyramid != nullptr ? levels >= 1 && levels <= kMostTiffLevels
                                      : fault != nullptr);
        if (pyramid != nullptr) ReadPyramid(pyramid, levels);
        CloseTiffPyramid(pyramid);
    }
    OpenAndRead(wideTiff, ReadGrids);
    std::remove(tiff.c_str());
    return 0;
}
