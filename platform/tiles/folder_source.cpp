// Tile folders: z/x/y.png (or .jpg, .jpeg, .webp) files of Web Mercator tiles of 256 pixels,
// rows from the top.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/tiles/tile_source.h"

namespace platform {

namespace {

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t block[16384];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        if (static_cast<int64_t>(bytes->size() + n) > kMostTileBytes) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), block, block + n);
    }
    std::fclose(file);
    return ok;
}

// A level folder's name: digits only, within the levels we take.
int32_t LevelOfName(const char* name) {
    if (name[0] == 0 || std::strlen(name) > 2) return -1;
    int32_t level = 0;
    for (const char* c = name; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return -1;
        level = level * 10 + (*c - '0');
    }
    return level <= kMostTileLevel ? level : -1;
}

// The first numeric entry of a folder, or -1.
int64_t FirstNumberedEntry(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return -1;
    int64_t found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long long value = std::strtoll(entry->d_name, &end, 10);
        if (end != entry->d_name && value >= 0 && (*end == 0 || *end == '.')) {
            found = value;
            break;
        }
    }
    closedir(dir);
    return found;
}

// The bytes of tile (x, y) of level z, whichever of the extensions it has.
bool ReadTileBytes(const TileSource& source, int32_t z, int64_t x, int64_t y,
                   std::vector<uint8_t>* bytes) {
    for (const char* extension : {"png", "jpg", "jpeg", "webp"}) {
        char name[96];
        std::snprintf(name, sizeof name, "/%d/%lld/%lld.%s", z, static_cast<long long>(x),
                      static_cast<long long>(y), extension);
        if (ReadWholeFile(source.folder + name, bytes)) return true;
    }
    return false;
}

// The first tile of the coarsest level, found by two listings, and its level pixel position.
bool FirstTile(const TileSource& source, int64_t* x, int64_t* y) {
    const std::string level = source.folder + "/" + std::to_string(source.coarsest);
    *x = FirstNumberedEntry(level);
    if (*x < 0) return false;
    *y = FirstNumberedEntry(level + "/" + std::to_string(*x));
    return *y >= 0;
}

}  // namespace

int32_t OpenFolder(const std::string& path, HTILES* out) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return kNotTiles;
    int32_t coarsest = kMostTileLevel + 1, finest = -1;
    while (dirent* entry = readdir(dir)) {
        const int32_t level = LevelOfName(entry->d_name);
        if (level < 0) continue;
        if (level < coarsest) coarsest = level;
        if (level > finest) finest = level;
    }
    closedir(dir);
    if (finest < 0) return kNotTiles;  // a folder of no tiles is refused as any other non-map
    auto source = std::make_unique<TileSource>();
    source->kind = kFolderSource;
    source->folder = path;
    source->coarsest = coarsest;
    source->finest = finest;
    // The tile side from one tile; a folder whose first tile is neither size is read as 256.
    int64_t x = 0, y = 0;
    std::vector<uint8_t> bytes;
    if (FirstTile(*source, &x, &y) && ReadTileBytes(*source, coarsest, x, y, &bytes)) {
        TakeMercatorTileSide(source.get(), bytes.data(), bytes.size());
    }
    *out = source.release();
    return kTilesOpened;
}

void FolderCentre(TileSource* source, double* latitude, double* longitude) {
    int64_t x = 0, y = 0;
    if (FirstTile(*source, &x, &y)) MercatorTileMiddle(source->coarsest, x, y, latitude, longitude);
}

HBITMAP ReadFolderTile(TileSource* source, int32_t z, int32_t x, int32_t y) {
    std::vector<uint8_t> bytes;
    if (!ReadTileBytes(*source, z, x, y, &bytes)) return nullptr;
    return DecodeTile(bytes.data(), bytes.size(), source->tileSide, source->tileSide);
}

}  // namespace platform
