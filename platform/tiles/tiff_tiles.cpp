// GeoTIFF pyramids: levels and tiles from the coordinates module's TIFF reader, the grid from
// the GeoTIFF's tags.
#include "platform/tiles/tiff_tiles.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/coordinates/geotiff_tags.h"
#include "platform/coordinates/tiff_pyramid.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/files/files.h"
#include "platform/images/image_files.h"

// Decides whether a GeoTIFF is to be shown by tiles and then serves its levels' grids and bitmaps.
// OpenTiffTiles runs the checks in order, filling one TiffTiles as it goes, and hands it out only
// when all have passed; a failed step closes what was opened so far. The grid and tile calls count
// levels from the coarsest, while the TIFF reader counts from the full image, so Shape and
// ReadTiffTilesTile turn the number round.
struct TiffTiles {
    HTIFFPYRAMID pyramid = nullptr;
    int32_t levelCount = 0;
    GeoTiffReference reference{};
    HGEOSYSTEM system = nullptr;
    double latitude = 0;  // of the image's centre
    double longitude = 0;
};

namespace {

bool StartsAsTiff(HANDLE file) {
    unsigned char head[4] = {};
    DWORD read = 0;
    // The zero offset makes the read start at the file's first byte, wherever its position stands.
    OVERLAPPED start{};
    if (!ReadFile(file, head, sizeof head, &read, &start) || read != sizeof head) return false;
    // The number after the byte order mark is 42 for TIFF and 43 for BigTIFF, low byte first here:
    // 49 49 2A 00.
    const bool little =
        head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
    const bool big =
        head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

// North up: no rotation terms, columns going east and rows south.
bool NorthUp(const GeoTiffReference& r) {
    // The rotation terms are measured against the pixel size, so rounding noise passes: with a =
    // 10, b may reach 1e-8. An infinite a would pass the sign test, hence isfinite.
    return std::isfinite(r.a) && std::isfinite(r.e) && r.a > 0 && r.e < 0 &&
           std::fabs(r.b) <= 1e-9 * r.a && std::fabs(r.d) <= 1e-9 * -r.e;
}

// The text of a refusal that names a grid, kept until the next one.
LPCWSTR GridMissingText(const char* grid) {
    static std::u16string text;
    const std::string words =
        std::string("can't read file: its coordinate system needs the grid ") + grid +
        ", which is not installed";
    // Widens byte by byte, which is right for ASCII only.
    text.assign(words.begin(), words.end());
    return text.c_str();
}

int32_t Refuse(TiffTiles* tiles, LPCWSTR text, LPCWSTR* fault) {
    // The tiles are gone before the text is handed out, so the text must not live in them.
    CloseTiffTiles(tiles);
    *fault = text;
    return kTilesRefused;
}

// The level's shape; level 0 of the pyramid is the full image, the finest level here.
TiffLevel Shape(const TiffTiles* tiles, int32_t level) {
    TiffLevel shape{};
    // With four levels, level 3 asks the reader for 0 and level 0 for 3.
    TiffPyramidLevel(tiles->pyramid, tiles->levelCount - 1 - level, &shape);
    return shape;
}

}  // namespace

int32_t OpenTiffTiles(LPCWSTR path, TiffTiles** out, LPCWSTR* fault) {
    *out = nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNotTiles;
    auto* tiles = new (std::nothrow) TiffTiles;
    if (tiles == nullptr || !StartsAsTiff(file) || !ReadGeoTiffReference(file, &tiles->reference)) {
        // Only the struct itself can exist yet, and deleting null does nothing.
        delete tiles;
        CloseHandle(file);
        return kNotTiles;
    }
    int32_t width = 0, height = 0;
    // Decides below between leaving the file to the map image and refusing it: an image above the
    // budget has no other way to be shown.
    const bool aboveBudget = ImageFileAboveBudget(path, &width, &height) != FALSE;
    LPCWSTR refusal = nullptr;
    // The reader keeps its own copy of the descriptor: the file read is the one opened here.
    tiles->pyramid = OpenTiffPyramid(file, &tiles->levelCount, &refusal);
    CloseHandle(file);
    // A TIFF that a map image shows whole stays one: within the budget and without overviews,
    // or one this reader refuses that the image decoder may still read.
    if (tiles->pyramid == nullptr) {
        if (!aboveBudget) {
            CloseTiffTiles(tiles);
            return kNotTiles;
        }
        return Refuse(tiles, refusal, fault);
    }
    // A single level above the budget goes on, as a pyramid of one level.
    if (tiles->levelCount < 2 && !aboveBudget) {
        CloseTiffTiles(tiles);
        return kNotTiles;
    }
    // Tested only now, so that a small rotated image without overviews is still left to the map
    // image.
    if (!NorthUp(tiles->reference)) {
        return Refuse(tiles,
                      u"the GeoTIFF is rotated; make a north-up copy of it with gdalwarp IMAGE "
                      u"MAP.tif and load that",
                      fault);
    }
    int32_t kind = 0;
    // Without a named system the reference is taken as degrees.
    const char* system = tiles->reference.system[0] != 0 ? tiles->reference.system : "EPSG:4326";
    tiles->system = OpenCoordinateSystem(system, &kind);
    if (tiles->system == nullptr) {
        return Refuse(tiles, u"can't read file: PROJ does not know the GeoTIFF's coordinate system",
                      fault);
    }
    const TiffLevel full = Shape(tiles, tiles->levelCount - 1);
    const GeoTiffReference& r = tiles->reference;
    // From the first pixel's centre to the image's is (width - 1) / 2 columns: 1.5 for a width of
    // 4, so the division must not be an integer one.
    if (!CoordinatesToDegrees(tiles->system, r.c + r.a * (full.width - 1) / 2.0,
                              r.f + r.e * (full.height - 1) / 2.0, &tiles->longitude,
                              &tiles->latitude)) {
        char grid[64];
        if (MissingGridName(tiles->system, grid, sizeof grid)) {
            return Refuse(tiles, GridMissingText(grid), fault);
        }
        return Refuse(tiles, u"can't read file: PROJ cannot place the GeoTIFF in degrees", fault);
    }
    *out = tiles;
    return kTilesOpened;
}

void CloseTiffTiles(TiffTiles* tiles) {
    if (tiles == nullptr) return;
    CloseTiffPyramid(tiles->pyramid);
    CloseCoordinateSystem(tiles->system);
    delete tiles;
}

int32_t TiffTilesLevelCount(const TiffTiles* tiles) {
    return tiles->levelCount;
}

BOOL TiffTilesGrid(const TiffTiles* tiles, int32_t level, TileLevelGrid* grid) {
    // A level out of range leaves the grid untouched.
    if (level < 0 || level >= tiles->levelCount) return FALSE;
    const TiffLevel full = Shape(tiles, tiles->levelCount - 1);
    const TiffLevel shape = Shape(tiles, level);
    const GeoTiffReference& r = tiles->reference;
    grid->tileWidth = shape.tileWidth;
    grid->tileHeight = shape.tileHeight;
    // Rounded up so that a partly filled last tile counts: 1000 pixels in tiles of 256 give 1255 /
    // 256 = 4 columns. The sum is 64-bit so that it cannot overflow.
    grid->columns = (int64_t{shape.width} + shape.tileWidth - 1) / shape.tileWidth;
    grid->rows = (int64_t{shape.height} + shape.tileHeight - 1) / shape.tileHeight;
    // The reference names the centre of the full image's first pixel; an overview spans the
    // same ground in fewer pixels.
    grid->left = r.c - r.a / 2;
    // Half a pixel out from the centre to the edge; e is negative, so with f = 195 and e = -10 the
    // top is 200.
    grid->top = r.f - r.e / 2;
    // Taken from the real widths, not a power of two: 1001 pixels of 10 units in an overview of
    // 501 give about 19.98.
    grid->pixelWidth = r.a * full.width / shape.width;
    grid->pixelHeight = -r.e * full.height / shape.height;
    return TRUE;
}

HGEOSYSTEM TiffTilesSystem(const TiffTiles* tiles) {
    // Still owned by the tiles: the handle ends with CloseTiffTiles.
    return tiles->system;
}

void TiffTilesCentre(const TiffTiles* tiles, double* latitude, double* longitude) {
    *latitude = tiles->latitude;
    *longitude = tiles->longitude;
}

HBITMAP ReadTiffTilesTile(TiffTiles* tiles, int32_t level, int64_t column, int64_t row) {
    // The upper limits keep the casts to 32 bits below from wrapping to another tile.
    if (level < 0 || level >= tiles->levelCount || column < 0 || row < 0 || column > INT32_MAX ||
        row > INT32_MAX) {
        return nullptr;
    }
    const TiffLevel shape = Shape(tiles, level);
    const int64_t bytes = int64_t{shape.tileWidth} * shape.tileHeight * 4;
    // Asked before the pixels are allocated, at four bytes each: a 256 by 256 tile needs 262144.
    if (!platform::BitmapMemoryHolds(bytes)) return nullptr;
    try {
        std::vector<uint32_t> pixels(static_cast<size_t>(shape.tileWidth) * shape.tileHeight);
        if (!ReadTiffTile(tiles->pyramid, tiles->levelCount - 1 - level,
                          static_cast<int32_t>(column), static_cast<int32_t>(row), pixels.data())) {
            return nullptr;
        }
        auto bitmap =
            std::make_unique<BitmapObject>(shape.tileWidth, shape.tileHeight, std::move(pixels));
        // Taken before the move, which leaves the pointer empty; from then on the drawing table
        // owns the bitmap.
        HBITMAP handle = bitmap.get();
        platform::Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
