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
    *out = source.release();
    return kTilesOpened;
}

void FolderCentre(TileSource* source, double* latitude, double* longitude) {
    const int32_t z = source->coarsest;
    const std::string level = source->folder + "/" + std::to_string(z);
    const int64_t x = FirstNumberedEntry(level);
    if (x < 0) return;
    const int64_t y = FirstNumberedEntry(level + "/" + std::to_string(x));
    if (y >= 0) MercatorTileMiddle(z, x, y, latitude, longitude);
}

HBITMAP ReadFolderTile(TileSource* source, int32_t z, int32_t x, int32_t y) {
    for (const char* extension : {"png", "jpg", "jpeg", "webp"}) {
        char name[96];
        std::snprintf(name, sizeof name, "/%d/%d/%d.%s", z, x, y, extension);
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(source->folder + name, &bytes)) {
            return DecodeTile(bytes.data(), bytes.size(), kTileSide, kTileSide);
        }
    }
    return nullptr;
}

}  // namespace platform
