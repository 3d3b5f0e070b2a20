// A TIFF image read one tile at a time at any of its resolutions: the full image and its
// reduced-resolution images (overviews, as a cloud-optimised GeoTIFF or gdaladdo stores them,
// in the main chain of images or as sub-images), each a level. A tiled image is read by its
// own tiles; a striped one by virtual tiles a few strips tall, the strips decoded last kept.
// Never decodes a whole image. Every size the file claims is bounded before anything is read.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

struct TiffPyramidObject;
using HTIFFPYRAMID = TiffPyramidObject*;

// At most as many levels as a tile pyramid has (0 to 24); overviews past them are not used.
constexpr int32_t kMostTiffLevels = 25;
// The tile side of platform/tiles (16 tiles decoded take 64 MiB), and the rows of a strip.
constexpr int32_t kMostTiffTileSide = 1024;
constexpr int32_t kMostTiffStripRows = 4096;
constexpr int32_t kMostTiffSide = 1 << 20;

struct TiffLevel {
    int32_t width;  // pixels
    int32_t height;
    int32_t tileWidth;  // pixels of the tiles ReadTiffTile gives
    int32_t tileHeight;
};

// Opens the TIFF open on `file` (a handle of CreateFileW; the reader keeps a copy of its
// descriptor, reads from the file's start, unmapped, so that a file cut meanwhile fails a read
// instead of faulting). Level 0 is the full image, each next level a smaller overview. Null,
// with `fault` a message for the user, for a file that is no TIFF or that this reader refuses
// (damaged, cut short, sizes beyond the bounds, pixels of a kind it cannot turn into colours).
HTIFFPYRAMID OpenTiffPyramid(HANDLE file, int32_t* levelCount, LPCWSTR* fault);
void CloseTiffPyramid(HTIFFPYRAMID pyramid);

void TiffPyramidLevel(HTIFFPYRAMID pyramid, int32_t level, TiffLevel* shape);

// The tile at (`column`, `row`) of `level` into `pixels` (tileWidth x tileHeight words,
// 0xFFRRGGBB, top row first), whatever the image's photometric and bits; parts beyond the image
// and transparent parts white. FALSE for a tile outside the level or one that cannot be decoded.
BOOL ReadTiffTile(HTIFFPYRAMID pyramid, int32_t level, int32_t column, int32_t row,
                  uint32_t* pixels);
