// MBTiles files for the tiled maps' benchmarks, shaped like a real export: the table and unique
// index mbutil, GDAL and tippecanoe write (zoom_level, tile_column, tile_row, rows counted from
// the bottom), a metadata table with name, format, bounds, center, minzoom and maxzoom, and
// levels 10 to 16 over the ground of the finest, 17. The tiles come from a pool of 1024
// distinct images, each tile picking one by a hash of its place:
//   aerial  JPEG at quality 85 (about 30 KB), fields of smooth colour under grain, with tracks;
//   street  8-bit palette PNG (10 to 20 KB), a street map's blocks, parks, water, roads and
//           names (needs a QGuiApplication for its fonts).
#pragma once

#include <cstdint>
#include <string>

constexpr int kBenchTileLevel = 17;

struct MbtilesPlan {
    std::string path;
    bool aerial = true;
    int64_t bytes = 0;    // the file's size, about
    int width = 1000;     // tiles of the finest level, west to east
    double west = 10.07;  // the band's north-west corner
    double north = 46.44;
    // With `cropped`, the finest level's tiles of this rectangle of the band alone (columns and
    // rows counted from its corner), the bounds and centre theirs.
    bool cropped = false;
    int only[4] = {0, 0, 0, 0};  // column, row, columns, rows
};

struct MbtilesWritten {
    int64_t size = 0;
    int64_t averageTile = 0;
    int firstColumn = 0;  // of the finest level's tiles written
    int firstRow = 0;     // counted from the top
    int columns = 0;
    int rows = 0;
};

// Writes the file (replacing any); false when it cannot be written.
bool WriteBenchMbtiles(const MbtilesPlan& plan, MbtilesWritten* written);
