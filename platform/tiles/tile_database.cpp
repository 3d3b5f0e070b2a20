// The SQLite side of the tile pyramids kept in a database (MBTiles, GeoPackage): the file's
// header checked before SQLite reads it, a read-only and untrusting connection, and statements
// that can never scan a file of any size.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/tiles/tile_source.h"

namespace platform {

namespace {

constexpr int kStepsPerCall = 1000;

// Checked from the header before SQLite sees the file: the magic, and a size that holds the
// pages the header counts, so a file cut mid-page is refused at once.
LPCWSTR CheckDatabaseHeader(const std::string& path, const DatabaseTexts& texts) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return u"can't read file";
    uint8_t header[100];
    const size_t n = std::fread(header, 1, sizeof header, file);
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    if (n < sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0) {
        return texts.notDatabase;
    }
    uint32_t pageSize = (uint32_t{header[16]} << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return texts.badPageSize;
    auto word = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | header[at + 3];
    };
    const uint32_t pages = word(28);
    if (size < 0 || size % pageSize != 0 ||
        (pages != 0 && word(92) == word(24) && uint64_t{pages} * pageSize != uint64_t(size))) {
        return texts.cutShort;
    }
    // WAL mode on disk: another program may be writing it.
    if (header[18] == 2 || header[19] == 2) {
        struct stat wal;
        if (stat((path + "-wal").c_str(), &wal) == 0) return texts.beingWritten;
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

}  // namespace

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

LPCWSTR OpenTileDatabase(const std::string& path, TileSource* source, const DatabaseTexts& texts) {
    if (LPCWSTR problem = CheckDatabaseHeader(path, texts)) return problem;
    const std::string uri = UriOf(path, FileCannotChange(path));
    if (sqlite3_open_v2(uri.c_str(), &source->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        return texts.cantOpen;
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
    return nullptr;
}

bool Prepare(sqlite3* db, const char* sql, Statement* out) {
    return sqlite3_prepare_v3(db, sql, -1, 0, &out->statement, nullptr) == SQLITE_OK;
}

int StepBounded(TileSource* source, sqlite3_stmt* statement) {
    source->stepsLeft = kMostStatementSteps;
    return sqlite3_step(statement);
}

int32_t HasTable(TileSource* source, const char* name) {
    Statement schema;
    if (!Prepare(source->db, "SELECT type FROM sqlite_schema WHERE name = ?1 AND type = 'table'",
                 &schema) ||
        sqlite3_bind_text(schema.statement, 1, name, -1, SQLITE_TRANSIENT) != SQLITE_OK) {
        const int code = sqlite3_errcode(source->db);
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? kTableLocked : kTableDamaged;
    }
    const int step = StepBounded(source, schema.statement);
    if (step == SQLITE_BUSY || step == SQLITE_LOCKED) return kTableLocked;
    return step == SQLITE_ROW ? kTableFound : kNoTable;
}

HBITMAP ReadTileRow(TileSource* source, int32_t width, int32_t height) {
    sqlite3_stmt* query = source->tileQuery;
    HBITMAP tile = nullptr;
    if (StepBounded(source, query) == SQLITE_ROW) {
        tile = DecodeTile(sqlite3_column_blob(query, 0),
                          static_cast<size_t>(sqlite3_column_bytes(query, 0)), width, height);
    }
    sqlite3_reset(query);
    return tile;
}

}  // namespace platform
