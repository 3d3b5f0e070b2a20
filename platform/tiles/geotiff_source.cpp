// GeoTIFF pyramids: levels and tiles from the coordinates module's TIFF reader
// (platform/coordinates/tiff_pyramid.h), finest the full image, each overview one level
// coarser; the grids from the georeference of the GeoTIFF's tags, in its own system.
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
#include "platform/tiles/tile_source.h"

namespace platform {

namespace {

bool StartsAsTiff(HANDLE file) {
    unsigned char head[4] = {};
    DWORD read = 0;
    OVERLAPPED start{};
    if (!ReadFile(file, head, sizeof head, &read, &start) || read != sizeof head) return false;
    const bool little =
        head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
    const bool big =
        head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

// North up: no rotation terms, columns going east and rows south.
bool NorthUp(const GeoTiffReference& r) {
    return std::isfinite(r.a) && std::isfinite(r.e) && r.a > 0 && r.e < 0 &&
           std::fabs(r.b) <= 1e-9 * r.a && std::fabs(r.d) <= 1e-9 * -r.e;
}

// The text of a refusal that names a grid, kept until the next one.
LPCWSTR GridMissingText(const char* grid) {
    static std::u16string text;
    const std::string words =
        std::string("can't read file: its coordinate system needs the grid ") + grid +
        ", which is not installed";
    text.assign(words.begin(), words.end());
    return text.c_str();
}

int32_t Refuse(TileSource* source, LPCWSTR text, LPCWSTR* fault) {
    CloseTileSource(source);
    *fault = text;
    return kTilesRefused;
}

int32_t NotTiles(TileSource* source) {
    CloseTileSource(source);
    return kNotTiles;
}

// The level's shape; level 0 of the pyramid is the full image, the finest level here.
TiffLevel Shape(const TileSource& source, int32_t level) {
    TiffLevel shape{};
    TiffPyramidLevel(source.tiff, source.finest - level, &shape);
    return shape;
}

}  // namespace

int32_t OpenGeoTiff(LPCWSTR path, HTILES* out, LPCWSTR* fault) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kNotTiles;
    GeoTiffReference reference{};
    if (!StartsAsTiff(file) || !ReadGeoTiffReference(file, &reference)) {
        CloseHandle(file);
        return kNotTiles;
    }
    auto* source = new TileSource;
    source->kind = kGeoTiffSource;
    int32_t width = 0, height = 0;
    const bool aboveBudget = ImageFileAboveBudget(path, &width, &height) != FALSE;
    LPCWSTR refusal = nullptr;
    int32_t levels = 0;
    // The reader keeps its own copy of the descriptor: the file read is the one opened here.
    source->tiff = OpenTiffPyramid(file, &levels, &refusal);
    CloseHandle(file);
    // A TIFF that a map image shows whole stays one: within the budget and without overviews,
    // or one this reader refuses that the image decoder may still read.
    if (source->tiff == nullptr) {
        return aboveBudget ? Refuse(source, refusal, fault) : NotTiles(source);
    }
    if (levels < 2 && !aboveBudget) return NotTiles(source);
    source->coarsest = 0;
    source->finest = levels - 1;
    if (!NorthUp(reference)) {
        return Refuse(source,
                      u"the GeoTIFF is rotated; make a north-up copy of it with gdalwarp IMAGE "
                      u"MAP.tif and load that",
                      fault);
    }
    int32_t kind = 0;
    source->system =
        OpenCoordinateSystem(reference.system[0] != 0 ? reference.system : "EPSG:4326", &kind);
    if (source->system == nullptr) {
        return Refuse(
            source, u"can't read file: PROJ does not know the GeoTIFF's coordinate system", fault);
    }
    // Each level spans the full image's ground; the reference names the centre of its first
    // pixel.
    const TiffLevel full = Shape(*source, source->finest);
    for (int32_t level = 0; level < levels; ++level) {
        const TiffLevel shape = Shape(*source, level);
        TileLevelGrid grid{};
        grid.tileWidth = shape.tileWidth;
        grid.tileHeight = shape.tileHeight;
        grid.columns = (int64_t{shape.width} + shape.tileWidth - 1) / shape.tileWidth;
        grid.rows = (int64_t{shape.height} + shape.tileHeight - 1) / shape.tileHeight;
        grid.left = reference.c - reference.a / 2;
        grid.top = reference.f - reference.e / 2;
        grid.pixelWidth = reference.a * full.width / shape.width;
        grid.pixelHeight = -reference.e * full.height / shape.height;
        source->grids.push_back(grid);
    }
    if (!CoordinatesToDegrees(source->system, reference.c + reference.a * (full.width - 1) / 2.0,
                              reference.f + reference.e * (full.height - 1) / 2.0,
                              &source->centreLongitude, &source->centreLatitude)) {
        char grid[64];
        if (MissingGridName(source->system, grid, sizeof grid)) {
            return Refuse(source, GridMissingText(grid), fault);
        }
        return Refuse(source, u"can't read file: PROJ cannot place the GeoTIFF in degrees", fault);
    }
    *out = source;
    return kTilesOpened;
}

HBITMAP ReadGeoTiffTile(TileSource* source, int32_t level, int64_t column, int64_t row) {
    const TileLevelGrid& grid = source->grids[static_cast<size_t>(level)];
    if (column < 0 || row < 0 || column >= grid.columns || row >= grid.rows) return nullptr;
    const int64_t bytes = int64_t{grid.tileWidth} * grid.tileHeight * 4;
    if (!BitmapMemoryHolds(bytes)) return nullptr;
    std::vector<uint32_t> pixels(static_cast<size_t>(grid.tileWidth) * grid.tileHeight);
    if (!ReadTiffTile(source->tiff, source->finest - level, static_cast<int32_t>(column),
                      static_cast<int32_t>(row), pixels.data())) {
        return nullptr;
    }
    auto bitmap =
        std::make_unique<BitmapObject>(grid.tileWidth, grid.tileHeight, std::move(pixels));
    HBITMAP handle = bitmap.get();
    Drawing().bitmaps.emplace(handle, std::move(bitmap));
    return handle;
}

}  // namespace platform
