// Tile pyramids read by SQLite (MBTiles) or from a folder, tiles decoded by Qt's image readers.
#include "platform/tiles/tile_sources.h"

#include <dirent.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/drawing/drawing_objects.h"
#include "platform/text/text_encoding.h"
#include "platform/tiles/tiff_tiles.h"

struct TileSource {
    sqlite3* db = nullptr;
    int64_t stepsLeft = 0;  // of the statement running, counted by the progress handler
    sqlite3_stmt* tileQuery = nullptr;
    std::string folder;         // a folder of z/x/y tiles when there is no database
    TiffTiles* tiff = nullptr;  // a GeoTIFF's levels, when it is one
    int32_t coarsest = 0;
    int32_t finest = 0;
};

namespace {

// Virtual machine steps one statement may take, counted in thousands: a look-up through the
// tiles' index takes a few dozen; a statement that would scan the table is stopped.
constexpr int64_t kMostStatementSteps = 200;
constexpr int kStepsPerCall = 1000;

// A tile blob larger than this is no 256-pixel tile of any format we read.
constexpr int64_t kMostTileBytes = int64_t{1} << 20;

const char* TileFormat(const uint8_t* bytes, size_t size) {
    if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) return "png";
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return "jpeg";
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WEBP", 4) == 0)
        return "webp";
    return nullptr;
}

// The tile's pixels as a new bitmap; the header's size is checked before anything is decoded,
// so a small file claiming a huge image costs nothing.
HBITMAP DecodeTile(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (bytes == nullptr || size == 0 || static_cast<int64_t>(size) > kMostTileBytes)
        return nullptr;
    const char* format = TileFormat(bytes, size);
    if (format == nullptr) return nullptr;
    QByteArray array =
        QByteArray::fromRawData(static_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&array);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    if (reader.size() != QSize(kTileSide, kTileSide)) return nullptr;
    if (!platform::BitmapMemoryHolds(int64_t{kTileSide} * kTileSide * 8)) return nullptr;
    QImage image;
    if (!reader.read(&image) || image.size() != QSize(kTileSide, kTileSide)) return nullptr;
    const bool alpha = image.hasAlphaChannel();
    image =
        image.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) return nullptr;
    try {
        std::vector<uint32_t> pixels(static_cast<size_t>(kTileSide) * kTileSide);
        for (int y = 0; y < kTileSide; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            uint32_t* out = pixels.data() + static_cast<size_t>(y) * kTileSide;
            for (int x = 0; x < kTileSide; ++x) {
                uint32_t p = row[x];
                // Transparent parts laid on white, as the map images' are.
                if (alpha) p = 0xFF000000u | ((p & 0x00FFFFFFu) + (255u - (p >> 24)) * 0x00010101u);
                out[x] = p | 0xFF000000u;
            }
        }
        auto bitmap = std::make_unique<BitmapObject>(kTileSide, kTileSide, std::move(pixels));
        HBITMAP handle = bitmap.get();
        platform::Drawing().bitmaps.emplace(handle, std::move(bitmap));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool EndsWith(const std::string& text, const char* ending) {
    const size_t n = std::strlen(ending);
    if (text.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = text[text.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ending[i]) return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    uint8_t block[16384];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) {
        if (static_cast<int64_t>(bytes->size() + n) > kMostTileBytes) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), block, block + n);
    }
    std::fclose(file);
    return ok;
}

HBITMAP ReadFolderTile(const TileSource& source, int32_t z, int32_t x, int32_t y) {
    for (const char* extension : {"png", "jpg", "jpeg", "webp"}) {
        char name[96];
        std::snprintf(name, sizeof name, "/%d/%d/%d.%s", z, x, y, extension);
        std::vector<uint8_t> bytes;
        if (ReadWholeFile(source.folder + name, &bytes)) {
            return DecodeTile(bytes.data(), bytes.size());
        }
    }
    return nullptr;
}

// A level folder's name: digits only, within the levels we take.
int32_t LevelOfName(const char* name) {
    if (name[0] == 0 || std::strlen(name) > 2) return -1;
    int32_t level = 0;
    for (const char* c = name; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return -1;
        level = level * 10 + (*c - '0');
    }
    return level <= kMostTileLevel ? level : -1;
}

