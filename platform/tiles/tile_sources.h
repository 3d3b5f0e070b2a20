// Tile pyramids read one tile at a time: an MBTiles database (Web Mercator, tiles of 256 or
// 512 pixels, rows counted from the bottom), a folder of z/x/y.png or .jpg tiles (the same
// scheme, rows from the top), a GeoPackage's tile table (any coordinate system, a tile matrix
// of its own per zoom level, rows from the top), or a GeoTIFF with overviews or too large for a
// map image (any coordinate system, its full image and each overview a level, tiled or
// striped). Opening reads the levels and at most one tile, never the whole pyramid.
//
// A database is opened read-only (immutable when nothing can write the file), with the schema
// untrusted and defensive mode on, and read by prepared statements with bound parameters: no
// view or trigger of the file is ever run, its tiles must be a table (for an MBTiles file
// `tiles`, or the tables `map` and `images` that our own join reads). Every tile is framed and
// its header size checked before it is decoded.
#pragma once

#include <cstdint>

#include "platform/coordinates/coordinate_systems.h"
#include "platform/win_types.h"

struct TileSource;
using HTILES = TileSource*;

constexpr int32_t kTileSide = 256;
// The largest tile side a pyramid may have: the map keeps 16 tiles decoded, 64 MiB of this side
// (a 4096-pixel tile alone would take 64 MiB).
constexpr int32_t kMostTileSide = 1024;
// Levels 0 to 24: at 24 a pixel is about a centimetre and a global pixel column still fits
// in 32 bits.
constexpr int32_t kMostTileLevel = 24;

enum TileOpenResult { kTilesOpened = 0, kNotTiles = 1, kTilesRefused = 2 };

// Opens the pyramid at `path`: a file named .mbtiles or .gpkg, a folder, a folder's
// tilemapresource.xml or metadata.json (what the open-file dialog can pick), or a GeoTIFF with
// overviews or above the image budget, whatever its name. kNotTiles for any other path (an
// image map); kTilesRefused with `fault` (a message for the user, good until the next open)
// for a pyramid that cannot be read.
int32_t OpenTileSource(LPCWSTR path, HTILES* source, LPCWSTR* fault);
void CloseTileSource(HTILES source);

// The coarsest and the finest level with tiles; levels go from coarse (small numbers) to fine.
void TileSourceLevels(HTILES source, int32_t* coarsest, int32_t* finest);

// One level of a pyramid: a grid of tiles in the source's own coordinate system (for a Web
// Mercator source, EPSG:3857 metres of the usual scheme).
struct TileLevelGrid {
    int32_t tileWidth;  // pixels, 1 to kMostTileSide
    int32_t tileHeight;
    int64_t columns;     // tiles across
    int64_t rows;        // tiles down, row 0 at the top (north)
    double left;         // x of the grid's west edge (outer edge of tile column 0)
    double top;          // y of its north edge
    double pixelWidth;   // x units per pixel, > 0
    double pixelHeight;  // y units per pixel going down, > 0
};
// FALSE when the pyramid has no such level (a GeoPackage may skip zoom numbers).
BOOL TileSourceGrid(HTILES source, int32_t level, TileLevelGrid* grid);

// The source's system (owned by the source), or null for a Web Mercator pyramid of the usual
// scheme, which the map draws by its exact row-copy path.
HGEOSYSTEM TileSourceSystem(HTILES source);

// Where the pyramid's tiles lie, in degrees: the centre an MBTiles file names in its metadata
// (its "center", else the middle of its "bounds"), else the middle of one tile of the coarsest
// level, found by one index look-up or one folder listing; for a GeoPackage the middle of the
// box its contents give, else of its tile matrix set.
void TileSourceCentre(HTILES source, double* latitude, double* longitude);

// The tile at level `z`, column `x`, row `y` (counted from the top, north) as a new bitmap of
// the level's tile size, 32 bits a pixel; null where there is no tile or the tile is no image
// of that size.
HBITMAP ReadTile(HTILES source, int32_t z, int32_t x, int32_t y);
