// A GeoTIFF as a tile pyramid: the levels of its TIFF pyramid (platform/coordinates/
// tiff_pyramid.h), finest the full image, each overview one level coarser, placed by the
// georeference of its tags in its own coordinate system. Internal to platform/tiles.
#pragma once

#include <cstdint>

#include "platform/tiles/tile_sources.h"

struct TiffTiles;

// The GeoTIFF at `path` as a pyramid when it is one the map shows by tiles: georeferenced,
// and with overviews or larger than a map image may be. kNotTiles for every other file (a map
// image decoded whole, or refused as too large); kTilesRefused with `fault` for a GeoTIFF of
// that kind that cannot be shown (rotated, its system unknown, its TIFF refused).
int32_t OpenTiffTiles(LPCWSTR path, TiffTiles** tiles, LPCWSTR* fault);
void CloseTiffTiles(TiffTiles* tiles);

// Levels 0 (the coarsest overview) to the returned count less one (the full image).
int32_t TiffTilesLevelCount(const TiffTiles* tiles);
BOOL TiffTilesGrid(const TiffTiles* tiles, int32_t level, TileLevelGrid* grid);
HGEOSYSTEM TiffTilesSystem(const TiffTiles* tiles);
// The image's centre in degrees.
void TiffTilesCentre(const TiffTiles* tiles, double* latitude, double* longitude);
// The level's tile as a new bitmap of its tile size; null outside the level or where the tile
// cannot be decoded.
HBITMAP ReadTiffTilesTile(TiffTiles* tiles, int32_t level, int64_t column, int64_t row);
