// Opens one file's bytes as an MBTiles database the way the map loader does and reads tiles of
// its finest level and its centre; then the same bytes as the one tile of a z/x/y folder. Any
// tile that comes back must be a 256 x 256 bitmap, and every bitmap is released.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "platform/drawing/drawing.h"
#include "platform/tiles/tile_sources.h"

namespace {

void CheckTile(HBITMAP tile) {
    if (tile == nullptr) return;
    BITMAP info{};
    FUZZ_CHECK(GetObjectW(tile, sizeof info, &info) == sizeof info);
    FUZZ_CHECK(info.bmWidth == kTileSide && info.bmHeight == kTileSide);
    FUZZ_CHECK(DeleteObject(tile));
}

void ReadSome(HTILES source) {
    int32_t coarsest = 0, finest = 0;
    TileSourceLevels(source, &coarsest, &finest);
    FUZZ_CHECK(0 <= coarsest && coarsest <= finest && finest <= kMostTileLevel);
    double latitude = 0, longitude = 0;
    TileSourceCentre(source, &latitude, &longitude);
    const int32_t last = (1 << finest) - 1;
    for (int32_t z : {coarsest, finest}) {
        for (int32_t x : {0, last / 2, last}) CheckTile(ReadTile(source, z, x, x));
    }
    CheckTile(ReadTile(source, finest + 1, 0, 0));
    CheckTile(ReadTile(source, finest, -1, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = FuzzScratchPath("tiles_fuzzer");
    static const std::string database = base + ".mbtiles";
    static const std::u16string wideDatabase(database.begin(), database.end());
    static const std::string folder = base + ".d";
    static const std::u16string wideFolder(folder.begin(), folder.end());

    WriteScratchFile(database, data, size);
    HTILES source = nullptr;
    LPCWSTR fault = nullptr;
    const int32_t opened = OpenTileSource(wideDatabase.c_str(), &source, &fault);
    FUZZ_CHECK(opened == kTilesOpened ? source != nullptr : source == nullptr);
    FUZZ_CHECK(opened != kTilesRefused || fault != nullptr);
    if (source != nullptr) ReadSome(source);
    CloseTileSource(source);
    std::remove(database.c_str());

    mkdir(folder.c_str(), 0700);
    mkdir((folder + "/0").c_str(), 0700);
    mkdir((folder + "/0/0").c_str(), 0700);
    WriteScratchFile(folder + "/0/0/0.png", data, size);
    FUZZ_CHECK(OpenTileSource(wideFolder.c_str(), &source, &fault) == kTilesOpened);
    CheckTile(ReadTile(source, 0, 0, 0));
    CloseTileSource(source);
    std::remove((folder + "/0/0/0.png").c_str());
    rmdir((folder + "/0/0").c_str());
    rmdir((folder + "/0").c_str());
    rmdir(folder.c_str());
    return 0;
}
