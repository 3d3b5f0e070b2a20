// MBTiles files: Web Mercator tiles of 256 or 512 pixels in a table `tiles`, or in the tables
// `map` and `images`, rows counted from the bottom, and the centre its metadata names.
#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "platform/tiles/tile_source.h"

// The statements that read an MBTiles file's tiles. Most files hold them in a table `tiles`;
// several exporters write a `map` table of places, each naming an image of an `images` table
// by its tile_id (so that equal tiles are stored once), and make `tiles` a view joining them.
// We never run a file's view: the same join is ours, bound like every other statement, and
// the CROSS JOIN keeps SQLite to the look-up order that the two tables' indexes serve.
struct MbtilesQueries {
    const char* coarsest;
    const char* finest;
    const char* tile;    // ?1 level, ?2 column, ?3 row from the bottom
    const char* sample;  // any tile of level ?1
    const char* first;   // column and row of any tile of level ?1
    // Beyond the levels' look-ups: a statement that ends within the steps allowed only when
    // an index serves it (null for none).
    const char* indexed;
};

namespace platform {

namespace {

constexpr DatabaseTexts kMbtilesTexts = {
    u"not an MBTiles file: the file is no SQLite database",
    u"damaged MBTiles file: bad page size",
    u"damaged MBTiles file: the file is cut short",
    u"the MBTiles file is being written (a -wal file lies beside it)",
    u"can't read MBTiles file",
    u"the MBTiles file is locked by another program",
    u"damaged MBTiles file",
};

constexpr MbtilesQueries kTilesTable = {
    "SELECT MIN(zoom_level) FROM tiles",
    "SELECT MAX(zoom_level) FROM tiles",
    "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
    "SELECT tile_data FROM tiles WHERE zoom_level = ?1 LIMIT 1",
    "SELECT tile_column, tile_row FROM tiles WHERE zoom_level = ?1 LIMIT 1",
    nullptr,
};

constexpr MbtilesQueries kMapAndImages = {
    "SELECT MIN(zoom_level) FROM map",
    "SELECT MAX(zoom_level) FROM map",
    "SELECT images.tile_data FROM map CROSS JOIN images ON images.tile_id = map.tile_id WHERE "
    "map.zoom_level = ?1 AND map.tile_column = ?2 AND map.tile_row = ?3",
    "SELECT images.tile_data FROM map CROSS JOIN images ON images.tile_id = map.tile_id WHERE "
    "map.zoom_level = ?1 LIMIT 1",
    "SELECT tile_column, tile_row FROM map WHERE zoom_level = ?1 LIMIT 1",
    // An image of no tile: without an index on the images' tile_id every look-up scans them.
    "SELECT COUNT(*) FROM images WHERE tile_id = x''",
};

// The queries for the file's tables: a table `tiles`, else the tables `map` and `images`
// (never views, whose SQL would run); null for neither, with `lookUp` what the schema said.
const MbtilesQueries* ChooseTileQueries(TileSource* source, int32_t* lookUp) {
    *lookUp = HasTable(source, "tiles");
    if (*lookUp == kTableFound) return &kTilesTable;
    if (*lookUp != kNoTable) return nullptr;
    for (const char* name : {"map", "images"}) {
        *lookUp = HasTable(source, name);
        if (*lookUp != kTableFound) return nullptr;
    }
    return &kMapAndImages;
}

int32_t Refuse(TileSource* source, LPCWSTR text, LPCWSTR* fault) {
    CloseTileSource(source);
    *fault = text;
    return kTilesRefused;
}

// Up to four numbers of a metadata text, comma-separated.
int32_t ParseNumbers(const unsigned char* text, double* numbers) {
    if (text == nullptr) return 0;
    int32_t count = 0;
    const char* at = reinterpret_cast<const char*>(text);
    while (count < 4 && *at != 0) {
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at || !std::isfinite(value)) return 0;
        numbers[count++] = value;
        at = end;
        while (*at == ' ') ++at;
        if (*at == ',')
            ++at;
        else
            break;
    }
    return count;
}

bool MetadataCentre(TileSource* source, double* latitude, double* longitude) {
    Statement query;
    if (!Prepare(source->db, "SELECT value FROM metadata WHERE name = ?1", &query)) return false;
    for (const char* name : {"center", "bounds"}) {
        sqlite3_reset(query.statement);
        sqlite3_bind_text(query.statement, 1, name, -1, SQLITE_STATIC);
        if (StepBounded(source, query.statement) != SQLITE_ROW) continue;
        double v[4];
        const int32_t n = ParseNumbers(sqlite3_column_text(query.statement, 0), v);
        if (name[0] == 'c' && n >= 2 && std::fabs(v[0]) <= 180 && std::fabs(v[1]) <= 85) {
            *longitude = v[0];
            *latitude = v[1];
            return true;
        }
        if (name[0] == 'b' && n == 4 && std::fabs(v[0]) <= 180 && std::fabs(v[2]) <= 180 &&
            std::fabs(v[1]) <= 85.06 && std::fabs(v[3]) <= 85.06) {
            *longitude = (v[0] + v[2]) / 2;
            *latitude = (v[1] + v[3]) / 2;
            return true;
        }
    }
    return false;
}

}  // namespace

