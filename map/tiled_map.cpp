#include "map/tiled_map.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/app_state.h"
#include "base/map_surface.h"

namespace {

constexpr int32_t kBlock = kTileSide;
// Web Mercator ends where its rows would run to infinity.
constexpr double kMostLatitude = 85.0511287798;
constexpr double kPi = 3.14159265358979323846;

TiledMap& Tiled() {
    return appState.tiledMap;
}

double LevelPixels(int32_t level) {
    return std::ldexp(static_cast<double>(kBlock), level);
}

// Where a position lies among the level's pixel columns and Mercator rows, as reals.
double MercatorColumn(double longitude, int32_t level) {
    return (longitude + 180.0) / 360.0 * LevelPixels(level);
}

double MercatorRow(double latitude, int32_t level) {
    const double phi = latitude * kPi / 180.0;
    return (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi) / 2.0 * LevelPixels(level);
}

double LongitudeOfColumn(double column, int32_t level) {
    return column / LevelPixels(level) * 360.0 - 180.0;
}

double RowsPerDegree(int32_t level, double anchorLatitude) {
    return LevelPixels(level) / (360.0 * std::cos(anchorLatitude * kPi / 180.0));
}

// A source in a system of its own is drawn by the grid path: each window pixel's centre taken
// to the source's system, then to the level's pixel. A Web Mercator source copies rows.
bool GridPath() {
    return TileSourceSystem(Tiled().source) != nullptr;
}

// The grid path's columns are equal longitude steps from 180 W.
double ColumnOfLongitude(double longitude) {
    const TiledMap& t = Tiled();
    if (!GridPath()) return MercatorColumn(longitude, t.level);
    return (longitude + 180.0) * t.columnsPerDegree;
}

double LongitudeOfWindowColumn(double column) {
    const TiledMap& t = Tiled();
    if (!GridPath()) return LongitudeOfColumn(column, t.level);
    return column / t.columnsPerDegree - 180.0;
}

double MostLatitude() {
    return GridPath() ? 90.0 : kMostLatitude;
}

// A grid level's pixels per degree of longitude and of latitude at a place, measured through
// the system over a small step; FALSE where the system cannot place it.
bool GridPixelsPerDegree(HTILES source, int32_t level, double latitude, double longitude,
                         double* columns, double* rows) {
    TileLevelGrid grid;
    if (!TileSourceGrid(source, level, &grid)) return false;
    constexpr double kStep = 1e-3;
    const double longitudes[3] = {longitude, longitude + kStep, longitude};
    const double latitudes[3] = {latitude, latitude, latitude + (latitude < 0 ? kStep : -kStep)};
    double xs[3], ys[3];
    if (!DegreesToCoordinates(TileSourceSystem(source), 3, longitudes, latitudes, xs, ys)) {
        return false;
    }
    *columns =
        std::hypot((xs[1] - xs[0]) / grid.pixelWidth, (ys[1] - ys[0]) / grid.pixelHeight) / kStep;
    *rows =
        std::hypot((xs[2] - xs[0]) / grid.pixelWidth, (ys[2] - ys[0]) / grid.pixelHeight) / kStep;
    return std::isfinite(*columns) && std::isfinite(*rows) && *columns > 0 && *rows > 0;
}

// Ground metres a window column spans at `latitude` when it is `1 / columnsPerDegree` degrees
// of longitude wide.
double ColumnMetres(double columnsPerDegree, double latitude) {
    return 40075016.686 * std::cos(latitude * kPi / 180.0) / (360.0 * columnsPerDegree);
}

// A grid level's ground pixel size at `latitude`, measured at `longitude`; 0 where the system
// cannot tell it.
double GridLevelMetres(HTILES source, int32_t level, double latitude, double longitude) {
    double columns = 0, rows = 0;
    if (!GridPixelsPerDegree(source, level, latitude, longitude, &columns, &rows)) return 0;
    return ColumnMetres(columns, latitude);
}

// The window's rows are equal latitude steps from the anchor; row r spans [r, r + 1).
double LatitudeOfRow(double row) {
    return Tiled().anchorLatitude - row / Tiled().rowsPerDegree;
}

int32_t Blocks() {
    return Tiled().side / kBlock;
}

// The two reference points at the window's lower-left and upper-right corners: columns are
// linear in longitude and rows in latitude, so they hold over the whole window.
void CalibrateWindow() {
    const TiledMap& t = Tiled();
    const int64_t left = t.originColumn * kBlock;
    const int64_t top = t.originRow * kBlock;
    MapCalibration& c = appState.calibration;
    c.x1 = 0;
    c.y1 = t.side;
    c.x2 = t.side;
    c.y2 = 0;
    c.lon1 = LongitudeOfWindowColumn(static_cast<double>(left));
    c.lon2 = LongitudeOfWindowColumn(static_cast<double>(left + t.side));
    c.lat1 = LatitudeOfRow(static_cast<double>(top + t.side));
    c.lat2 = LatitudeOfRow(static_cast<double>(top));
}

void ReleaseSurface(HDC* dc, HBITMAP* bitmap) {
    if (*dc != nullptr) DeleteDC(*dc);
    if (*bitmap != nullptr) DeleteObject(*bitmap);
    *dc = nullptr;
    *bitmap = nullptr;
}

void DropDecodedTiles() {
    for (DecodedTile& tile : Tiled().tiles) {
        ReleaseSurface(&tile.dc, &tile.bitmap);
        tile.used = 0;
    }
}

void DropBlock(TileBlock* block) {
    ReleaseSurface(&block->dc, &block->bitmap);
    block->used = 0;
}

void DropBlocks() {
    for (TileBlock& block : Tiled().blocks) DropBlock(&block);
}

// The decoded tile's context, from the last tiles read or from the source; null where the
// pyramid has no tile or the tile lies outside the level's `columns` x `rows`.
HDC TileDc(int32_t level, int64_t column, int64_t row, int64_t columns, int64_t rows) {
    TiledMap& t = Tiled();
    if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    DecodedTile* oldest = &t.tiles[0];
    for (DecodedTile& tile : t.tiles) {
        if (tile.used != 0 && tile.level == level && tile.column == column && tile.row == row) {
            tile.age = ++t.clock;
            return tile.dc;
        }
        if (tile.used == 0 || (oldest->used != 0 && tile.age < oldest->age)) oldest = &tile;
    }
    ReleaseSurface(&oldest->dc, &oldest->bitmap);
    oldest->used = 1;
    oldest->level = level;
    oldest->column = static_cast<int32_t>(column);
    oldest->row = static_cast<int32_t>(row);
    oldest->age = ++t.clock;
    oldest->bitmap =
        ReadTile(t.source, level, static_cast<int32_t>(column), static_cast<int32_t>(row));
    if (oldest->bitmap != nullptr) {
        oldest->dc = CreateCompatibleDC(nullptr);
        SelectObject(oldest->dc, oldest->bitmap);
    }
    return oldest->dc;
}

// The grid path takes the source pixel of every 16th window pixel across and down from the
// system (a block's 17 x 17 nodes, its neighbours' edge included) and interpolates
// bilinearly in between. The error of bilinear interpolation over a cell of side h is at most
// h^2/8 (|f_uu| + |f_vv|), which each block measures from its nodes' second differences
// (h^2 f_uu). For UTM and similar systems the second derivatives of source pixels by window
// pixels are about (window pixel size) / (Earth radius) times small factors, so a block of
// 1-metre pixels strays by about 1e-5 pixel and one of 1-kilometre pixels by about 0.01; a
// block whose measure exceeds kMostInterpolationError, or where a node cannot be placed, is
// transformed pixel by pixel.
constexpr int32_t kNodeStep = 16;
constexpr int32_t kNodes = kBlock / kNodeStep + 1;
constexpr double kMostInterpolationError = 0.05;

// The source pixel coordinates (reals from the level grid's corner; NaN where the system
// places nothing) of the window pixel centres (x0 + i * step, y0 + j * step), i < across, j <
// down, row by row: a block's nodes or one of its rows. FALSE when a point could not be placed.
constexpr int32_t kMostSourcePixels = kNodes * kNodes > kBlock ? kNodes* kNodes : kBlock;
bool SourcePixels(const TileLevelGrid& grid, int64_t x0, int64_t y0, int32_t step, int32_t across,
                  int32_t down, double* pixelXs, double* pixelYs) {
    const TiledMap& t = Tiled();
    double longitudes[kMostSourcePixels], latitudes[kMostSourcePixels];
    const auto count = static_cast<size_t>(across) * down;
    if (count > static_cast<size_t>(kMostSourcePixels)) return false;
    for (int32_t j = 0; j < down; ++j) {
        const double latitude = LatitudeOfRow(static_cast<double>(y0 + j * step) + 0.5);
        for (int32_t i = 0; i < across; ++i) {
            const size_t k = static_cast<size_t>(j) * across + i;
            longitudes[k] = LongitudeOfWindowColumn(static_cast<double>(x0 + i * step) + 0.5);
            latitudes[k] = latitude;
        }
    }
    bool all = DegreesToCoordinates(TileSourceSystem(t.source), static_cast<int32_t>(count),
                                    longitudes, latitudes, pixelXs, pixelYs) != 0;
    for (size_t k = 0; k < count; ++k) {
        const bool placed = pixelXs[k] != HUGE_VAL && std::fabs(latitudes[k]) <= 90.0 &&
                            std::fabs(longitudes[k]) <= 180.0;
        all = all && placed;
        pixelXs[k] = placed ? (pixelXs[k] - grid.left) / grid.pixelWidth : NAN;
        pixelYs[k] = placed ? (grid.top - pixelYs[k]) / grid.pixelHeight : NAN;
    }
    return all;
}

// The bound above, from the nodes' second differences along rows and columns.
double InterpolationError(const double* nodes) {
    double across = 0, down = 0;
    for (int32_t j = 0; j < kNodes; ++j) {
        for (int32_t i = 0; i < kNodes; ++i) {
            const double* at = nodes + j * kNodes + i;
            if (i > 0 && i + 1 < kNodes)
                across = std::fmax(across, std::fabs(at[-1] - 2 * *at + at[1]));
            if (j > 0 && j + 1 < kNodes) {
                down = std::fmax(down, std::fabs(at[-kNodes] - 2 * *at + at[kNodes]));
            }
        }
    }
    return (across + down) / 8.0;
}

// One row of a block at (x, y) of `dest` from the source pixels of its 256 pixels: runs of
// pixels in one tile gathered from it, the background left where there is none.
void GatherRow(HDC dest, int32_t x, int32_t y, const TileLevelGrid& grid, const double* pixelXs,
               const double* pixelYs) {
    const TiledMap& t = Tiled();
    const double width = static_cast<double>(grid.columns) * grid.tileWidth;
    const double height = static_cast<double>(grid.rows) * grid.tileHeight;
    int32_t xs[kBlock], ys[kBlock];
    int32_t i = 0;
    while (i < kBlock) {
        if (!(pixelXs[i] >= 0 && pixelYs[i] >= 0 && pixelXs[i] < width && pixelYs[i] < height)) {
            ++i;
            continue;
        }
        // The run goes on while the pixels stay in this tile.
        const int64_t column = static_cast<int64_t>(pixelXs[i]) / grid.tileWidth;
        const int64_t row = static_cast<int64_t>(pixelYs[i]) / grid.tileHeight;
        const double left = static_cast<double>(column * grid.tileWidth);
        const double top = static_cast<double>(row * grid.tileHeight);
        const double right = left + grid.tileWidth, bottom = top + grid.tileHeight;
        const int32_t start = i;
        int32_t n = 0;
        for (; i < kBlock; ++i, ++n) {
            const double px = pixelXs[i], py = pixelYs[i];
            if (!(px >= left && px < right && py >= top && py < bottom)) break;
            xs[n] = static_cast<int32_t>(px - left);
            ys[n] = static_cast<int32_t>(py - top);
        }
        if (HDC tile = TileDc(t.level, column, row, grid.columns, grid.rows)) {
            GatherPixels(dest, x + start, y, n, tile, xs, ys);
        }
    }
}

void DrawGridBlock(HDC dest, int32_t x, int32_t y, int64_t column, int64_t row) {
    const TiledMap& t = Tiled();
    TileLevelGrid grid;
    if (!TileSourceGrid(t.source, t.level, &grid)) return;
    double nodeXs[kNodes * kNodes], nodeYs[kNodes * kNodes];
    const int64_t left = column * kBlock, top = row * kBlock;
    const bool exact =
        !SourcePixels(grid, left, top, kNodeStep, kNodes, kNodes, nodeXs, nodeYs) ||
        std::fmax(InterpolationError(nodeXs), InterpolationError(nodeYs)) > kMostInterpolationError;
    double pixelXs[kBlock], pixelYs[kBlock];
    for (int32_t r = 0; r < kBlock; ++r) {
        if (exact) {
            SourcePixels(grid, left, top + r, 1, kBlock, 1, pixelXs, pixelYs);
        } else {
            const int32_t a = r / kNodeStep;
            const double f = static_cast<double>(r % kNodeStep) / kNodeStep;
            double rowXs[kNodes], rowYs[kNodes];
            for (int32_t c = 0; c < kNodes; ++c) {
                rowXs[c] = nodeXs[a * kNodes + c] * (1 - f) + nodeXs[(a + 1) * kNodes + c] * f;
                rowYs[c] = nodeYs[a * kNodes + c] * (1 - f) + nodeYs[(a + 1) * kNodes + c] * f;
            }
            for (int32_t i = 0; i < kBlock; ++i) {
                const int32_t c = i / kNodeStep;
                const double e = static_cast<double>(i % kNodeStep) / kNodeStep;
                pixelXs[i] = rowXs[c] * (1 - e) + rowXs[c + 1] * e;
                pixelYs[i] = rowYs[c] * (1 - e) + rowYs[c + 1] * e;
            }
        }
        GatherRow(dest, x, y + r, grid, pixelXs, pixelYs);
    }
}

// The block at (column, row) drawn from tiles at (x, y) of `dest`: each row from the tile row
// that holds its latitude; the background where there is no tile. Rows that come from
// consecutive rows of one tile are copied together.
void DrawBlockFromTiles(HDC dest, int32_t x, int32_t y, int64_t column, int64_t row) {
    const TiledMap& t = Tiled();
    BitBlt(dest, x, y, kBlock, kBlock, nullptr, 0, 0, WHITENESS);
    if (GridPath()) {
        DrawGridBlock(dest, x, y, column, row);
        return;
    }
    const int64_t count = int64_t{1} << t.level;
    HDC runTile = nullptr;
    int64_t runTileRow = -1;
    int32_t runStart = 0, runSource = 0, runLength = 0;
    for (int32_t r = 0; r <= kBlock; ++r) {
        HDC tile = nullptr;
        int64_t sourceRow = -1;
        if (r < kBlock) {
            const double latitude = LatitudeOfRow(static_cast<double>(row * kBlock + r) + 0.5);
            if (std::fabs(latitude) < kMostLatitude) {
                sourceRow = static_cast<int64_t>(std::floor(MercatorRow(latitude, t.level)));
                tile = TileDc(t.level, column, sourceRow / kBlock, count, count);
            }
        }
        // The run's tile was the last one asked for, so that asking for this row's tile never
        // drops it from the decoded tiles.
        if (tile != nullptr && sourceRow / kBlock == runTileRow &&
            sourceRow % kBlock == runSource + runLength) {
            ++runLength;
            continue;
        }
        if (runTile != nullptr) {
            BitBlt(dest, x, y + runStart, kBlock, runLength, runTile, 0, runSource, SRCCOPY);
        }
        runTile = tile;
        runTileRow = tile != nullptr ? sourceRow / kBlock : -1;
        runStart = r;
        runSource = static_cast<int32_t>(sourceRow % kBlock);
        runLength = 1;
    }
}

TileBlock* CachedBlock(int64_t column, int64_t row) {
    for (TileBlock& block : Tiled().blocks) {
        if (block.used != 0 && block.level == Tiled().level && block.column == column &&
            block.row == row) {
            return &block;
        }
    }
    return nullptr;
}

// A block of the window: what was drawn on it when it was last in the window, else its tiles.
// 1 when it needs the layers drawn on it: drawn from tiles, or kept before a layer was loaded
// (the layers it holds are drawn again, the same pixels in the same styles).
int32_t DrawBlock(HDC dest, int32_t x, int32_t y, int64_t column, int64_t row) {
    if (TileBlock* block = CachedBlock(column, row)) {
        BitBlt(dest, x, y, kBlock, kBlock, block->dc, 0, 0, SRCCOPY);
        const int32_t lacking = block->layers < appState.shownLayerCount ? 1 : 0;
        DropBlock(block);
        return lacking;
    }
    DrawBlockFromTiles(dest, x, y, column, row);
    return 1;
}

// The layers drawn onto the blocks (i, j) of the window's rectangle of blocks from (left, top),
// `width` x `height`, that `fresh` marks: the rectangle copied aside, the layers drawn there
// only, and the marked blocks copied back. The others already hold their layers.
void DrawLayersOnBlocks(const std::vector<uint8_t>& fresh, int32_t left, int32_t top, int32_t width,
                        int32_t height) {
    const int32_t n = Blocks();
    bool any = false;
    for (int32_t j = top; j < top + height; ++j) {
        for (int32_t i = left; i < left + width; ++i) any = any || fresh[j * n + i] != 0;
    }
    if (!any) return;
    HBITMAP bitmap = CreateBitmap(width * kBlock, height * kBlock, 1, 32, nullptr);
    if (bitmap == nullptr) return;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HDC window = appState.mapSurfaceDc;
    BitBlt(dc, 0, 0, width * kBlock, height * kBlock, window, left * kBlock, top * kBlock, SRCCOPY);
    Tiled().drawLayers(dc, left * kBlock, top * kBlock);
    for (int32_t j = top; j < top + height; ++j) {
        for (int32_t i = left; i < left + width; ++i) {
            if (fresh[j * n + i] == 0) continue;
            BitBlt(window, i * kBlock, j * kBlock, kBlock, kBlock, dc, (i - left) * kBlock,
                   (j - top) * kBlock, SRCCOPY);
        }
    }
    ReleaseSurface(&dc, &bitmap);
}

// A block leaving the window is kept when something was drawn on it, in the slot of the
// oldest kept block when all are taken.
void KeepLeavingBlock(HDC window, int32_t x, int32_t y, int64_t column, int64_t row) {
    TiledMap& t = Tiled();
    TileBlock* slot = &t.blocks[0];
    for (TileBlock& block : t.blocks) {
        if (block.used == 0) {
            slot = &block;
            break;
        }
        if (block.age < slot->age) slot = &block;
    }
    HBITMAP bitmap = CreateBitmap(kBlock, kBlock, 1, 32, nullptr);
    if (bitmap == nullptr) return;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    DrawBlockFromTiles(dc, 0, 0, column, row);
    HDC kept = CreateCompatibleDC(nullptr);
    HBITMAP keptBitmap = CreateBitmap(kBlock, kBlock, 1, 32, nullptr);
    if (keptBitmap != nullptr) {
        SelectObject(kept, keptBitmap);
        BitBlt(kept, 0, 0, kBlock, kBlock, window, x, y, SRCCOPY);
    }
    const bool drawnOn = keptBitmap != nullptr && !SamePixels(dc, kept, kBlock, kBlock);
    ReleaseSurface(&dc, &bitmap);
    if (!drawnOn) {
        ReleaseSurface(&kept, &keptBitmap);
        return;
    }
    DropBlock(slot);
    slot->used = 1;
    slot->level = t.level;
    slot->column = column;
    slot->row = row;
    slot->age = ++t.clock;
    slot->layers = appState.shownLayerCount;
    slot->bitmap = keptBitmap;
    slot->dc = kept;
}

bool InWindow(int64_t column, int64_t row, int64_t originColumn, int64_t originRow) {
    return column >= originColumn && column < originColumn + Blocks() && row >= originRow &&
           row < originRow + Blocks();
}

// The window moved to the blocks from (column, row): the overlap copied, blocks leaving it
// kept when drawn on, the new ones drawn. The view centre keeps its place on the ground.
void MoveWindow(int64_t column, int64_t row) {
    TiledMap& t = Tiled();
    if (column == t.originColumn && row == t.originRow) return;
    HBITMAP bitmap = CreateBitmap(t.side, t.side, 1, 32, nullptr);
    if (bitmap == nullptr) return;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HDC old = appState.mapSurfaceDc;
    const int32_t n = Blocks();
    // The blocks drawn from tiles, and the columns and rows new to the window.
    std::vector<uint8_t> fresh(static_cast<size_t>(n) * n, 0);
    int32_t newColumns[2] = {n, -1};
    int32_t newRows[2] = {n, -1};
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            const int64_t oldColumn = t.originColumn + i;
            const int64_t oldRow = t.originRow + j;
            if (!InWindow(oldColumn, oldRow, column, row)) {
                KeepLeavingBlock(old, i * kBlock, j * kBlock, oldColumn, oldRow);
            }
        }
    }
    // Column by column: a block's rows come from up to two tile rows, the lower one also the
    // next block down's, and a window's row of blocks can need more tiles than are kept decoded.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            const int64_t newColumn = column + i;
            const int64_t newRow = row + j;
            if (InWindow(newColumn, newRow, t.originColumn, t.originRow)) {
                BitBlt(dc, i * kBlock, j * kBlock, kBlock, kBlock, old,
                       static_cast<int32_t>((newColumn - t.originColumn) * kBlock),
                       static_cast<int32_t>((newRow - t.originRow) * kBlock), SRCCOPY);
            } else {
                fresh[j * n + i] =
                    static_cast<uint8_t>(DrawBlock(dc, i * kBlock, j * kBlock, newColumn, newRow));
                const bool columnNew =
                    newColumn < t.originColumn || newColumn >= t.originColumn + n;
                int32_t* span = columnNew ? newColumns : newRows;
                const int32_t at = columnNew ? i : j;
                if (at < span[0]) span[0] = at;
                if (at > span[1]) span[1] = at;
            }
        }
    }
    DeleteDC(dc);
    appState.view.viewCenterX -= static_cast<int32_t>((column - t.originColumn) * kBlock);
    appState.view.viewCenterY -= static_cast<int32_t>((row - t.originRow) * kBlock);
    t.originColumn = column;
    t.originRow = row;
    const int32_t mapLoaded = appState.mapLoaded;
    InstallMapSurface(bitmap);
    appState.mapLoaded = mapLoaded;
    CalibrateWindow();
    // The new strip, at most two rectangles: the new columns whole, and the new rows beside them.
    if (t.drawLayers == nullptr || appState.shownLayerCount == 0) return;
    if (newColumns[1] >= newColumns[0]) {
        DrawLayersOnBlocks(fresh, newColumns[0], 0, newColumns[1] - newColumns[0] + 1, n);
    }
    if (newRows[1] >= newRows[0]) {
        const bool west = newColumns[1] >= newColumns[0] && newColumns[0] == 0;
        const int32_t left = newColumns[1] < newColumns[0] ? 0 : west ? newColumns[1] + 1 : 0;
        const int32_t width = newColumns[1] < newColumns[0] ? n : west ? n - left : newColumns[0];
        if (width > 0) {
            DrawLayersOnBlocks(fresh, left, newRows[0], width, newRows[1] - newRows[0] + 1);
        }
    }
}