int32_t OpenFolder(const std::string& path, HTILES* out) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return kNotTiles;
    int32_t coarsest = kMostTileLevel + 1, finest = -1;
    while (dirent* entry = readdir(dir)) {
        const int32_t level = LevelOfName(entry->d_name);
        if (level < 0) continue;
        if (level < coarsest) coarsest = level;
        if (level > finest) finest = level;
    }
    closedir(dir);
    if (finest < 0) return kNotTiles;  // a folder of no tiles is refused as any other non-map
    auto source = std::make_unique<TileSource>();
    source->folder = path;
    source->coarsest = coarsest;
    source->finest = finest;
    *out = source.release();
    return kTilesOpened;
}

// Checked from the header before SQLite sees the file: the magic, and a size that holds the
// pages the header counts, so a file cut mid-page is refused at once.
const char16_t* CheckDatabaseHeader(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return u"can't read file";
    uint8_t header[100];
    const size_t n = std::fread(header, 1, sizeof header, file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (n < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return u"not an MBTiles file: the file is no SQLite database";
    }
    uint32_t pageSize = (uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return u"damaged MBTiles file: bad page size";
    }
    auto word = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | header[at + 3];
    };
    const uint32_t pages = word(28);
    if (size < 0 || size % pageSize != 0 ||
        (pages != 0 && word(92) == word(24) && uint64_t{pages} * pageSize != uint64_t(size))) {
        return u"damaged MBTiles file: the file is cut short";
    }
    // WAL mode on disk: another program may be writing it.
    if (header[18] == 2 || header[19] == 2) {
        struct stat wal;
        if (stat((path + "-wal").c_str(), &wal) == 0) {
            return u"the MBTiles file is being written (a -wal file lies beside it)";
        }
    }
    return nullptr;
}

// immutable=1 only where nothing can write the file: no write permission for anyone, or a
// file system mounted read-only. Elsewhere another program may change it under us.
bool FileCannotChange(const std::string& path) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) return false;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    struct statvfs volume;
    return statvfs(path.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

std::string UriOf(const std::string& path, bool immutable) {
    std::string uri = "file:";
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        } else {
            uri += static_cast<char>(c);
        }
    }
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

bool Prepare(sqlite3* db, const char* sql, Statement* out) {
    return sqlite3_prepare_v3(db, sql, -1, 0, &out->statement, nullptr) == SQLITE_OK;
}

int32_t Refuse(TileSource* source, LPCWSTR text, LPCWSTR* fault) {
    CloseTileSource(source);
    *fault = text;
    return kTilesRefused;
}

