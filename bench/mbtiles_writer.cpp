/*
 * Builds an MBTiles database of synthetic map tiles without drawing each tile separately. A fixed
 * pool of images is painted and encoded on several threads, and their average size decides how
 * many rows of tiles the requested file size needs. The main thread then walks the zoom levels and
 * stores, for each position, a pool image picked by a hash of that position. The metadata row
 * values follow from the same tile rectangle, and the file is measured once the database is
 * closed.
 */
#include "bench/mbtiles_writer.h"

#include <sqlite3.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kFinest = kBenchTileLevel;
constexpr int kCoarsest = 10;
// Distinct images drawn per run; positions beyond this number share them, so drawing time does not
// grow with the file's size.
constexpr int kPool = 1024;
constexpr double kPi = 3.14159265358979323846;

// Mixes the bits by shifts and odd multiplications, so neighbouring inputs give unrelated values
// and no two inputs collide. Zero maps to zero.
uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Smooth noise: bilinear between random values on a lattice `cell` pixels apart.
double Smooth(uint32_t seed, int x, int y, int cell) {
    // Coordinates must not be negative, as the division has to round down. With cell 64, x = 100
    // lies in lattice column 1 at fx = 36/64 = 0.5625. The result stays within 0 to 1.
    const int cx = x / cell, cy = y / cell;
    const double fx = (x % cell) / static_cast<double>(cell);
    const double fy = (y % cell) / static_cast<double>(cell);
    auto at = [&](int i, int j) {
        return (Hash(seed ^ Hash(static_cast<uint32_t>(i * 7919 + j * 104729))) & 0xFFFF) / 65535.0;
    };
    const double top = at(cx, cy) * (1 - fx) + at(cx + 1, cy) * fx;
    const double bottom = at(cx, cy + 1) * (1 - fx) + at(cx + 1, cy + 1) * fx;
    return top * (1 - fy) + bottom * fy;
}

QByteArray Encode(const QImage& image, const char* format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Colours each pixel from coarse noise, then shifts its brightness by finer noise and grain, which
// keeps the JPEG from compressing to almost nothing.
QByteArray AerialTile(uint32_t seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    static const QColor kFields[] = {{96, 118, 62}, {120, 132, 70},  {146, 136, 96},
                                     {78, 96, 58},  {168, 158, 120}, {110, 104, 80}};
    uint32_t grain = Hash(seed);
    for (int y = 0; y < 256; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 256; ++x) {
            const double field = Smooth(seed, x, y, 64);
            const double texture = Smooth(seed * 3 + 1, x, y, 9);
            // The factor stays just under 6 so that a field of exactly 1.0 gives index 5, the last
            // colour.
            const QColor& base = kFields[static_cast<int>(field * 5.99)];
            grain = grain * 1664525u + 1013904223u;
            // The top six bits give a grain of -32 to 31 and the texture adds -24 to 24. All three
            // channels get the same n, so the shade changes more than the hue.
            const int n = static_cast<int>(grain >> 26) - 32 + static_cast<int>(texture * 48) - 24;
            auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
            row[x] = qRgb(clamp(base.red() + n), clamp(base.green() + n), clamp(base.blue() + n));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(190, 180, 160), 3));
    QPainterPath track;
    track.moveTo(0, Hash(seed + 5) % 256);
    track.cubicTo(90, Hash(seed + 6) % 256, 170, Hash(seed + 7) % 256, 256, Hash(seed + 8) % 256);
    painter.drawPath(track);
    painter.end();
    return Encode(image, "JPEG", 85);
}