// Block columns drawn together: a band's row of blocks and the next need at most 2 x 7 tiles
// of 256 pixels, fewer than the 16 decoded tiles kept.
constexpr int32_t kBandBlocks = 6;

// The whole window from the cache and the tiles; with `layers`, the layers then drawn onto
// the blocks that came from tiles (the window calibrated already).
void DrawWholeWindow(HDC dc, bool layers) {
    const TiledMap& t = Tiled();
    const int32_t n = Blocks();
    std::vector<uint8_t> fresh(static_cast<size_t>(n) * n, 0);
    // In bands of a few block columns, top to bottom: the tiles of a band's block row and of
    // the next stay among the decoded ones, also where blocks and tiles do not line up.
    for (int32_t band = 0; band < n; band += kBandBlocks) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t i = band; i < n && i < band + kBandBlocks; ++i) {
                fresh[j * n + i] = static_cast<uint8_t>(
                    DrawBlock(dc, i * kBlock, j * kBlock, t.originColumn + i, t.originRow + j));
            }
        }
    }
    if (layers && t.drawLayers != nullptr && appState.shownLayerCount > 0) {
        DrawLayersOnBlocks(fresh, 0, 0, n, n);
    }
}

// How near the window's edge the view centre may come: half the view at the widest zoom in
// force, and a block.
int32_t EdgeMargin() {
    const int32_t screen =
        appState.screenWidth > appState.screenHeight ? appState.screenWidth : appState.screenHeight;
    const float zoom = appState.view.zoom > 1.0f ? appState.view.zoom : 1.0f;
    return static_cast<int32_t>(static_cast<float>(screen) * zoom * 0.5f) + kBlock;
}

