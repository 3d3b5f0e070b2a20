// What the kinds of tile pyramid share: the source record, the tile decoder and the guarded
// SQLite database. Internal to platform/tiles.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/coordinates/tiff_pyramid.h"
#include "platform/drawing/drawing.h"
#include "platform/tiles/tile_sources.h"

enum TileSourceKind {
    kMbtilesSource = 0,
    kFolderSource = 1,
    kGeoPackageSource = 2,
    kGeoTiffSource = 3
};

struct MbtilesQueries;

struct TileSource {
    int32_t kind = kMbtilesSource;
    sqlite3* db = nullptr;
    const MbtilesQueries* queries = nullptr;  // how an MBTiles file's tiles are read
    int64_t stepsLeft = 0;  // of the statement running, counted by the progress handler
    sqlite3_stmt* tileQuery = nullptr;
    std::string folder;  // a folder of z/x/y tiles when there is no database
    int32_t coarsest = 0;
    int32_t finest = 0;
    // An MBTiles file's or a folder's tile side, from the tile read at open: 256, or 512 as
    // several exporters write them (drawn through the grid path, in EPSG:3857).
    int32_t tileSide = kTileSide;
    // A GeoPackage's levels by zoom number (tileWidth 0 where the file has none), its system
    // (null for the usual Web Mercator scheme) and where its tiles lie.
    std::vector<TileLevelGrid> grids;
    HGEOSYSTEM system = nullptr;
    HTIFFPYRAMID tiff = nullptr;  // a GeoTIFF's levels, read by the coordinates module
    double centreLatitude = 0;
    double centreLongitude = 0;
};

namespace platform {

// A tile blob larger than this is no tile of any format and size we read.
constexpr int64_t kMostTileBytes = int64_t{16} << 20;

// Virtual machine steps one statement may take, counted in thousands: a look-up through an
// index takes a few dozen; a statement that would scan a table is stopped.
constexpr int64_t kMostStatementSteps = 200;

// The tile's pixels as a new `width` x `height` bitmap; null for anything else. The header's
// size is checked before anything is decoded, so a small file claiming a huge image costs
// nothing.
HBITMAP DecodeTile(const void* data, size_t size, int32_t width, int32_t height);

bool EndsWith(const std::string& text, const char* ending);

// The messages of one kind of database file.
struct DatabaseTexts {
    LPCWSTR notDatabase;
    LPCWSTR badPageSize;
    LPCWSTR cutShort;
    LPCWSTR beingWritten;
    LPCWSTR cantOpen;
    LPCWSTR locked;
    LPCWSTR damaged;
};

// Opens the database at `path` into `source->db`: the header checked first, then read-only
// (immutable only where nothing can write the file), defensive, the schema untrusted, no
// trigger or view run, blobs bounded and every statement stopped past its steps. Null, or the
// message for the user.
LPCWSTR OpenTileDatabase(const std::string& path, TileSource* source, const DatabaseTexts& texts);

struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

bool Prepare(sqlite3* db, const char* sql, Statement* out);

// One step of a statement of `source`, within the steps a statement may take.
int StepBounded(TileSource* source, sqlite3_stmt* statement);

// Whether the database has a table (never a view) of that name.
enum TableLookUp { kTableFound = 0, kNoTable = 1, kTableLocked = 2, kTableDamaged = 3 };
int32_t HasTable(TileSource* source, const char* name);

// The blob of the one row a bound tile query gives, decoded; null for none.
HBITMAP ReadTileRow(TileSource* source, int32_t width, int32_t height);

int32_t OpenMbtiles(const std::string& path, HTILES* out, LPCWSTR* fault);
void MbtilesCentre(TileSource* source, double* latitude, double* longitude);
HBITMAP ReadMbtilesTile(TileSource* source, int32_t z, int32_t x, int32_t y);

int32_t OpenFolder(const std::string& path, HTILES* out);
void FolderCentre(TileSource* source, double* latitude, double* longitude);
HBITMAP ReadFolderTile(TileSource* source, int32_t z, int32_t x, int32_t y);

int32_t OpenGeoPackage(const std::string& path, HTILES* out, LPCWSTR* fault);
HBITMAP ReadGeoPackageTile(TileSource* source, int32_t level, int64_t column, int64_t row);

// A GeoTIFF with overviews, or above the budget of a map image, as a pyramid; kNotTiles for
// every other file (an image map, or one refused as too large), kTilesRefused with `fault` for
// a GeoTIFF of that kind that cannot be shown.
int32_t OpenGeoTiff(LPCWSTR path, HTILES* out, LPCWSTR* fault);
HBITMAP ReadGeoTiffTile(TileSource* source, int32_t level, int64_t column, int64_t row);

// The side of a Web Mercator tile these bytes hold, 256 or 512 (for 512 the source takes
// EPSG:3857 as its system); 0 when they are no tile of either side.
int32_t TakeMercatorTileSide(TileSource* source, const void* data, size_t size);

// The middle of tile (x, y) of Web Mercator level z, rows from the top.
void MercatorTileMiddle(int32_t z, int64_t x, int64_t y, double* latitude, double* longitude);

}  // namespace platform
