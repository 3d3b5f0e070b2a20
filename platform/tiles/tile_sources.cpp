// The tile pyramids' operations, each handed to the kind of source that was opened.
#include "platform/tiles/tile_sources.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/text/text_encoding.h"
#include "platform/tiles/tile_source.h"

using platform::EndsWith;

namespace platform {

namespace {

// Opens a tile pyramid of one of four kinds and routes later calls by the `kind` kept in the
// source. The path picks the opener: a directory or its descriptor file goes to the folder reader,
// .mbtiles and .gpkg files to the database readers, other paths to the GeoTIFF reader. MBTiles and
// folder sources share the Web Mercator grid computed here, while the other two carry a grid for
// each level in the source.
constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfWorld = 20037508.342789244;  // EPSG:3857 metres from the middle to an edge

}  // namespace

// Inverts the Mercator projection at the tile's middle, hence the added 0.5. For z 1, tile (0, 0),
// longitude is 0.5 / 2 * 360 - 180 = -90, and n is pi / 2, about 66.5 degrees north.
void MercatorTileMiddle(int32_t z, int64_t x, int64_t y, double* latitude, double* longitude) {
    const double count = std::ldexp(1.0, z);
    *longitude = (static_cast<double>(x) + 0.5) / count * 360.0 - 180.0;
    const double n = kPi * (1.0 - 2.0 * (static_cast<double>(y) + 0.5) / count);
    *latitude = std::atan(std::sinh(n)) * 180.0 / kPi;
}

// Tries 256 and then 512 by decoding the whole tile; the bitmap only proves the side and is
// deleted at once. `system` stays null for 256, and `tileSide` is written only on success.
int32_t TakeMercatorTileSide(TileSource* source, const void* data, size_t size) {
    for (int32_t side : {kTileSide, 2 * kTileSide}) {
        HBITMAP tile = DecodeTile(data, size, side, side);
        if (tile == nullptr) continue;
        DeleteObject(tile);
        if (side != kTileSide) {
            source->system = OpenCoordinateSystem("EPSG:3857", nullptr);
            if (source->system == nullptr) return 0;
        }
        source->tileSide = side;
        return side;
    }
    return 0;
}

}  // namespace platform

// Both outputs are cleared before any check, so neither pointer may be null. The directory test
// comes first, so a folder whose name ends in .mbtiles still opens as a folder.
int32_t OpenTileSource(LPCWSTR path, HTILES* source, LPCWSTR* fault) {
    *source = nullptr;
    *fault = nullptr;
    if (path == nullptr || path[0] == 0) return kNotTiles;
    const std::string native = platform::ToUtf8(path);
    struct stat status;
    if (stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return platform::OpenFolder(native, source);
    }
    // The path must be longer than the descriptor, so the folder left over is never empty:
    // "/data/metadata.json" opens "/data", while "/metadata.json" alone goes on to the GeoTIFF
    // reader.
    for (const char* descriptor : {"/tilemapresource.xml", "/metadata.json"}) {
        if (native.size() > std::strlen(descriptor) && EndsWith(native, descriptor)) {
            return platform::OpenFolder(native.substr(0, native.size() - std::strlen(descriptor)),
                                        source);
        }
    }
    const bool mbtiles = EndsWith(native, ".mbtiles");
    try {
        // Any other file may be a GeoTIFF, told by its content as a map image is.
        if (!mbtiles && !EndsWith(native, ".gpkg")) {
            return platform::OpenGeoTiff(path, source, fault);
        }
        return mbtiles ? platform::OpenMbtiles(native, source, fault)
                       : platform::OpenGeoPackage(native, source, fault);
    } catch (const std::bad_alloc&) {
        *fault = u"can't read file";
        return kTilesRefused;
    }
}

void CloseTileSource(HTILES source) {
    if (source == nullptr) return;
    // The statement goes before the connection it belongs to. Both SQLite calls accept null, as in
    // a source without a database.
    sqlite3_finalize(source->tileQuery);
    sqlite3_close_v2(source->db);
    CloseCoordinateSystem(source->system);
    CloseTiffPyramid(source->tiff);
    delete source;
}

void TileSourceLevels(HTILES source, int32_t* coarsest, int32_t* finest) {
    *coarsest = source->coarsest;
    *finest = source->finest;
}

BOOL TileSourceGrid(HTILES source, int32_t level, TileLevelGrid* grid) {
    if (source == nullptr || level < source->coarsest || level > source->finest) return FALSE;
    if (source->kind == kGeoPackageSource || source->kind == kGeoTiffSource) {
        // `grids` is indexed by the level number itself, so it must reach up to `finest`; a zero
        // width marks a level the file skips.
        const TileLevelGrid& own = source->grids[static_cast<size_t>(level)];
        if (own.tileWidth == 0) return FALSE;
        *grid = own;
        return TRUE;
    }
    const int64_t count = int64_t{1} << level;
    const int32_t side = source->tileSide;
    // The world's width over the pixels across it: at level 0 with 256-pixel tiles about 156,543
    // metres, with 512 half that.
    const double pixel = 2.0 * platform::kHalfWorld / (static_cast<double>(count) * side);
    *grid = {side, side, count, count, -platform::kHalfWorld, platform::kHalfWorld, pixel, pixel};
    return TRUE;
}

HGEOSYSTEM TileSourceSystem(HTILES source) {
    return source != nullptr ? source->system : nullptr;
}

void TileSourceCentre(HTILES source, double* latitude, double* longitude) {
    *latitude = 0;
    *longitude = 0;
    switch (source->kind) {
        case kMbtilesSource:
            platform::MbtilesCentre(source, latitude, longitude);
            break;
        case kFolderSource:
            platform::FolderCentre(source, latitude, longitude);
            break;
        default:
            *latitude = source->centreLatitude;
            *longitude = source->centreLongitude;
            break;
    }
}

HBITMAP ReadTile(HTILES source, int32_t z, int32_t x, int32_t y) {
    if (source == nullptr || z < source->coarsest || z > source->finest) return nullptr;
    try {
        // These two kinds leave before the range check below, because their columns and rows don't
        // follow the 2^z rule; at z 3 that rule allows 0 to 7.
        if (source->kind == kGeoPackageSource) return platform::ReadGeoPackageTile(source, z, x, y);
        if (source->kind == kGeoTiffSource) return platform::ReadGeoTiffTile(source, z, x, y);
        const int64_t count = int64_t{1} << z;
        if (x < 0 || y < 0 || x >= count || y >= count) return nullptr;
        if (source->kind == kFolderSource) return platform::ReadFolderTile(source, z, x, y);
        return platform::ReadMbtilesTile(source, z, x, y);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