// Recentres the window on the window pixel (x, y), given in pixels of the level from the
// window's origin, when it lies nearer the edge than the margin.
void Recentre(int64_t x, int64_t y) {
    const TiledMap& t = Tiled();
    const int64_t margin = EdgeMargin();
    if (x >= margin && y >= margin && x <= t.side - margin && y <= t.side - margin) return;
    const int64_t half = Blocks() / 2;
    const auto floorBlock = [](int64_t v) {
        return v >= 0 ? v / kBlock : -((-v + kBlock - 1) / kBlock);
    };
    MoveWindow(t.originColumn + floorBlock(x) - half, t.originRow + floorBlock(y) - half);
}

// Ground metres a pixel of `level` spans at `latitude` (the equator's length over its pixels).
double LevelMetres(int32_t level, double latitude) {
    return 40075016.686 * std::cos(latitude * kPi / 180.0) / LevelPixels(level);
}

// The ground a screen pixel covers at `latitude` on the map in force, in metres; 0 when no
// map is shown or it is not calibrated.
double ScreenPixelMetres(double latitude) {
    const float zoom = appState.view.zoom > 0.0f ? appState.view.zoom : 1.0f;
    const TiledMap& t = Tiled();
    if (t.source != nullptr && GridPath()) return ColumnMetres(t.columnsPerDegree, latitude) * zoom;
    if (t.source != nullptr) return LevelMetres(t.level, latitude) * zoom;
    const MapCalibration& c = appState.calibration;
    if (appState.mapLoaded == 0 || c.x1 == c.x2 || c.lon1 == c.lon2) return 0;
    const double degrees = std::fabs((c.lon2 - c.lon1) / static_cast<double>(c.x2 - c.x1));
    return degrees / 360.0 * 40075016.686 * std::cos(latitude * kPi / 180.0) * zoom;
}

