#include "map/tiled_map.h"

#include <cmath>
#include <cstdint>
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
    c.lon1 = LongitudeOfColumn(static_cast<double>(left), t.level);
    c.lon2 = LongitudeOfColumn(static_cast<double>(left + t.side), t.level);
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
// pyramid has no tile.
HDC TileDc(int32_t level, int64_t column, int64_t row) {
    TiledMap& t = Tiled();
    const int64_t count = int64_t{1} << level;
    if (column < 0 || row < 0 || column >= count || row >= count) return nullptr;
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

// The block at (column, row) drawn from tiles at (x, y) of `dest`: each row from the tile row
// that holds its latitude; the background where there is no tile.
void DrawBlockFromTiles(HDC dest, int32_t x, int32_t y, int64_t column, int64_t row) {
    const TiledMap& t = Tiled();
    BitBlt(dest, x, y, kBlock, kBlock, nullptr, 0, 0, WHITENESS);
    for (int32_t r = 0; r < kBlock; ++r) {
        const double latitude = LatitudeOfRow(static_cast<double>(row * kBlock + r) + 0.5);
        if (std::fabs(latitude) >= kMostLatitude) continue;
        const double source = std::floor(MercatorRow(latitude, t.level));
        const auto sourceRow = static_cast<int64_t>(source);
        HDC tile = TileDc(t.level, column, sourceRow / kBlock);
        if (tile == nullptr) continue;
        BitBlt(dest, x, y + r, kBlock, 1, tile, 0, static_cast<int32_t>(sourceRow % kBlock),
               SRCCOPY);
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
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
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

// The whole window from the cache and the tiles; with `layers`, the layers then drawn onto
// the blocks that came from tiles (the window calibrated already).
void DrawWholeWindow(HDC dc, bool layers) {
    const TiledMap& t = Tiled();
    const int32_t n = Blocks();
    std::vector<uint8_t> fresh(static_cast<size_t>(n) * n, 0);
    for (int32_t j = 0; j < n; ++j) {
        for (int32_t i = 0; i < n; ++i) {
            fresh[j * n + i] = static_cast<uint8_t>(
                DrawBlock(dc, i * kBlock, j * kBlock, t.originColumn + i, t.originRow + j));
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
    if (t.source != nullptr) return LevelMetres(t.level, latitude) * zoom;
    const MapCalibration& c = appState.calibration;
    if (appState.mapLoaded == 0 || c.x1 == c.x2 || c.lon1 == c.lon2) return 0;
    const double degrees = std::fabs((c.lon2 - c.lon1) / static_cast<double>(c.x2 - c.x1));
    return degrees / 360.0 * 40075016.686 * std::cos(latitude * kPi / 180.0) * zoom;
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
    // Only Web Mercator pyramids are drawn so far: any other is left to the image decoder.
    if (TileSourceSystem(source) != nullptr) {
        CloseTileSource(source);
        return kNotTiles;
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
    t.level = OpeningTiledLevel(coarsest, finest, nearLatitude, screenMetres, &appState.view.zoom);
    t.anchorLatitude = latitude;
    t.rowsPerDegree = RowsPerDegree(t.level, latitude);
    t.side = side;
    const int64_t half = side / kBlock / 2;
    t.originColumn =
        static_cast<int64_t>(std::floor(MercatorColumn(longitude, t.level) / kBlock)) - half;
    t.originRow = -half;
    InstallMapSurface(bitmap);
    DrawWholeWindow(appState.mapSurfaceDc, false);
    CalibrateWindow();
    appState.view.viewCenterX =
        static_cast<int32_t>(std::floor(MercatorColumn(longitude, t.level)) -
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
    if (t.source == nullptr || !(std::fabs(latitude) < kMostLatitude) ||
        !(std::fabs(longitude) <= 180.0)) {
        return;
    }
    const double x = std::floor(MercatorColumn(longitude, t.level)) -
                     static_cast<double>(t.originColumn * kBlock);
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
    const int32_t level = t.level + step;
    if (t.source == nullptr || level < t.coarsest || level > t.finest) return FALSE;
    // The ground under the view centre, from the window's geometry.
    const double column =
        static_cast<double>(t.originColumn * kBlock + appState.view.viewCenterX) + 0.5;
    const double longitude = LongitudeOfColumn(column, t.level);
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
    t.rowsPerDegree = RowsPerDegree(level, t.anchorLatitude);
    const double x = std::floor(MercatorColumn(longitude, level));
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
