// GeoPackage tile pyramids: the first tile table of gpkg_contents, its tile matrix set (the
// grid's corner and system) and tile matrices (one per zoom level, which the file may skip),
// tiles rows from the top. A GeoPackage on the usual Web Mercator grid is read as such.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "platform/tiles/tile_source.h"

namespace platform {

namespace {

// Opens a GeoPackage as a tile source and reads its tiles one by one. OpenGeoPackage checks the
// file step by step: its tables, the first tile table, the grid's box, the matrices, the
// coordinate system, and last the tiles themselves. What it learns goes into one TileSource: a
// grid for each zoom level, the middle of the map and a prepared tile query, which
// ReadGeoPackageTile then uses, so a source must have been opened before it is read. A grid whose
// tileWidth is 0 marks a level the file lacks. A refusal goes through Refuse, which closes the
// half-built source and hands back a message.
constexpr DatabaseTexts kGeoPackageTexts = {
    u"not a GeoPackage file: the file is no SQLite database",
    u"damaged GeoPackage file: bad page size",
    u"damaged GeoPackage file: the file is cut short",
    u"the GeoPackage file is being written (a -wal file lies beside it)",
    u"can't read GeoPackage file",
    u"the GeoPackage file is locked by another program",
    u"damaged GeoPackage file",
};

// Tiles across or down one matrix: a matrix of 2^28 tiles of 1024 pixels is still far from
// what a window column can count.
constexpr int64_t kMostMatrixSide = int64_t{1} << 28;
// Rows gpkg_tile_matrix may give for one table.
constexpr int32_t kMostMatrices = 64;
// Half the side of the Web Mercator world in metres, pi times the radius 6378137: the usual grid
// runs from minus this to plus this on both axes.
constexpr double kHalfWorld = 20037508.342789244;

// The message of the last refusal that names something of the file.
std::u16string& FaultText() {
    // Static because callers receive a bare pointer into it: the text has to outlive the call that
    // refused the file. The next naming refusal overwrites it.
    static std::u16string text;
    return text;
}

// Ends an opening that failed. It closes the source, so the caller must return at once and not
// touch it again. The message is passed on as a pointer, not copied, so it must be a literal or
// the text in FaultText.
int32_t Refuse(TileSource* source, LPCWSTR text, LPCWSTR* fault) {
    CloseTileSource(source);
    *fault = text;
    return kTilesRefused;
}

int32_t RefuseNaming(TileSource* source, const std::string& text, LPCWSTR* fault) {
    FaultText().assign(text.begin(), text.end());
    for (char16_t& c : FaultText()) {
        if (c > 0x7E || c < 0x20) c = u'?';
    }
    return Refuse(source, FaultText().c_str(), fault);
}

// Copies the column's text, since SQLite's pointer is good only until the statement is stepped,
// reset or finalized. NULL comes back as an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Reads a number and refuses everything else. The type is checked first because SQLite would turn
// NULL or a text such as "abc" into 0 without an error. On a wrong type the value stays as it was.
bool FiniteColumn(sqlite3_stmt* statement, int column, double* value) {
    const int type = sqlite3_column_type(statement, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return false;
    *value = sqlite3_column_double(statement, column);
    return std::isfinite(*value);
}

// A name quoted as an SQL identifier.
std::string Quoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        // A quote inside the name is doubled, as SQL asks: a"b becomes "a""b". Without this the
        // name would end early and its rest would be read as SQL.
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// The system a srs_id names: "EPSG:n" when EPSG's, else its WKT; the name says it in a
// message.
bool SystemOf(TileSource* source, int64_t srsId, std::string* text, std::string* name) {
    Statement query;
    if (!Prepare(source->db,
                 "SELECT organization, organization_coordsys_id, definition, srs_name FROM "
                 "gpkg_spatial_ref_sys WHERE srs_id = ?1",
                 &query) ||
        sqlite3_bind_int64(query.statement, 1, srsId) != SQLITE_OK ||
        StepBounded(source, query.statement) != SQLITE_ROW) {
        // An id that is not in the table, a table without these columns and a step that fails all
        // end here alike.
        return false;
    }
    std::string organization = ColumnText(query.statement, 0);
    // Put in upper case so that "epsg" counts as EPSG too. An EPSG row whose number is not an
    // integer falls back to its WKT.
    for (char& c : organization) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (organization == "EPSG" && sqlite3_column_type(query.statement, 1) == SQLITE_INTEGER) {
        *text = "EPSG:" + std::to_string(sqlite3_column_int64(query.statement, 1));
        *name = *text;
    } else {
        *text = ColumnText(query.statement, 2);
        *name = ColumnText(query.statement, 3);
        // The name only serves a message, so a missing or very long one gives way to the id, as in
        // "srs_id 100".
        if (name->empty() || name->size() > 80) name->assign("srs_id " + std::to_string(srsId));
    }
    return true;
}

// The usual Web Mercator pyramid: EPSG:3857, 256-pixel tiles, level z a 2^z x 2^z world.
bool UsualMercator(const TileSource& source, const std::string& system) {
    if (system != "EPSG:3857") return false;
    for (int32_t z = source.coarsest; z <= source.finest; ++z) {
        const TileLevelGrid& g = source.grids[static_cast<size_t>(z)];
        // Zoom levels may have gaps; a level without a matrix says nothing against the usual grid.
        if (g.tileWidth == 0) continue;
        const int64_t count = int64_t{1} << z;
        // Metres a pixel covers at this level: about 156543.034 at level 0, where one tile spans
        // the world, and half of that at each further level, so 78271.517 at level 1.
        const double pixel = 2.0 * kHalfWorld / (static_cast<double>(count) * 256.0);
        // Corners and sizes may be off by a thousandth of a pixel, to allow for rounding in the
        // file. The tolerance shrinks with the level: about 157 metres at level 0.
        const auto near = [pixel](double a, double b) { return std::fabs(a - b) < pixel * 1e-3; };
        if (g.tileWidth != 256 || g.tileHeight != 256 || g.columns != count || g.rows != count ||
            !near(g.left, -kHalfWorld) || !near(g.top, kHalfWorld) || !near(g.pixelWidth, pixel) ||
            !near(g.pixelHeight, pixel)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int32_t OpenGeoPackage(const std::string& path, HTILES* out, LPCWSTR* fault) {
    auto* source = new (std::nothrow) TileSource;
    if (source == nullptr) {
        *fault = u"can't read file";
        return kTilesRefused;
    }
    source->kind = kGeoPackageSource;
    // A null result means the database is open; otherwise it is the message to refuse with.
    if (LPCWSTR problem = OpenTileDatabase(path, source, kGeoPackageTexts)) {
        return Refuse(source, problem, fault);
    }
    for (const char* table :
         {"gpkg_contents", "gpkg_tile_matrix_set", "gpkg_tile_matrix", "gpkg_spatial_ref_sys"}) {
        // A locked or damaged file is told apart from one that lacks the table, so that a busy
        // GeoPackage is not reported as some other kind of file.
        switch (HasTable(source, table)) {
            case kTableFound:
                break;
            case kTableLocked:
                return Refuse(source, kGeoPackageTexts.locked, fault);
            case kTableDamaged:
                return Refuse(source, kGeoPackageTexts.damaged, fault);
            default:
                return Refuse(source, u"not a GeoPackage of tiles: it has no tile matrix tables",
                              fault);
        }
    }
    // The first tile table, in the order of gpkg_contents.
    std::string table;
    double contents[4] = {};
    bool contentsBox = false;
    int64_t contentsSrs = -1;
    {
        Statement query;
        if (!Prepare(source->db,
                     "SELECT table_name, min_x, min_y, max_x, max_y, srs_id FROM gpkg_contents "
                     "WHERE data_type = 'tiles' ORDER BY rowid LIMIT 1",
                     &query)) {
            return Refuse(source, kGeoPackageTexts.damaged, fault);
        }
        if (StepBounded(source, query.statement) != SQLITE_ROW) {
            return Refuse(source, u"the GeoPackage has no tiles (only features or other data)",
                          fault);
        }
        table = ColumnText(query.statement, 0);
        contentsBox = true;
        for (int i = 0; i < 4; ++i) {
            // The call stands before the && so that all four columns are read even after one has
            // failed. A missing box is no reason to refuse: it only helps to find the middle of
            // the map.
            contentsBox = FiniteColumn(query.statement, i + 1, &contents[i]) && contentsBox;
        }
        if (sqlite3_column_type(query.statement, 5) == SQLITE_INTEGER) {
            contentsSrs = sqlite3_column_int64(query.statement, 5);
        }
    }
    if (table.empty() || table.size() > 200 || table.find('\0') != std::string::npos) {
        return Refuse(source, kGeoPackageTexts.damaged, fault);
    }
    // The tiles must be a table of the file, never a view whose SQL would run.
    if (HasTable(source, table.c_str()) != kTableFound) {
        return RefuseNaming(source, "the GeoPackage's tiles \"" + table + "\" are no table", fault);
    }
    // The grid's corner and system.
    int64_t srsId = 0;
    double box[4] = {};
    {
        Statement query;
        if (!Prepare(source->db,
                     "SELECT srs_id, min_x, min_y, max_x, max_y FROM gpkg_tile_matrix_set WHERE "
                     "table_name = ?1",
                     &query) ||
            sqlite3_bind_text(query.statement, 1, table.c_str(), -1, SQLITE_TRANSIENT) !=
                SQLITE_OK ||
            StepBounded(source, query.statement) != SQLITE_ROW ||
            sqlite3_column_type(query.statement, 0) != SQLITE_INTEGER) {
            return Refuse(source, u"the GeoPackage's tiles have no tile matrix set", fault);
        }
        srsId = sqlite3_column_int64(query.statement, 0);
        bool finite = true;
        for (int i = 0; i < 4; ++i)
            finite = FiniteColumn(query.statement, i + 1, &box[i]) && finite;
        // The box must have a real width and height. Its left edge box[0] and top edge box[3]
        // become the corner of every level's grid.
        if (!finite || !(box[2] > box[0]) || !(box[3] > box[1])) {
            return Refuse(source, u"the GeoPackage's tile matrix set has no proper box", fault);
        }
    }
    // The tile matrices, one a zoom level.
    source->grids.assign(static_cast<size_t>(kMostTileLevel) + 1, TileLevelGrid{});
    // Both start outside the valid levels, so the first matrix sets both, and a finest still below
    // 0 after the loop means there was none.
    int32_t coarsest = kMostTileLevel + 1, finest = -1;
    {
        Statement query;
        if (!Prepare(source->db,
                     "SELECT zoom_level, matrix_width, matrix_height, tile_width, tile_height, "
                     "pixel_x_size, pixel_y_size FROM gpkg_tile_matrix WHERE table_name = ?1 "
                     "LIMIT 65",
                     &query) ||
            sqlite3_bind_text(query.statement, 1, table.c_str(), -1, SQLITE_TRANSIENT) !=
                SQLITE_OK) {
            return Refuse(source, kGeoPackageTexts.damaged, fault);
        }
        int32_t count = 0;
        int step = 0;
        while ((step = StepBounded(source, query.statement)) == SQLITE_ROW) {
            // The query's LIMIT is one more than kMostMatrices: a 65th row proves there are too
            // many without reading on. The two numbers must change together.
            if (++count > kMostMatrices) {
                return Refuse(source, u"the GeoPackage has more than 64 tile matrices", fault);
            }
            sqlite3_stmt* s = query.statement;
            for (int i = 0; i < 5; ++i) {
                // SQLite would read NULL or text as a number, often 0, so the types are checked
                // before the values are fetched.
                if (sqlite3_column_type(s, i) != SQLITE_INTEGER) {
                    return Refuse(source, u"damaged GeoPackage file: a tile matrix lacks sizes",
                                  fault);
                }
            }
            const int64_t zoom = sqlite3_column_int64(s, 0);
            const int64_t columns = sqlite3_column_int64(s, 1);
            const int64_t rows = sqlite3_column_int64(s, 2);
            const int64_t width = sqlite3_column_int64(s, 3);
            const int64_t height = sqlite3_column_int64(s, 4);
            double pixelWidth = 0, pixelHeight = 0;
            // This must come before the level is used as an index, since grids holds only levels 0
            // to kMostTileLevel.
            if (zoom < 0 || zoom > kMostTileLevel) {
                return Refuse(source, u"GeoPackage tile matrix with a zoom level beyond 0 to 24",
                              fault);
            }
            // The lower bound also keeps a present level apart from an absent one, which has width
            // 0; the upper bound makes the narrowing to int32_t below lossless.
            if (width < 1 || height < 1 || width > kMostTileSide || height > kMostTileSide) {
                return Refuse(source,
                              u"GeoPackage tiles of more than 1024 pixels a side; make it again "
                              u"with gdal_translate -of GPKG -co BLOCKSIZE=256",
                              fault);
            }
            if (columns < 1 || rows < 1 || columns > kMostMatrixSide || rows > kMostMatrixSide) {
                return Refuse(source,
                              u"GeoPackage tile matrix of more than 2^28 tiles across or down",
                              fault);
            }
            if (!FiniteColumn(s, 5, &pixelWidth) || !FiniteColumn(s, 6, &pixelHeight) ||
                !(pixelWidth > 0) || !(pixelHeight > 0)) {
                return Refuse(source, u"GeoPackage tile matrix with a pixel size that is no size",
                              fault);
            }
            // Rows come in no set order and the level picks the slot, so a second row for the same
            // level would replace the first.
            TileLevelGrid& grid = source->grids[static_cast<size_t>(zoom)];
            grid = {static_cast<int32_t>(width),
                    static_cast<int32_t>(height),
                    columns,
                    rows,
                    box[0],
                    box[3],
                    pixelWidth,
                    pixelHeight};
            if (zoom < coarsest) coarsest = static_cast<int32_t>(zoom);
            if (zoom > finest) finest = static_cast<int32_t>(zoom);
        }
        // Anything but SQLITE_DONE means the rows were cut off by an error, and a partial list
        // would pass for a file with fewer levels.
        if (step != SQLITE_DONE) return Refuse(source, kGeoPackageTexts.damaged, fault);
        if (finest < 0) return Refuse(source, u"the GeoPackage's tiles have no tile matrix", fault);
    }
    // Set before UsualMercator runs, as it walks from coarsest to finest.
    source->coarsest = coarsest;
    source->finest = finest;

    std::string system, systemName;
    if (!SystemOf(source, srsId, &system, &systemName)) {
        return Refuse(source, u"the GeoPackage's tiles name a system it does not define", fault);
    }
    int32_t kind = 0;
    // From here until it is given to the source, the opened system has to be closed by hand on
    // each way out.
    HGEOSYSTEM opened = OpenCoordinateSystem(system.c_str(), &kind);
    if (opened == nullptr) {
        return RefuseNaming(
            source,
            "the GeoPackage's coordinate system " + systemName + " is not one PROJ can read",
            fault);
    }
    // Where the tiles lie: the middle of the contents' box when in the same system, else of
    // the grid's.
    const bool own = contentsBox && contentsSrs == srsId && contents[2] >= contents[0] &&
                     contents[3] >= contents[1];
    // The contents' box tells where the data is, while the grid's box may be far larger, such as
    // the whole world for a map of one town. A contents box of no width or height is still good
    // enough for a middle.
    const double* middle = own ? contents : box;
    // The comparisons are negated so that a NaN from the conversion is refused as well.
    if (!CoordinatesToDegrees(opened, (middle[0] + middle[2]) / 2, (middle[1] + middle[3]) / 2,
                              &source->centreLongitude, &source->centreLatitude) ||
        !(std::fabs(source->centreLatitude) <= 90) ||
        !(std::fabs(source->centreLongitude) <= 360)) {
        CloseCoordinateSystem(opened);
        return Refuse(source, u"the GeoPackage's tiles lie nowhere on the Earth", fault);
    }
    // Some systems count longitude from 0 to 360: 200 becomes -160, while 180 itself stays.
    if (source->centreLongitude > 180) source->centreLongitude -= 360;
    if (UsualMercator(*source, system)) {
        // On the usual grid the source's system is left unset and this one is no longer needed.
        // Otherwise the source keeps it, and later refusals leave it to CloseTileSource.
        CloseCoordinateSystem(opened);
    } else {
        source->system = opened;
    }

    // A table name cannot be bound as a parameter, so it is quoted into the text. The parameters'
    // order, level, column, row, is the one ReadGeoPackageTile binds by.
    const std::string select = "SELECT tile_data FROM " + Quoted(table) +
                               " WHERE zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3";
    // Prepared once and kept with the source, since every tile read runs it again. Preparing
    // already fails when the table lacks one of the named columns.
    if (sqlite3_prepare_v3(source->db, select.c_str(), -1, SQLITE_PREPARE_PERSISTENT,
                           &source->tileQuery, nullptr) != SQLITE_OK) {
        return Refuse(source, u"the GeoPackage's table of tiles lacks columns", fault);
    }
    // A matrix may have no tiles (GDAL writes every zoom level of a Web Mercator pyramid from
    // 0): such levels are left out, by one look-up each in the tiles' index.
    Statement sample;
    const std::string first =
        "SELECT tile_data FROM " + Quoted(table) + " WHERE zoom_level = ?1 LIMIT 1";
    if (!Prepare(source->db, first.c_str(), &sample)) {
        return Refuse(source, kGeoPackageTexts.damaged, fault);
    }
    int32_t withTiles[2] = {-1, -1};  // the coarsest and the finest level that has tiles
    for (int32_t level = source->coarsest; level <= source->finest; ++level) {
        TileLevelGrid& levelGrid = source->grids[static_cast<size_t>(level)];
        if (levelGrid.tileWidth == 0) continue;
        // A statement that has been stepped must be reset before SQLite accepts a new binding.
        sqlite3_reset(sample.statement);
        sqlite3_bind_int(sample.statement, 1, level);
        const int found = StepBounded(source, sample.statement);
        // The step was stopped before it found an answer. With an index this look-up is short, so
        // a long one is put down to a missing index.
        if (found == SQLITE_INTERRUPT) {
            return Refuse(source, u"GeoPackage file without an index of its tiles", fault);
        }
        if (found == SQLITE_DONE) {
            // Back to an empty grid, whose width of 0 makes ReadGeoPackageTile return null for
            // this level at once.
            levelGrid = TileLevelGrid{};
            continue;
        }
        if (found != SQLITE_ROW) return Refuse(source, kGeoPackageTexts.damaged, fault);
        // With matrices for 0 to 14 but tiles only in 10 to 14, this ends as 10 and 14. An empty
        // level between the two stays a gap.
        if (withTiles[0] < 0) withTiles[0] = level;
        withTiles[1] = level;
    }
    if (withTiles[1] < 0) return Refuse(source, u"the GeoPackage has no tiles", fault);
    source->coarsest = withTiles[0];
    // The local finest moves along too, because the sample tile below is taken from that level.
    source->finest = finest = withTiles[1];
    // One tile of the finest level tells whether the blobs are tiles we can show.
    sqlite3_reset(sample.statement);
    sqlite3_bind_int(sample.statement, 1, finest);
    const int step = StepBounded(source, sample.statement);
    const TileLevelGrid& grid = source->grids[static_cast<size_t>(finest)];
    // Decoded while the row is still current, because the blob belongs to the statement. The size
    // expected is that of the level's matrix, so a picture of another size counts as no tile.
    HBITMAP tile = step == SQLITE_ROW
                       ? DecodeTile(sqlite3_column_blob(sample.statement, 0),
                                    static_cast<size_t>(sqlite3_column_bytes(sample.statement, 0)),
                                    grid.tileWidth, grid.tileHeight)
                       : nullptr;
    if (tile == nullptr) {
        return Refuse(source,
                      u"GeoPackage tiles are not PNG, JPEG or WebP images of their matrix's size",
                      fault);
    }
    // The bitmap was made only for the check; the source does not keep it.
    DeleteObject(tile);
    *out = source;
    return kTilesOpened;
}

// Reads one tile by the file's own level, column and row. The level must lie within 0 to
// kMostTileLevel, as it indexes grids directly. A level without tiles or a place off the grid
// gives null without asking the database; with 4 columns, 0 to 3 are valid.
HBITMAP ReadGeoPackageTile(TileSource* source, int32_t level, int64_t column, int64_t row) {
    const TileLevelGrid& grid = source->grids[static_cast<size_t>(level)];
    if (grid.tileWidth == 0 || column < 0 || row < 0 || column >= grid.columns ||
        row >= grid.rows) {
        return nullptr;
    }
    // All reads of a source share this one statement, so each call resets it and binds all three
    // values anew.
    sqlite3_stmt* query = source->tileQuery;
    sqlite3_reset(query);
    sqlite3_bind_int(query, 1, level);
    sqlite3_bind_int64(query, 2, column);
    sqlite3_bind_int64(query, 3, row);
    return ReadTileRow(source, grid.tileWidth, grid.tileHeight);
}

}  // namespace platform