// OpeningTiledLevel for a grid source: its levels that exist, each measured through the
// system at the place.
int32_t OpeningGridLevel(HTILES source, int32_t coarsest, int32_t finest, double latitude,
                         double longitude, double screenMetres, float* zoom) {
    if (!(screenMetres > 0)) return finest;
    *zoom = 1.0f;
    const double target = screenMetres * (1.0 + 1e-9);
    for (int32_t level = coarsest; level <= finest; ++level) {
        const double metres = GridLevelMetres(source, level, latitude, longitude);
        if (metres > 0 && metres <= target) return level;
    }
    if (GridLevelMetres(source, finest, latitude, longitude) >= 2.0 * screenMetres * (1.0 - 1e-9)) {
        *zoom = 0.5f;
    }
    return finest;
}

}  // namespace

int32_t OpeningTiledLevel(int32_t coarsest, int32_t finest, double latitude, double screenMetres,
                          float* zoom) {
    if (!(screenMetres > 0)) return finest;
    *zoom = 1.0f;
    // The margin keeps a level measured against itself (the same map opened again) level.
    const double target = screenMetres * (1.0 + 1e-9);
    for (int32_t level = coarsest; level <= finest; ++level) {
        if (LevelMetres(level, latitude) <= target) return level;
    }
    if (LevelMetres(finest, latitude) >= 2.0 * screenMetres * (1.0 - 1e-9)) *zoom = 0.5f;
    return finest;
}

