// A tiled map: the map image is a window of a tile pyramid (platform/tiles/tile_sources.h) a
// few screens wide, calibrated for the window, so that everything that draws onto the map image
// or projects onto it works on a tiled map as on an image map. When the view or the fix nears
// the window's edge the window moves by whole 256-pixel blocks: the overlap is kept, the new
// blocks are drawn from tiles, and blocks leaving the window that differ from their tiles
// (track stamps, autolog points, layers) are kept in a bounded cache and come back with the
// view.
//
// The window's rows are steps of equal latitude and its columns steps of equal longitude, so
// that the two calibration points are exact over the whole window. For a Web Mercator source
// of 256-pixel tiles the columns are the level's own pixel columns and each row is taken from
// the tile row that holds its latitude; for any other grid (TileSourceSystem not null) each
// pixel is taken from the level's pixel under its centre, through the source's system. The
// rows (and the grid's columns) per degree are those of the level at the place the map was
// opened at.
//
// Memory: the window (side² x 4 bytes, side = 4 screens rounded up to blocks, at least 1024;
// 6.25 MiB on a 240 x 320 screen, 25 MiB on 480 x 640), a second window for the moment of a
// move, 64 cached blocks of 256 KiB (16 MiB) and 16 decoded tiles (4 MiB of 256-pixel tiles,
// 16 MiB of 512, 64 MiB of 1024, the largest taken), and SQLite's heap for an MBTiles
// file (about 2 MiB, most of it its page cache); and 2 MiB for the work of a move: the
// decoder's image of a tile and its converted copy, the comparison copy of a leaving block, and
// what the heap keeps of them once freed. Stamped blocks past the 64 most recent are dropped,
// oldest first.
#pragma once

#include "platform/platform.h"
#include "platform/tiles/tile_sources.h"

// Opens the pyramid at `path` as the map: kNotTiles (nothing done) for a path that is no tile
// pyramid; kTilesRefused after a message box owned by `window` (caption "Error") for one that
// cannot be read, the current map kept; kTilesOpened with the map replaced and calibrated.
int32_t OpenTiledMap(HWND window, LPCWSTR path);

// Drops the tiled map, when one is open (a map image replaced it).
void CloseTiledMap();

// 1 while the map is a tiled map.
BOOL TiledMapOpen();

// Moves the window so that the position lies well inside it, if it is near the window's edge
// or outside it and on the pyramid's level. The view centre and the calibration follow.
void FollowFixOnTiledMap(double latitude, double longitude);

// Moves the window when the view centre nears its edge (hand movements, zoom).
void FollowViewOnTiledMap();

// The level a pyramid with levels `coarsest` to `finest` opens at, for a screen pixel that
// covers `screenMetres` of ground at `latitude`: the coarsest level whose pixels there are no
// larger than that, so the view never shows a map pixel larger than a screen pixel. Past the
// finest level it is the finest, with `*zoom` 0.5 (x2) when even that level's pixels are twice
// the target or more, else 1. Without a target (`screenMetres` not above 0) the finest level
// and `*zoom` left as it is.
int32_t OpeningTiledLevel(int32_t coarsest, int32_t finest, double latitude, double screenMetres,
                          float* zoom);

// The level in force.
int32_t TiledMapLevel();

// One level finer (`step` 1) or coarser (-1), the ground under the view centre kept there;
// FALSE (nothing done) past the pyramid's finest or coarsest level or on an image map.
BOOL StepTiledMapLevel(int32_t step);