int32_t OpenMbtiles(const std::string& path, HTILES* out, LPCWSTR* fault) {
    auto* source = new (std::nothrow) TileSource;
    if (source == nullptr) {
        *fault = u"can't read file";
        return kTilesRefused;
    }
    source->kind = kMbtilesSource;
    if (LPCWSTR problem = OpenTileDatabase(path, source, kMbtilesTexts)) {
        return Refuse(source, problem, fault);
    }
    // The tiles must be tables of the file, never a view whose SQL would run.
    int32_t lookUp = kNoTable;
    source->queries = ChooseTileQueries(source, &lookUp);
    switch (lookUp) {
        case kTableFound:
            break;
        case kTableLocked:
            return Refuse(source, kMbtilesTexts.locked, fault);
        case kTableDamaged:
            return Refuse(source, kMbtilesTexts.damaged, fault);
        default:
            return Refuse(source, u"not an MBTiles file: it has no table of tiles", fault);
    }
    // The levels from the tiles' index: one look-up each, whatever the file's size. SQLite
    // takes a lone MIN or MAX from an index; the two in one statement would scan it.
    sqlite3_int64 levels[2] = {0, 0};
    const char* const levelQueries[2] = {source->queries->coarsest, source->queries->finest};
    for (int i = 0; i < 2; ++i) {
        Statement level;
        if (!Prepare(source->db, levelQueries[i], &level)) {
            return Refuse(source, u"not an MBTiles file: it has no tiles", fault);
        }
        const int levelStep = StepBounded(source, level.statement);
        if (levelStep == SQLITE_INTERRUPT) {
            return Refuse(source, u"MBTiles file without an index of its tiles", fault);
        }
        if (levelStep != SQLITE_ROW || sqlite3_column_type(level.statement, 0) != SQLITE_INTEGER) {
            return Refuse(source, u"not an MBTiles file: it has no tiles", fault);
        }
        levels[i] = sqlite3_column_int64(level.statement, 0);
    }
    const sqlite3_int64 coarsest = levels[0];
    const sqlite3_int64 finest = levels[1];
    if (coarsest < 0 || finest > kMostTileLevel) {
        return Refuse(source, u"MBTiles file with levels beyond 0 to 24", fault);
    }
    if (source->queries->indexed != nullptr) {
        Statement probe;
        if (!Prepare(source->db, source->queries->indexed, &probe)) {
            return Refuse(source, u"not an MBTiles file: its table of tiles lacks columns", fault);
        }
        const int probeStep = StepBounded(source, probe.statement);
        if (probeStep == SQLITE_INTERRUPT) {
            return Refuse(source, u"MBTiles file without an index of its tiles", fault);
        }
        if (probeStep != SQLITE_ROW) return Refuse(source, kMbtilesTexts.damaged, fault);
    }
    source->coarsest = static_cast<int32_t>(coarsest);
    source->finest = static_cast<int32_t>(finest);
    if (sqlite3_prepare_v3(source->db, source->queries->tile, -1, SQLITE_PREPARE_PERSISTENT,
                           &source->tileQuery, nullptr) != SQLITE_OK) {
        return Refuse(source, u"not an MBTiles file: its table of tiles lacks columns", fault);
    }
    // One tile of the finest level tells whether the blobs are tiles we can show.
    Statement sample;
    if (!Prepare(source->db, source->queries->sample, &sample) ||
        sqlite3_bind_int64(sample.statement, 1, finest) != SQLITE_OK) {
        return Refuse(source, kMbtilesTexts.damaged, fault);
    }
    const int step = StepBounded(source, sample.statement);
    if (step == SQLITE_CORRUPT || step == SQLITE_NOTADB || step == SQLITE_IOERR) {
        return Refuse(source, kMbtilesTexts.damaged, fault);
    }
    if (step == SQLITE_INTERRUPT) {
        return Refuse(source, u"MBTiles file without an index of its tiles", fault);
    }
    if (step != SQLITE_ROW ||
        TakeMercatorTileSide(source, sqlite3_column_blob(sample.statement, 0),
                             static_cast<size_t>(sqlite3_column_bytes(sample.statement, 0))) == 0) {
        return Refuse(source,
                      u"MBTiles tiles are not PNG, JPEG or WebP images of 256 or 512 pixels a side",
                      fault);
    }
    *out = source;
    return kTilesOpened;
}

void MbtilesCentre(TileSource* source, double* latitude, double* longitude) {
    if (MetadataCentre(source, latitude, longitude)) return;
    const int32_t z = source->coarsest;
    Statement first;
    if (Prepare(source->db, source->queries->first, &first) &&
        sqlite3_bind_int(first.statement, 1, z) == SQLITE_OK &&
        StepBounded(source, first.statement) == SQLITE_ROW) {
        const int64_t count = int64_t{1} << z;
        MercatorTileMiddle(z, sqlite3_column_int64(first.statement, 0),
                           count - 1 - sqlite3_column_int64(first.statement, 1), latitude,
                           longitude);
    }
}

HBITMAP ReadMbtilesTile(TileSource* source, int32_t z, int32_t x, int32_t y) {
    const int64_t count = int64_t{1} << z;
    sqlite3_stmt* query = source->tileQuery;
    sqlite3_reset(query);
    sqlite3_bind_int(query, 1, z);
    sqlite3_bind_int(query, 2, x);
    sqlite3_bind_int64(query, 3, count - 1 - y);  // rows from the bottom
    return ReadTileRow(source, source->tileSide, source->tileSide);
}

}  // namespace platform