int32_t OpenTiledMap(HWND window, LPCWSTR path) {
    HTILES source = nullptr;
    LPCWSTR fault = nullptr;
    const int32_t opened = OpenTileSource(path, &source, &fault);
    if (opened == kNotTiles) return kNotTiles;
    if (opened != kTilesOpened) {
        MessageBoxW(window, fault, u"Error", MB_OK);
        return kTilesRefused;
    }
    int32_t coarsest = 0, finest = 0;
    TileSourceLevels(source, &coarsest, &finest);
    double latitude = 0, longitude = 0;
    TileSourceCentre(source, &latitude, &longitude);
    if (std::fabs(latitude) > 80.0) latitude = latitude > 0 ? 80.0 : -80.0;
    // The scale of the map in force, measured before it goes, near the fix when there is one.
    const double nearLatitude =
        appState.fixValid != 0 && std::fabs(appState.fixDetails.latitude) < 80.0
            ? appState.fixDetails.latitude
            : latitude;
    const double screenMetres = ScreenPixelMetres(nearLatitude);
    const bool grid = TileSourceSystem(source) != nullptr;
    float zoom = appState.view.zoom;
    const int32_t level =
        grid ? OpeningGridLevel(source, coarsest, finest, nearLatitude, longitude, screenMetres,
                                &zoom)
             : OpeningTiledLevel(coarsest, finest, nearLatitude, screenMetres, &zoom);
    double columnsPerDegree = 0, rowsPerDegree = 0;
    if (grid && !GridPixelsPerDegree(source, level, latitude, longitude, &columnsPerDegree,
                                     &rowsPerDegree)) {
        CloseTileSource(source);
        MessageBoxW(window, u"the map's coordinate system places nothing where its tiles lie",
                    u"Error", MB_OK);
        return kTilesRefused;
    }

    const int32_t screen =
        appState.screenWidth > appState.screenHeight ? appState.screenWidth : appState.screenHeight;
    int32_t side = (screen * 4 + kBlock - 1) / kBlock * kBlock;
    if (side < 1024) side = 1024;
    HBITMAP bitmap = CreateBitmap(side, side, 1, 32, nullptr);
    if (bitmap == nullptr) {
        CloseTileSource(source);
        MessageBoxW(window, u"can't read file", u"Error", MB_OK);
        return kTilesRefused;
    }
    CloseTiledMap();
    TiledMap& t = Tiled();
    t.source = source;
    t.coarsest = coarsest;
    t.finest = finest;
    t.level = level;
    appState.view.zoom = zoom;
    t.anchorLatitude = latitude;
    t.anchorLongitude = longitude;
    t.rowsPerDegree = grid ? rowsPerDegree : RowsPerDegree(t.level, latitude);
    t.columnsPerDegree = columnsPerDegree;
    t.side = side;
    const int64_t half = side / kBlock / 2;
    t.originColumn = static_cast<int64_t>(std::floor(ColumnOfLongitude(longitude) / kBlock)) - half;
    t.originRow = -half;
    InstallMapSurface(bitmap);
    DrawWholeWindow(appState.mapSurfaceDc, false);
    CalibrateWindow();
    appState.view.viewCenterX = static_cast<int32_t>(std::floor(ColumnOfLongitude(longitude)) -
                                                     static_cast<double>(t.originColumn * kBlock));
    appState.view.viewCenterY = static_cast<int32_t>(half * kBlock);
    return kTilesOpened;
}