// Draws from the ground up: later shapes cover earlier ones, so the order of the blocks decides
// what stays visible.
QByteArray StreetTile(uint32_t seed) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill(QColor(242, 239, 233));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    uint32_t r = Hash(seed);
    auto next = [&r](int range) {
        // The added constant keeps the sequence moving: pool entry 0 has seed 0, which Hash alone
        // would return forever.
        r = Hash(r + 0x9e3779b9u);
        return static_cast<int>(r % static_cast<uint32_t>(range));
    };
    if (next(3) == 0) {
        painter.fillRect(next(200), next(200), 40 + next(120), 40 + next(120),
                         QColor(205, 235, 176));  // a park
    }
    if (next(4) == 0) {
        QPainterPath water;
        water.moveTo(0, next(256));
        water.cubicTo(80, next(256), 160, next(256), 256, next(256));
        painter.setPen(QPen(QColor(170, 211, 223), 10 + next(20)));
        painter.drawPath(water);
    }
    painter.setPen(QPen(QColor(196, 182, 171), 1));
    // The bound is drawn again on each pass, so there are at least 150 buildings and at most 299.
    for (int b = 0; b < 150 + next(150); ++b) {  // buildings
        painter.setBrush(QColor(217, 208, 201));
        painter.drawRect(next(250), next(250), 4 + next(18), 4 + next(18));
    }
    for (int k = 0; k < 8 + next(8); ++k) {  // roads, cased, some wider and coloured
        const bool major = next(5) == 0;
        const int width = major ? 9 : 5 + next(3);
        QPainterPath road;
        const bool across = next(2) == 0;
        const int a = next(256), b = next(256);
        road.moveTo(across ? 0 : a, across ? a : 0);
        // The middle point lies within 15 pixels of the straight line between the ends, giving the
        // road a slight bend.
        road.lineTo(across ? 128 : (a + b) / 2 + next(30) - 15,
                    across ? (a + b) / 2 + next(30) - 15 : 128);
        road.lineTo(across ? 256 : b, across ? b : 256);
        // The casing is 2 pixels wider than the road painted over it, leaving a 1 pixel border on
        // each side.
        painter.setPen(QPen(QColor(180, 170, 160), width + 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(road);
        painter.setPen(QPen(major ? QColor(252, 214, 164) : QColor(255, 255, 255), width,
                            Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(road);
    }
    painter.setPen(QPen(QColor(250, 128, 114), 1, Qt::DashLine));  // footpaths
    for (int k = 0; k < 12 + next(12); ++k) {
        painter.drawLine(next(256), next(256), next(256), next(256));
    }
    painter.setPen(QColor(80, 80, 80));
    QFont font;
    font.setPixelSize(11);
    painter.setFont(font);
    static const char* const kNames[] = {"Via Roma",   "Hauptstrasse", "Rue du Lac",
                                         "Bahnhofweg", "Corso Italia", "Lindenallee"};
    for (int k = 0; k < 3 + next(4); ++k)
        painter.drawText(next(150), 20 + next(220), kNames[next(6)]);
    painter.end();
    // A palette image stores one byte per pixel before compression; quality -1 selects the PNG
    // writer's default.
    return Encode(image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither), "PNG", -1);
}

double Longitude(double column, int level) {
    return column / std::ldexp(1.0, level) * 360.0 - 180.0;
}

// Inverse Web Mercator, with rows counted from the north: half of the level's rows gives latitude
// 0.
double Latitude(double row, int level) {
    return std::atan(std::sinh(kPi * (1 - 2 * row / std::ldexp(1.0, level)))) * 180.0 / kPi;
}

}  // namespace

// Returns false if the database cannot be opened or the finished file cannot be read back; written
// is filled only on success. plan.width must not be zero even for a cropped plan, since the row
// count is computed first.
bool WriteBenchMbtiles(const MbtilesPlan& plan, MbtilesWritten* written) {
    // The pool, encoded on every core.
    std::vector<QByteArray> pool(kPool);
    {
        std::vector<std::thread> workers;
        const unsigned threads = std::thread::hardware_concurrency();
        for (unsigned t = 0; t < threads; ++t) {
            workers.emplace_back([&, t] {
                // Each worker strides through its own entries: of 8 threads, number 3 takes 3, 11,
                // 19 and so on. No entry is shared and the pool is never resized, so no lock is
                // needed.
                for (size_t k = t; k < pool.size(); k += threads) {
                    pool[k] = plan.aerial ? AerialTile(static_cast<uint32_t>(k) * 2654435761u)
                                          : StreetTile(static_cast<uint32_t>(k) * 2654435761u);
                }
            });
        }
        for (std::thread& w : workers) w.join();
    }
    int64_t poolBytes = 0;
    for (const QByteArray& tile : pool) poolBytes += tile.size();
    // For 100 MB, an average of 20000 bytes and a width of 64, the next step gives 78643200 /
    // 20000 = 3932 tiles, then 61 + 1 = 62 rows.
    const int64_t average = poolBytes / kPool;
    // The levels above the finest add a third to its tiles.
    const int rows = static_cast<int>(plan.bytes * 3 / 4 / average / plan.width + 1);

    const double world = std::ldexp(1.0, kFinest);
    // At level 17, longitude 10.07 gives 190.07 / 360 * 131072 = 69202.4, so column 69202.
    const int firstColumn = static_cast<int>(std::floor((plan.west + 180.0) / 360.0 * world));
    const double phi = plan.north * kPi / 180.0;
    const int firstRow = static_cast<int>(
        std::floor((1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi) / 2.0 * world));

    // An existing database would be opened with its old tables and tiles still in it.
    std::remove(plan.path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(plan.path.c_str(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    sqlite3_exec(db,
                 "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;"
                 "CREATE TABLE metadata (name text, value text);"
                 "CREATE UNIQUE INDEX name ON metadata (name);"
                 "CREATE TABLE tiles (zoom_level integer, tile_column integer, tile_row integer, "
                 "tile_data blob);"
                 "CREATE UNIQUE INDEX tile_index ON tiles (zoom_level, tile_column, tile_row);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO tiles VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    // One transaction around all the inserts; otherwise each would be committed by itself.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int c0 = firstColumn, r0 = firstRow, columns = plan.width, rowCount = rows;
    if (plan.cropped) {
        c0 += plan.only[0];
        r0 += plan.only[1];
        columns = plan.only[2];
        rowCount = plan.only[3];
    }
    const int coarsest = plan.cropped ? kFinest : kCoarsest;
    for (int level = coarsest; level <= kFinest; ++level) {
        const int shift = kFinest - level;
        const int lc0 = c0 >> shift, lr0 = r0 >> shift;
        // Each coarser level halves the coordinates. Columns 69202 to 69265 at shift 2 become
        // 17300 to 17316; shifting the last column, not the one after it, avoids an extra tile at
        // exact boundaries.
        const int lc1 = (c0 + columns - 1) >> shift, lr1 = (r0 + rowCount - 1) >> shift;
        for (int c = lc0; c <= lc1; ++c) {
            for (int r = lr0; r <= lr1; ++r) {
                // Depends only on level and absolute position, so a cropped file holds the same
                // pool entry at a position as the whole band does.
                const uint32_t place =
                    Hash(static_cast<uint32_t>(level) * 0x01000193u ^ Hash(c) ^ Hash(r * 31 + 7));
                const QByteArray& tile = pool[place % kPool];
                sqlite3_bind_int(insert, 1, level);
                sqlite3_bind_int(insert, 2, c);
                // MBTiles counts rows from the south, while r counts from the north: at level 10,
                // row 0 is stored as 1023.
                sqlite3_bind_int(insert, 3, (1 << level) - 1 - r);
                // SQLite keeps the pointer without copying, which works because the pool stays
                // unchanged until after the statement is finalized.
                sqlite3_bind_blob(insert, 4, tile.data(), static_cast<int>(tile.size()),
                                  SQLITE_STATIC);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_finalize(insert);
    // The column after the last one has its west edge where the rectangle ends, hence no -1 here.
    const double w = Longitude(c0, kFinest), e = Longitude(c0 + columns, kFinest);
    const double n = Latitude(r0, kFinest), s = Latitude(r0 + rowCount, kFinest);
    char metadata[1024];
    std::snprintf(metadata, sizeof metadata,
                  "INSERT INTO metadata VALUES ('name', 'bench'), ('type', 'baselayer'), "
                  "('version', '1.1'), ('format', '%s'), ('bounds', '%.9f,%.9f,%.9f,%.9f'), "
                  "('center', '%.9f,%.9f,%d'), ('minzoom', '%d'), ('maxzoom', '%d');",
                  plan.aerial ? "jpg" : "png", w, s, e, n, (w + e) / 2, (n + s) / 2, kFinest,
                  coarsest, kFinest);
    sqlite3_exec(db, metadata, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Measured after closing, when the metadata has been written too.
    FILE* file = std::fopen(plan.path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fseek(file, 0, SEEK_END);
    written->size = std::ftell(file);
    std::fclose(file);
    // The mean over the pool, not over the tiles actually stored.
    written->averageTile = average;
    written->firstColumn = c0;
    written->firstRow = r0;
    written->columns = columns;
    written->rows = rowCount;
    return true;
}