int32_t OpenDatabase(const std::string& path, HTILES* out, LPCWSTR* fault) {
    if (const char16_t* problem = CheckDatabaseHeader(path)) {
        *fault = problem;
        return kTilesRefused;
    }
    auto* source = new (std::nothrow) TileSource;
    if (source == nullptr) {
        *fault = u"can't read file";
        return kTilesRefused;
    }
    const std::string uri = UriOf(path, FileCannotChange(path));
    if (sqlite3_open_v2(uri.c_str(), &source->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        return Refuse(source, u"can't read MBTiles file", fault);
    }
    sqlite3_db_config(source->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(source->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(source->db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(source->db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_limit(source->db, SQLITE_LIMIT_LENGTH, static_cast<int>(kMostTileBytes));
    sqlite3_busy_timeout(source->db, 0);
    // No statement may scan a file of any size: one that runs long is interrupted.
    sqlite3_progress_handler(
        source->db, kStepsPerCall,
        [](void* context) { return --static_cast<TileSource*>(context)->stepsLeft < 0 ? 1 : 0; },
        source);

    {
        // The tiles must be a table of the file, never a view whose SQL would run.
        Statement schema;
        if (!Prepare(source->db,
                     "SELECT type FROM sqlite_schema WHERE name = 'tiles' AND type = 'table'",
                     &schema)) {
            const int code = sqlite3_errcode(source->db);
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
                return Refuse(source, u"the MBTiles file is locked by another program", fault);
            }
            return Refuse(source, u"damaged MBTiles file", fault);
        }
        source->stepsLeft = kMostStatementSteps;
        const int step = sqlite3_step(schema.statement);
        if (step == SQLITE_BUSY || step == SQLITE_LOCKED) {
            return Refuse(source, u"the MBTiles file is locked by another program", fault);
        }
        if (step != SQLITE_ROW) {
            return Refuse(source, u"not an MBTiles file: it has no table of tiles", fault);
        }
    }
    // The levels from the tiles' index: one look-up each, whatever the file's size. SQLite
    // takes a lone MIN or MAX from an index; the two in one statement would scan it.
    sqlite3_int64 levels[2] = {0, 0};
    const char* const levelQueries[2] = {"SELECT MIN(zoom_level) FROM tiles",
                                         "SELECT MAX(zoom_level) FROM tiles"};
    for (int i = 0; i < 2; ++i) {
        Statement level;
        if (!Prepare(source->db, levelQueries[i], &level)) {
            return Refuse(source, u"not an MBTiles file: it has no tiles", fault);
        }
        source->stepsLeft = kMostStatementSteps;
        const int levelStep = sqlite3_step(level.statement);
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
    source->coarsest = static_cast<int32_t>(coarsest);
    source->finest = static_cast<int32_t>(finest);
    if (sqlite3_prepare_v3(source->db,
                           "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND "
                           "tile_column = ?2 AND tile_row = ?3",
                           -1, SQLITE_PREPARE_PERSISTENT, &source->tileQuery,
                           nullptr) != SQLITE_OK) {
        return Refuse(source, u"not an MBTiles file: its table of tiles lacks columns", fault);
    }
    // One tile of the finest level tells whether the blobs are tiles we can show.
    Statement sample;
    if (!Prepare(source->db, "SELECT tile_data FROM tiles WHERE zoom_level = ?1 LIMIT 1",
                 &sample) ||
        sqlite3_bind_int64(sample.statement, 1, finest) != SQLITE_OK) {
        return Refuse(source, u"damaged MBTiles file", fault);
    }
    source->stepsLeft = kMostStatementSteps;
    const int step = sqlite3_step(sample.statement);
    if (step == SQLITE_CORRUPT || step == SQLITE_NOTADB || step == SQLITE_IOERR) {
        return Refuse(source, u"damaged MBTiles file", fault);
    }
    HBITMAP tile = step == SQLITE_ROW
                       ? DecodeTile(sqlite3_column_blob(sample.statement, 0),
                                    static_cast<size_t>(sqlite3_column_bytes(sample.statement, 0)))
                       : nullptr;
    if (tile == nullptr) {
        return Refuse(source, u"MBTiles tiles are not 256 x 256 PNG, JPEG or WebP images", fault);
    }
    DeleteObject(tile);
    *out = source;
    return kTilesOpened;
}

int32_t OpenGeoTiff(LPCWSTR path, HTILES* out, LPCWSTR* fault) {
    TiffTiles* tiff = nullptr;
    const int32_t opened = OpenTiffTiles(path, &tiff, fault);
    if (opened != kTilesOpened) return opened;
    auto source = std::make_unique<TileSource>();
    source->tiff = tiff;
    source->finest = TiffTilesLevelCount(tiff) - 1;
    *out = source.release();
    return kTilesOpened;
}

}  // namespace

int32_t OpenTileSource(LPCWSTR path, HTILES* source, LPCWSTR* fault) {
    *source = nullptr;
    *fault = nullptr;
    if (path == nullptr || path[0] == 0) return kNotTiles;
    const std::string native = platform::ToUtf8(path);
    struct stat status;
    if (stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return OpenFolder(native, source);
    }
    for (const char* descriptor : {"/tilemapresource.xml", "/metadata.json"}) {
        if (native.size() > std::strlen(descriptor) && EndsWith(native, descriptor)) {
            return OpenFolder(native.substr(0, native.size() - std::strlen(descriptor)), source);
        }
    }
    try {
        if (!EndsWith(native, ".mbtiles")) return OpenGeoTiff(path, source, fault);
        return OpenDatabase(native, source, fault);
    } catch (const std::bad_alloc&) {
        *fault = u"can't read file";
        return kTilesRefused;
    }
}

namespace {

constexpr double kPi = 3.14159265358979323846;

void TileMiddle(int32_t z, int64_t x, int64_t y, double* latitude, double* longitude) {
    const double count = std::ldexp(1.0, z);
    *longitude = (static_cast<double>(x) + 0.5) / count * 360.0 - 180.0;
    const double n = kPi * (1.0 - 2.0 * (static_cast<double>(y) + 0.5) / count);
    *latitude = std::atan(std::sinh(n)) * 180.0 / kPi;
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

bool MetadataCentre(sqlite3* db, double* latitude, double* longitude) {
    Statement query;
    if (!Prepare(db, "SELECT value FROM metadata WHERE name = ?1", &query)) return false;
    for (const char* name : {"center", "bounds"}) {
        sqlite3_reset(query.statement);
        sqlite3_bind_text(query.statement, 1, name, -1, SQLITE_STATIC);
        if (sqlite3_step(query.statement) != SQLITE_ROW) continue;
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

// The first numeric entry of a folder, or -1.
int64_t FirstNumberedEntry(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) return -1;
    int64_t found = -1;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long long value = std::strtoll(entry->d_name, &end, 10);
        if (end != entry->d_name && value >= 0 && (*end == 0 || *end == '.')) {
            found = value;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

void TileSourceCentre(HTILES source, double* latitude, double* longitude) {
    *latitude = 0;
    *longitude = 0;
    const int32_t z = source->coarsest;
    if (source->tiff != nullptr) {
        TiffTilesCentre(source->tiff, latitude, longitude);
        return;
    }
    if (source->db != nullptr) {
        source->stepsLeft = kMostStatementSteps;
        if (MetadataCentre(source->db, latitude, longitude)) return;
        source->stepsLeft = kMostStatementSteps;
        Statement first;
        if (Prepare(source->db,
                    "SELECT tile_column, tile_row FROM tiles WHERE zoom_level = ?1 LIMIT 1",
                    &first) &&
            sqlite3_bind_int(first.statement, 1, z) == SQLITE_OK &&
            sqlite3_step(first.statement) == SQLITE_ROW) {
            const int64_t count = int64_t{1} << z;
            TileMiddle(z, sqlite3_column_int64(first.statement, 0),
                       count - 1 - sqlite3_column_int64(first.statement, 1), latitude, longitude);
        }
        return;
    }
    const std::string level = source->folder + "/" + std::to_string(z);
    const int64_t x = FirstNumberedEntry(level);
    if (x < 0) return;
    const int64_t y = FirstNumberedEntry(level + "/" + std::to_string(x));
    if (y >= 0) TileMiddle(z, x, y, latitude, longitude);
}

void CloseTileSource(HTILES source) {
    if (source == nullptr) return;
    sqlite3_finalize(source->tileQuery);
    sqlite3_close_v2(source->db);
    CloseTiffTiles(source->tiff);
    delete source;
}

void TileSourceLevels(HTILES source, int32_t* coarsest, int32_t* finest) {
    *coarsest = source->coarsest;
    *finest = source->finest;
}

HBITMAP ReadTile(HTILES source, int32_t z, int32_t x, int32_t y) {
    if (source == nullptr || z < source->coarsest || z > source->finest) return nullptr;
    if (source->tiff != nullptr) return ReadTiffTilesTile(source->tiff, z, x, y);
    const int64_t count = int64_t{1} << z;
    if (x < 0 || y < 0 || x >= count || y >= count) return nullptr;
    try {
        if (source->db == nullptr) return ReadFolderTile(*source, z, x, y);
        sqlite3_stmt* query = source->tileQuery;
        sqlite3_reset(query);
        sqlite3_bind_int(query, 1, z);
        sqlite3_bind_int(query, 2, x);
        sqlite3_bind_int64(query, 3, count - 1 - y);  // rows from the bottom
        HBITMAP tile = nullptr;
        source->stepsLeft = kMostStatementSteps;
        if (sqlite3_step(query) == SQLITE_ROW) {
            tile = DecodeTile(sqlite3_column_blob(query, 0),
                              static_cast<size_t>(sqlite3_column_bytes(query, 0)));
        }
        sqlite3_reset(query);
        return tile;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BOOL TileSourceGrid(HTILES source, int32_t level, TileLevelGrid* grid) {
    if (source->tiff != nullptr) return TiffTilesGrid(source->tiff, level, grid);
    if (level < source->coarsest || level > source->finest) return FALSE;
    // The usual scheme: the square of Web Mercator metres from -180 to 180 degrees.
    constexpr double kHalfWorld = 20037508.342789244;
    const auto count = int64_t{1} << level;
    *grid = TileLevelGrid{kTileSide,
                          kTileSide,
                          count,
                          count,
                          -kHalfWorld,
                          kHalfWorld,
                          2 * kHalfWorld / static_cast<double>(count * kTileSide),
                          2 * kHalfWorld / static_cast<double>(count * kTileSide)};
    return TRUE;
}

HGEOSYSTEM TileSourceSystem(HTILES source) {
    return source->tiff != nullptr ? TiffTilesSystem(source->tiff) : nullptr;
}