void CloseTiledMap() {
    TiledMap& t = Tiled();
    if (t.source == nullptr) return;
    DropDecodedTiles();
    DropBlocks();
    CloseTileSource(t.source);
    t.source = nullptr;
}

BOOL TiledMapOpen() {
    return Tiled().source != nullptr ? TRUE : FALSE;
}

int32_t TiledMapLevel() {
    return Tiled().level;
}

void FollowFixOnTiledMap(double latitude, double longitude) {
    const TiledMap& t = Tiled();
    if (t.source == nullptr || !(std::fabs(latitude) < MostLatitude()) ||
        !(std::fabs(longitude) <= 180.0)) {
        return;
    }
    const double x =
        std::floor(ColumnOfLongitude(longitude)) - static_cast<double>(t.originColumn * kBlock);
    const double y = std::floor((t.anchorLatitude - latitude) * t.rowsPerDegree) -
                     static_cast<double>(t.originRow * kBlock);
    Recentre(static_cast<int64_t>(x), static_cast<int64_t>(y));
}

void FollowViewOnTiledMap() {
    if (Tiled().source == nullptr) return;
    Recentre(appState.view.viewCenterX, appState.view.viewCenterY);
}

BOOL StepTiledMapLevel(int32_t step) {
    TiledMap& t = Tiled();
    if (t.source == nullptr) return FALSE;
    // The next level the pyramid has.
    int32_t level = t.level + step;
    TileLevelGrid grid;
    while (level >= t.coarsest && level <= t.finest && !TileSourceGrid(t.source, level, &grid)) {
        level += step;
    }
    if (level < t.coarsest || level > t.finest) return FALSE;
    double columnsPerDegree = 0, rowsPerDegree = 0;
    if (GridPath() && !GridPixelsPerDegree(t.source, level, t.anchorLatitude, t.anchorLongitude,
                                           &columnsPerDegree, &rowsPerDegree)) {
        return FALSE;
    }
    // The ground under the view centre, from the window's geometry.
    const double column =
        static_cast<double>(t.originColumn * kBlock + appState.view.viewCenterX) + 0.5;
    const double longitude = LongitudeOfWindowColumn(column);
    const double latitude =
        LatitudeOfRow(static_cast<double>(t.originRow * kBlock + appState.view.viewCenterY) + 0.5);
    // What was drawn on this level's window waits for the view to come back to it.
    HDC window = appState.mapSurfaceDc;
    for (int32_t j = 0; j < Blocks(); ++j) {
        for (int32_t i = 0; i < Blocks(); ++i) {
            KeepLeavingBlock(window, i * kBlock, j * kBlock, t.originColumn + i, t.originRow + j);
        }
    }
    t.level = level;
    t.rowsPerDegree = GridPath() ? rowsPerDegree : RowsPerDegree(level, t.anchorLatitude);
    t.columnsPerDegree = columnsPerDegree;
    const double x = std::floor(ColumnOfLongitude(longitude));
    const double y = std::floor((t.anchorLatitude - latitude) * t.rowsPerDegree);
    const int64_t half = Blocks() / 2;
    t.originColumn = static_cast<int64_t>(std::floor(x / kBlock)) - half;
    t.originRow = static_cast<int64_t>(std::floor(y / kBlock)) - half;
    CalibrateWindow();
    DrawWholeWindow(window, true);
    appState.view.viewCenterX =
        static_cast<int32_t>(x - static_cast<double>(t.originColumn * kBlock));
    appState.view.viewCenterY = static_cast<int32_t>(y - static_cast<double>(t.originRow * kBlock));
    return TRUE;
}

BOOL ClearTiledMap() {
    if (Tiled().source == nullptr) return FALSE;
    DropBlocks();
    DrawWholeWindow(appState.mapSurfaceDc, false);
    return TRUE;
}
