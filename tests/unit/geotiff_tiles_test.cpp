// GeoTIFF pyramids as tile sources: pyramids written here by libtiff (overviews in the main
// chain and as sub-images, tiled and striped, in several photometrics) give their levels, grids
// and pixel-exact tiles; files crafted byte by byte are refused or left to the image decoder.
#include <geotiff/geotiff.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/coordinates/coordinate_systems.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/platform.h"
#include "platform/tiles/tile_sources.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

// The value expected beyond an image's right and bottom edges in a partial tile.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The kind decides the stored sample layout, the TIFF tags and the expected colour, so a new one
// needs a branch in Marker, Samples, BytesPerPixel and WriteImage alike.
enum PixelKind { kRgb, kRgba, kPalette, kGrey16 };

// One image of a file: its size and layout (tiles of `tile` pixels, else strips of
// `rowsPerStrip` rows).
struct Image {
    // The table of pyramids fills these by position. A tile of 0 selects strips, and then
    // rowsPerStrip must be above 0 because it is the step of the strip loop.
    int width, height, tile, rowsPerStrip;
};

// The place of an image in the list is also the number that Marker mixes into its pixels, so a
// tile taken from the wrong level shows up as wrong colours.
struct Pyramid {
    const char* what;
    std::vector<Image> images;  // the full image first
    PixelKind kind;
    bool subImages;  // overviews as sub-images of the full image, else in the main chain
};

// What image `image` of a file holds at (x, y), as 0xFFRRGGBB on white.
uint32_t Marker(PixelKind kind, int image, int x, int y) {
    // Masks each channel to 8 bits, so callers can pass sums and products that run past 255.
    const auto rgb = [](uint32_t r, uint32_t g, uint32_t b) {
        return 0xFF000000u | (r & 255) << 16 | (g & 255) << 8 | (b & 255);
    };
    switch (kind) {
        case kRgb:
            // Red and green repeat every 256 pixels, so blue carries what tells the repeats apart:
            // the image number in the top three bits, then the 256-pixel block of x and of y.
            // Image 1 at (300, 260) gives red 44, green 4 and blue 32 + 4 + 1 = 37.
            return rgb(x, y, image << 5 | ((x >> 8) & 7) << 2 | ((y >> 8) & 3));
        case kRgba: {
            // libtiff associates the colour with the alpha; the reader lays it on white.
            const uint32_t a = (x * 5 + y + image * 40) & 255;
            // The colour weighted by alpha and rounded, plus the share of white that shows
            // through. With c = 100 and a = 128 that is 12927 / 255 = 50, plus 127, so 177. The
            // tile test compares exactly, so the rounding here has to agree with the reader's.
            const auto on = [&](uint32_t c) { return (c * a + 127) / 255 + 255 - a; };
            return rgb(on(x & 255), on(y & 255), on(image * 60 & 255));
        }
        case kPalette: {
            // The palette index, by the same formula as in Samples. The colour made from it must
            // match the colour map set in WriteImage: index 40 is red 40, green 215 and blue 280 &
            // 255 = 24.
            const uint32_t c = (x + 3 * y + image * 50) & 255;
            return rgb(c, 255 - c, c * 7);
        }
        case kGrey16: {
            const uint32_t v = (x * 7 + y * 3 + image * 40) & 255;
            return rgb(v, v, v);
        }
    }
    // Each kind returns inside the switch, so this serves only a value outside the enum.
    return 0;
}

// The samples of (x, y) as the file stores them.
void Samples(PixelKind kind, int image, int x, int y, unsigned char* out) {
    // For RGB and grey the expected colour is also what is stored, so it is unpacked from here.
    // RGBA and palette samples are computed afresh below, because Marker has already blended the
    // one with white and looked the other up.
    const uint32_t m = Marker(kind, image, x, y);
    switch (kind) {
        case kRgb:
            out[0] = static_cast<unsigned char>(m >> 16);
            out[1] = static_cast<unsigned char>(m >> 8);
            out[2] = static_cast<unsigned char>(m);
            return;
        case kRgba:
            // The casts keep the low 8 bits, the same wrap as the masks in Marker. The colour is
            // stored unblended, with the alpha in the fourth byte.
            out[0] = static_cast<unsigned char>(x);
            out[1] = static_cast<unsigned char>(y);
            out[2] = static_cast<unsigned char>(image * 60);
            out[3] = static_cast<unsigned char>(x * 5 + y + image * 40);
            return;
        case kPalette:
            out[0] = static_cast<unsigned char>(x + 3 * y + image * 50);
            return;
        case kGrey16: {
            // Multiplying by 257 repeats the byte in both halves, so 0x5A becomes 0x5A5A and
            // reducing the sample to 8 bits gives the grey back exactly. The copy goes through
            // memcpy because the target is a byte buffer with no promised alignment.
            const uint16_t v = static_cast<uint16_t>((m & 255) * 257);
            std::memcpy(out, &v, 2);
            return;
        }
    }
}

// Must agree with the bytes that Samples writes for the kind, since WriteImage sizes and strides
// its blocks by it.
int BytesPerPixel(PixelKind kind) {
    return kind == kRgb ? 3 : kind == kRgba ? 4 : kind == kPalette ? 1 : 2;
}

// UTM 32N, the full image's upper-left corner at (500000, 5100000), 10 m pixels.
constexpr double kWest = 500000, kNorth = 5100000, kPixel = 10;

// Writes one directory with its pixels to the open file. The tags come first because libtiff needs
// size, layout and sample format before it accepts tiles or strips.
void WriteImage(TIFF* tiff, const Pyramid& p, int index, bool full) {
    const Image& image = p.images[index];
    // The reduced-image flag marks a directory as an overview rather than another full picture.
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, full ? 0 : FILETYPE_REDUCEDIMAGE);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Deflate is lossless, which the pixel-exact comparison depends on.
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    const int bytes = BytesPerPixel(p.kind);
    switch (p.kind) {
        case kRgb:
        case kRgba:
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, bytes);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            if (p.kind == kRgba) {
                // Declares the fourth sample as alpha that has not been multiplied into the
                // colour, which is how Samples stores it.
                const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
                TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
            }
            break;
        case kPalette: {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
            // TIFF colour maps hold 16-bit values, so each 8-bit level is multiplied by 257 to
            // fill the range: 255 becomes 65535.
            std::vector<uint16_t> red(256), green(256), blue(256);
            for (int c = 0; c < 256; ++c) {
                red[c] = static_cast<uint16_t>(c * 257);
                green[c] = static_cast<uint16_t>((255 - c) * 257);
                blue[c] = static_cast<uint16_t>((c * 7 & 255) * 257);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
            break;
        }
        case kGrey16:
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            break;
    }
    // Only the full image carries a georeference. The reader has to work out the overviews' pixel
    // sizes from their dimensions, which the grid test checks.
    if (full) {
        // The tie point puts raster position (0, 0) at the upper-left corner. The vertical scale
        // is positive although northings fall from row to row, as the GeoTIFF convention has it.
        const double scale[3] = {kPixel, kPixel, 0};
        const double tie[6] = {0, 0, 0, kWest, kNorth, 0};
        TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);
        TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tie);
        // The keys are gathered in the GTIF object and reach the current directory's tags with
        // GTIFWriteKeys, so that call must come before the directory is written.
        GTIF* tags = GTIFNew(tiff);
        GTIFKeySet(tags, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeProjected);
        GTIFKeySet(tags, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
        GTIFKeySet(tags, ProjectedCSTypeGeoKey, TYPE_SHORT, 1, 32632);
        GTIFWriteKeys(tags);
        GTIFFree(tags);
        if (p.subImages && p.images.size() > 1) {
            // Zeros reserve room for the offsets. libtiff then takes that many of the following
            // directories as sub-images and fills in where they landed, so the overviews must be
            // written straight after this image and their number must match.
            std::vector<uint64_t> offsets(p.images.size() - 1, 0);
            TIFFSetField(tiff, TIFFTAG_SUBIFD, static_cast<uint16_t>(offsets.size()),
                         offsets.data());
        }
    }
    // Makes one tile or strip as the file stores it. Positions beyond the image stay zero, which
    // in RGB and grey is black, so padding that leaked into a read tile would differ from the
    // white the test expects.
    const auto fill = [&](int left, int top, int w, int h, std::vector<unsigned char>* block) {
        block->assign(static_cast<size_t>(w) * h * bytes, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (left + x < image.width && top + y < image.height) {
                    Samples(p.kind, index, left + x, top + y,
                            block->data() + (static_cast<size_t>(y) * w + x) * bytes);
                }
            }
        }
    };
    std::vector<unsigned char> block;
    if (image.tile > 0) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, image.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, image.tile);
        // Edge tiles are written at full size. A width of 700 with tiles of 256 has tiles starting
        // at 0, 256 and 512, and the last holds 188 columns of image.
        for (int top = 0; top < image.height; top += image.tile) {
            for (int left = 0; left < image.width; left += image.tile) {
                fill(left, top, image.tile, image.tile, &block);
                TIFFWriteTile(tiff, block.data(), left, top, 0, 0);
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, image.rowsPerStrip);
        for (int top = 0, strip = 0; top < image.height; top += image.rowsPerStrip, ++strip) {
            // The last strip holds just the rows that remain: 300 rows in strips of 7 make 42
            // whole strips and one of 6.
            const int rows = std::min(image.rowsPerStrip, image.height - top);
            fill(0, top, image.width, rows, &block);
            TIFFWriteEncodedStrip(tiff, strip, block.data(), static_cast<tmsize_t>(block.size()));
        }
    }
    // Ends this directory and begins an empty one, so no tag carries over and each image has to
    // set all of its own.
    TIFFWriteDirectory(tiff);
}

// XTIFFOpen, unlike plain TIFFOpen, makes the GeoTIFF tags known to libtiff, so WriteImage can set
// them. A failed assertion here leaves this helper only; the calling test goes on to its own check
// of the opened source.
void WritePyramid(const std::string& path, const Pyramid& p) {
    TIFF* tiff = XTIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr) << path;
    // The full image must come first, as its directory announces the sub-images that follow.
    for (size_t i = 0; i < p.images.size(); ++i) WriteImage(tiff, p, static_cast<int>(i), i == 0);
    XTIFFClose(tiff);
}

// Between them these cover tiles and strips, both places for overviews and all the pixel kinds. No
// image's size is a multiple of its tile size, so partial tiles occur at the right and bottom of
// each level.
const Pyramid kPyramids[] = {
    {"RGB tiles, overviews in the main chain",
     {{700, 500, 256, 0}, {350, 250, 256, 0}, {175, 125, 128, 0}},
     kRgb,
     false},
    {"RGBA tiles, overviews as sub-images", {{600, 300, 128, 0}, {300, 150, 64, 0}}, kRgba, true},
    {"palette strips of 7 rows", {{530, 300, 0, 7}, {265, 150, 0, 7}}, kPalette, false},
    {"16-bit grey strips of 300 rows, tiled overview",
     {{300, 650, 0, 300}, {150, 325, 64, 0}},
     kGrey16,
     false},
};

// Gives each test a freshly reset platform and a scratch folder of its own. The front end is a
// member, so it still exists when TearDown resets the platform.
class GeoTiffTiles : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        MakeFolder("geotiff-tiles");
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    // Leaves the fault string untouched when no text comes back, so a caller that passes an empty
    // string can read empty as no message.
    int32_t Open(const std::u16string& path, HTILES* source, std::string* fault) {
        LPCWSTR text = nullptr;
        const int32_t opened = OpenTileSource(path.c_str(), source, &text);
        // The message arrives in UTF-16 and is narrowed unit by unit below, which keeps it intact
        // as long as it is plain ASCII, like the messages the tests expect.
        if (text != nullptr)
            *fault = std::string(text, text + std::char_traits<char16_t>::length(text));
        return opened;
    }

    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(GeoTiffTiles, EachOverviewIsALevelWithTheFullImagesGroundInItsOwnPixels) {
    // All pyramids use the same file name, so the source is closed at the end of a round, before
    // the next one overwrites the file.
    for (const Pyramid& p : kPyramids) {
        SCOPED_TRACE(p.what);
        const std::string name = folder + "/pyramid.tif";
        WritePyramid(name, p);
        HTILES source = nullptr;
        std::string fault;
        ASSERT_EQ(Open(Path("pyramid.tif"), &source, &fault), kTilesOpened) << fault;
        // Starting from -1 makes an output that was never set fail the checks.
        int32_t coarsest = -1, finest = -1;
        TileSourceLevels(source, &coarsest, &finest);
        const auto levels = static_cast<int32_t>(p.images.size());
        EXPECT_EQ(coarsest, 0);
        EXPECT_EQ(finest, levels - 1);
        HGEOSYSTEM system = TileSourceSystem(source);
        ASSERT_NE(system, nullptr);
        const Image& full = p.images[0];
        for (int32_t level = 0; level < levels; ++level) {
            SCOPED_TRACE(level);
            // Levels run from coarse to fine while the images are listed from full to small, so
            // the index is reversed: of three images, level 2 is image 0.
            const Image& image = p.images[levels - 1 - level];
            TileLevelGrid grid{};
            ASSERT_TRUE(TileSourceGrid(source, level, &grid));
            // Strips have no width of their own, so the reader is expected to cut them into
            // columns of 256 pixels.
            const int tileWidth = image.tile > 0 ? image.tile : 256;
            EXPECT_EQ(grid.tileWidth, tileWidth);
            if (image.tile > 0) {
                EXPECT_EQ(grid.tileHeight, image.tile);
            } else {
                // Whole strips, about a square tile.
                EXPECT_EQ(grid.tileHeight % image.rowsPerStrip, 0);
                // A strip taller than 256 rows is not split, so strips of 300 rows give tiles 300
                // high, while strips of 7 rows must be grouped into at most 252.
                EXPECT_LE(grid.tileHeight, std::max(256, image.rowsPerStrip));
            }
            // Rounded up so that a partial tile counts: 700 pixels in tiles of 256 make 955 / 256
            // = 3 columns.
            EXPECT_EQ(grid.columns, (image.width + tileWidth - 1) / tileWidth);
            EXPECT_EQ(grid.rows, (image.height + grid.tileHeight - 1) / grid.tileHeight);
            EXPECT_DOUBLE_EQ(grid.left, kWest);
            EXPECT_DOUBLE_EQ(grid.top, kNorth);
            // Every level covers the same ground, so fewer pixels means larger ones: the overview
            // 350 wide under an image 700 wide has pixels of 10 * 700 / 350 = 20 m.
            EXPECT_DOUBLE_EQ(grid.pixelWidth, kPixel * full.width / image.width);
            EXPECT_DOUBLE_EQ(grid.pixelHeight, kPixel * full.height / image.height);
        }
        TileLevelGrid grid{};
        // Levels count from 0, so the number of levels is the first one that does not exist.
        EXPECT_FALSE(TileSourceGrid(source, levels, &grid));
        // The centre is the full image's, in degrees.
        double latitude = 0, longitude = 0, expectLongitude = 0, expectLatitude = 0;
        TileSourceCentre(source, &latitude, &longitude);
        // This call gives longitude before latitude, the reverse of TileSourceCentre, so mind the
        // order of the outputs.
        ASSERT_TRUE(CoordinatesToDegrees(system, kWest + kPixel * full.width / 2,
                                         kNorth - kPixel * full.height / 2, &expectLongitude,
                                         &expectLatitude));
        EXPECT_NEAR(latitude, expectLatitude, 1e-4);
        EXPECT_NEAR(longitude, expectLongitude, 1e-4);
        // A check that does not rest on the coordinate conversion used for the expected values: a
        // northing of 5100000 m lies close to 46 degrees north.
        EXPECT_NEAR(latitude, 46.0, 0.1);
        CloseTileSource(source);
    }
}

// Every tile of every level, the partial ones at the right and bottom white beyond the image,
// read in an order that switches levels and bands.
TEST_F(GeoTiffTiles, EveryTileIsThePixelsOfItsLevelTopRowFirst) {
    for (const Pyramid& p : kPyramids) {
        SCOPED_TRACE(p.what);
        WritePyramid(folder + "/pyramid.tif", p);
        HTILES source = nullptr;
        std::string fault;
        ASSERT_EQ(Open(Path("pyramid.tif"), &source, &fault), kTilesOpened) << fault;
        const auto levels = static_cast<int32_t>(p.images.size());
        // The second pass returns to levels and rows already read, so anything the reader keeps
        // between calls must not change its answers.
        for (int32_t pass = 0; pass < 2; ++pass) {
            for (int32_t level = 0; level < levels; ++level) {
                const int index = levels - 1 - level;
                const Image& image = p.images[index];
                TileLevelGrid grid{};
                ASSERT_TRUE(TileSourceGrid(source, level, &grid));
                for (int64_t row = 0; row < grid.rows; ++row) {
                    // The second pass reads each row's tiles from the east.
                    for (int64_t k = 0; k < grid.columns; ++k) {
                        // With three columns the first pass reads 0, 1, 2 and the second 2, 1, 0.
                        const int64_t column = pass == 0 ? k : grid.columns - 1 - k;
                        HBITMAP tile = ReadTile(source, level, static_cast<int32_t>(column),
                                                static_cast<int32_t>(row));
                        ASSERT_NE(tile, nullptr) << level << " " << column << " " << row;
                        // The handle is viewed as the drawing layer's own bitmap so its pixels can
                        // be compared directly. They are taken as rows of exactly tileWidth
                        // values, the top row first.
                        const auto* bitmap = static_cast<const BitmapObject*>(tile);
                        ASSERT_EQ(bitmap->width, grid.tileWidth);
                        ASSERT_EQ(bitmap->height, grid.tileHeight);
                        int wrong = 0;
                        for (int y = 0; y < grid.tileHeight; ++y) {
                            for (int x = 0; x < grid.tileWidth; ++x) {
                                // Turns a position in the tile into one in the level's image,
                                // which may lie past its edge in the last column or row.
                                const int ix = static_cast<int>(column * grid.tileWidth + x);
                                const int iy = static_cast<int>(row * grid.tileHeight + y);
                                const uint32_t expect = ix < image.width && iy < image.height
                                                            ? Marker(p.kind, index, ix, iy)
                                                            : kWhite;
                                const uint32_t got =
                                    bitmap->pixels[static_cast<size_t>(y) * grid.tileWidth + x];
                                // The counter moves only on a mismatch, and just the first one in
                                // a tile is printed, so a wholly wrong tile does not flood the log
                                // with thousands of lines.
                                if (got != expect && wrong++ == 0) {
                                    ADD_FAILURE()
                                        << "level " << level << " pixel " << ix << "," << iy << ": "
                                        << std::hex << got << " not " << expect;
                                }
                            }
                        }
                        EXPECT_EQ(wrong, 0);
                        // The caller owns the bitmap that ReadTile returns and has to delete it.
                        DeleteObject(tile);
                    }
                }
                // One past the last column, one past the last row and a negative column must all
                // give no tile.
                EXPECT_EQ(ReadTile(source, level, static_cast<int32_t>(grid.columns), 0), nullptr);
                EXPECT_EQ(ReadTile(source, level, 0, static_cast<int32_t>(grid.rows)), nullptr);
                EXPECT_EQ(ReadTile(source, level, -1, 0), nullptr);
            }
        }
        EXPECT_EQ(ReadTile(source, levels, 0, 0), nullptr);
        CloseTileSource(source);
    }
}

// A little-endian TIFF made byte by byte: each image one directory of grey 8-bit tiles, the
// tile data after all directories, as a cloud-optimised file lays it out.
struct Crafted {
    // The defaults describe a file that opens: 1024 x 1024 in 16 tiles with an overview of 512 x
    // 512 in 4. A case changes only the fields it is about.
    uint32_t width = 1024, height = 1024, tileWidth = 256, tileHeight = 256;
    int images = 2;  // the full image and overviews of half its size each
    bool georeferenced = true;
    uint16_t bitsPerSample = 8;
    uint16_t sampleFormat = 1;   // 3: floating point
    uint32_t tilesWritten = 0;   // 0: as many as the image needs
    int64_t cutAt = -1;          // the file's length, when it is cut
    uint16_t compression = 1;    // 8: Deflate, which the tiles' bytes are not
    uint16_t modelKeyCount = 1;  // the values the model type's geokey claims
    uint16_t angularUnits = 0;   // a GeogAngularUnitsGeoKey, of a system of the file's own
    bool rotated = false;        // placed by a transformation matrix that turns the rows
};

// Builds the file in one string: the header, then each directory followed by its longer values,
// then all tile data. Offsets that are not yet known are written as placeholders and patched
// later. Integers are put out byte by byte in little-endian order, while doubles are copied as the
// host holds them, so the host must be little-endian too.
std::string CraftTiff(const Crafted& c) {
    std::string out = "II*";
    // Added separately because a zero inside the literal would end the string there.
    out += '\0';
    const auto put16 = [](std::string* s, uint16_t v) {
        s->push_back(static_cast<char>(v & 255));
        s->push_back(static_cast<char>(v >> 8));
    };
    const auto put32 = [&](std::string* s, uint32_t v) {
        put16(s, static_cast<uint16_t>(v & 0xFFFF));
        put16(s, static_cast<uint16_t>(v >> 16));
    };
    const auto patch32 = [](std::string* s, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) (*s)[at + k] = static_cast<char>(v >> (8 * k));
    };
    // Completes the 8-byte header: the first directory starts right behind it.
    put32(&out, 8);
    // The count is in values, not bytes, so a double counts as one and takes eight bytes of data.
    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        std::string data;  // the values' bytes
    };
    std::string tileData;
    size_t nextAt = 4;  // where the offset of the next directory goes
    struct Offsets {
        size_t at;
        uint32_t count;
    };
    std::vector<Offsets> offsetTables;
    for (int i = 0; i < c.images; ++i) {
        // A file of more images than a side has bits gives its last ones a side of 1.
        const uint32_t w = std::max<uint32_t>(1, i < 32 ? c.width >> i : 0);
        // Shifting a 32-bit value by 32 or more is undefined, hence the test on i. The floor of 1
        // acts earlier: 20000 >> 14 is 1 and 20000 >> 15 would be 0.
        const uint32_t h = std::max<uint32_t>(1, i < 32 ? c.height >> i : 0);
        const uint64_t across = (w + c.tileWidth - 1) / c.tileWidth;
        const uint64_t down = (h + c.tileHeight - 1) / c.tileHeight;
        const auto tiles =
            static_cast<uint32_t>(c.tilesWritten != 0 ? c.tilesWritten : across * down);
        // The size of a whole tile, edge tiles included: 256 x 256 at 8 bits is 65536 bytes, at 32
        // bits 262144.
        const uint32_t tileBytes = c.tileWidth * c.tileHeight * c.bitsPerSample / 8;
        std::vector<Entry> entries;
        // TIFF wants a directory's entries in ascending order of tag, and nothing here sorts them,
        // so the calls below must stay in that order. The type has to match the bytes: 3 goes with
        // shorts, 4 with longs and 12 with doubles.
        const auto add = [&](uint16_t tag, uint16_t type, uint32_t count, std::string data) {
            entries.push_back({tag, type, count, std::move(data)});
        };
        const auto longs = [&](std::vector<uint32_t> values) {
            std::string s;
            for (uint32_t v : values) put32(&s, v);
            return s;
        };
        const auto shorts = [&](std::vector<uint16_t> values) {
            std::string s;
            for (uint16_t v : values) put16(&s, v);
            return s;
        };
        add(254, 4, 1, longs({i == 0 ? 0u : 1u}));
        add(256, 4, 1, longs({w}));
        add(257, 4, 1, longs({h}));
        add(258, 3, 1, shorts({c.bitsPerSample}));
        add(259, 3, 1, shorts({c.compression}));
        add(262, 3, 1, shorts({1}));
        add(277, 3, 1, shorts({1}));
        add(322, 4, 1, longs({c.tileWidth}));
        add(323, 4, 1, longs({c.tileHeight}));
        // Offsets filled in once the directories' length is known: the tile data's own.
        add(324, 4, tiles, std::string(size_t{tiles} * 4, '\0'));
        add(325, 4, tiles, longs(std::vector<uint32_t>(tiles, tileBytes)));
        add(339, 3, 1, shorts({c.sampleFormat}));
        if (i == 0 && c.georeferenced) {
            std::string scale, tie;
            for (double v : {0.001, 0.001, 0.0}) scale.append(reinterpret_cast<char*>(&v), 8);
            for (double v : {0.0, 0.0, 0.0, 10.0, 46.0, 0.0}) {
                tie.append(reinterpret_cast<char*>(&v), 8);
            }
            if (c.rotated) {
                std::string matrix;
                // A 4 x 4 matrix, row by row, used in place of scale and tie point. Longitude is
                // 10 + 0.001 * column + 0.0002 * row, and latitude is 46 + 0.0002 * column - 0.001
                // * row. The 0.0002 terms make latitude change along a row, so the image is not
                // north-up.
                for (double v : {0.001, 0.0002, 0.0, 10.0, 0.0002, -0.001, 0.0, 46.0, 0.0, 0.0, 0.0,
                                 0.0, 0.0, 0.0, 0.0, 1.0}) {
                    matrix.append(reinterpret_cast<char*>(&v), 8);
                }
                add(34264, 12, 16, matrix);
            } else {
                add(33550, 12, 3, scale);
                add(33922, 12, 6, tie);
            }
            if (c.angularUnits != 0) {
                // A head of four shorts, whose last is the number of keys, then four per key: its
                // id, 0 for a value held in place, the count and the value. Three keys make 4 + 3
                // * 4 = 16 shorts, and the two keys in the other branch make 12. Adding a key
                // changes both numbers.
                add(34735, 3, 16,
                    shorts({1, 1, 0, 3, 1024, 0, 1, 2, 2048, 0, 1, 32767, 2054, 0, 1,
                            c.angularUnits}));
            } else {
                add(34735, 3, 12,
                    shorts({1, 1, 0, 2, 1024, 0, c.modelKeyCount, 2, 2048, 0, 1, 4326}));
            }
        }
        // The directory, then the values that do not fit in their entries.
        const size_t start = out.size();
        // Links this directory in: the first time through the header's offset field, afterwards
        // through the last field of the directory before it.
        patch32(&out, nextAt, static_cast<uint32_t>(start));
        put16(&out, static_cast<uint16_t>(entries.size()));
        // Two bytes for the entry count, 12 for each entry and 4 for the link to the next
        // directory. The default full image has 15 entries, so its values start at 8 + 186 = 194.
        const size_t valuesAt = start + 2 + entries.size() * 12 + 4;
        std::string values;
        size_t offsetsAt = 0;
        for (const Entry& e : entries) {
            put16(&out, e.tag);
            put16(&out, e.type);
            put32(&out, e.count);
            // Values of up to 4 bytes sit in the entry itself, padded with zeros, and longer ones
            // are replaced by their offset. The tile offsets can fall either way, as a single
            // tile's fits in the entry, so the place to patch is noted in both branches.
            if (e.data.size() <= 4) {
                if (e.tag == 324) offsetsAt = out.size();
                out += e.data + std::string(4 - e.data.size(), '\0');
            } else {
                if (e.tag == 324) offsetsAt = valuesAt + values.size();
                put32(&out, static_cast<uint32_t>(valuesAt + values.size()));
                values += e.data;
            }
        }
        nextAt = out.size();
        // Zero ends the chain, and stays there unless another image follows and patches it.
        put32(&out, 0);
        out += values;
        // Offsets are relative to the tile data for now: made absolute at the end.
        for (uint32_t t = 0; t < tiles; ++t) {
            patch32(&out, offsetsAt + t * 4, static_cast<uint32_t>(tileData.size()));
            // Each tile is filled with one value made from its image and number: tile 3 of image 1
            // holds 43.
            tileData += std::string(tileBytes, static_cast<char>(i * 40 + t));
        }
        offsetTables.push_back({offsetsAt, tiles});
    }
    // The tile data follows the directories.
    const auto base = static_cast<uint32_t>(out.size());
    for (const Offsets& table : offsetTables) {
        for (size_t t = 0; t < table.count; ++t) {
            uint32_t v = 0;
            // Copied out rather than read through a pointer, as the tables may lie at any
            // alignment.
            std::memcpy(&v, out.data() + table.at + t * 4, 4);
            patch32(&out, table.at + t * 4, v + base);
        }
    }
    out += tileData;
    // Cutting comes last, so the directories still promise the data that is gone. The default
    // file's directories end at byte 600: a cut there removes all the tile data, and one at 3000
    // falls inside the first tile.
    if (c.cutAt >= 0) out.resize(static_cast<size_t>(c.cutAt));
    return out;
}

TEST_F(GeoTiffTiles, FilesBeyondReasonAreRefusedAndOthersLeftToTheImageDecoder) {
    const auto crafted = [](auto change) {
        Crafted c;
        change(c);
        return c;
    };
    // Above the budget: 20000 x 20000, one tile of each image written, the others left out.
    const auto huge = [](Crafted& c) {
        c.width = c.height = 20000;
        // The tile tables get one entry per image as well, although 20000 pixels in tiles of 256
        // would need 79 x 79 = 6241.
        c.tilesWritten = 1;
    };
    // Applies the huge size first, so the change passed in can override any of it.
    const auto hugeAnd = [&](auto change) {
        Crafted c;
        huge(c);
        change(c);
        return c;
    };
    // Measured rather than written as a number, so that the cut below stays 1000 bytes short of
    // the end, inside the last image's tile, if the layout changes.
    const size_t hugeSize = CraftTiff(hugeAnd([](Crafted&) {})).size();
    struct Case {
        const char* what;
        Crafted file;
        int32_t result;
        const char* fault;
    };
    // Size often settles the outcome: tiles too large or a file cut short are refused with a
    // message above the budget, but left to the image decoder within it. A rotated file is refused
    // even at the default small size. The message is compared whole, and is empty unless the file
    // is refused.
    const Case cases[] = {
        {"a crafted pyramid", Crafted{}, kTilesOpened, ""},
        {"a crafted image above the budget", hugeAnd([](Crafted& c) { c.images = 1; }),
         kTilesOpened, ""},
        // Within the budget a TIFF this reader refuses goes to the image decoder. (Tiles of
        // 65535 would be refused by a 32-bit libtiff itself, their size past its signed sizes.)
        {"tiles of 4112 pixels within the budget",
         crafted([](Crafted& c) { c.tileWidth = c.tileHeight = 4112; }), kNotTiles, ""},
        {"tiles of 1040 pixels", hugeAnd([](Crafted& c) { c.tileWidth = c.tileHeight = 1040; }),
         kTilesRefused,
         "the TIFF's tiles are more than 1024 pixels on a side; make a COG of it with "
         "gdal_translate -of COG"},
        {"a huge image claimed with one tile", crafted([](Crafted& c) {
             // At this size the image needs 235 x 235 = 55225 tiles, while its tables list one.
             c.width = c.height = 60000;
             c.tilesWritten = 1;
             c.images = 1;
         }),
         kTilesRefused, "the TIFF image claims more tiles than its file holds"},
        {"a side beyond 2^20", crafted([](Crafted& c) {
             c.width = 2000000;
             // Only the width passes the limit of 1048576.
             c.height = 256;
             c.tilesWritten = 1;
             c.images = 1;
         }),
         kTilesRefused, "the TIFF image is more than 1048576 pixels on a side"},
        {"cut in its tiles",
         hugeAnd([&](Crafted& c) { c.cutAt = static_cast<int64_t>(hugeSize) - 1000; }),
         kTilesRefused, "damaged TIFF file: the file is cut short"},
        {"floating-point samples", hugeAnd([](Crafted& c) {
             // Both fields are needed: the width makes the tile bytes fit 32-bit samples, and the
             // format declares them floating point.
             c.bitsPerSample = 32;
             c.sampleFormat = 3;
         }),
         kTilesRefused, "the TIFF's pixels are of a kind that has no colours"},
        {"rotated", crafted([](Crafted& c) { c.rotated = true; }), kTilesRefused,
         "the GeoTIFF is rotated; make a north-up copy of it with gdalwarp IMAGE MAP.tif and "
         "load that"},
        {"70 images", hugeAnd([](Crafted& c) { c.images = 70; }), kTilesRefused,
         "the TIFF file holds more than 64 images"},
        // These go to the image decoder as before: its result and messages stay.
        {"no overview within the budget", crafted([](Crafted& c) { c.images = 1; }), kNotTiles, ""},
        {"no georeference, with overviews", crafted([](Crafted& c) { c.georeferenced = false; }),
         kNotTiles, ""},
        {"no georeference above the budget", crafted([](Crafted& c) {
             c.width = c.height = 20000;
             c.tilesWritten = 1;
             c.images = 1;
             c.georeferenced = false;
         }),
         kNotTiles, ""},
        {"refused, within the budget", crafted([](Crafted& c) { c.cutAt = 3000; }), kNotTiles, ""},
        {"cut, within the budget, no overview", crafted([](Crafted& c) {
             c.images = 1;
             c.cutAt = 3000;
         }),
         kNotTiles, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = Write("crafted.tif", CraftTiff(c.file));
        HTILES source = nullptr;
        std::string fault;
        EXPECT_EQ(Open(path, &source, &fault), c.result);
        EXPECT_EQ(fault, c.fault);
        // A handle must come back exactly when the file opened. The close below runs whatever the
        // result, so it is also called with a null handle.
        EXPECT_EQ(source != nullptr, c.result == kTilesOpened);
        CloseTileSource(source);
    }
}

}  // namespace

namespace {

// libtiff's and libgeotiff's complaints about a file are answered by the refusal or a missing
// tile, never written on stderr.
TEST_F(GeoTiffTiles, ADamagedFileSaysNothingOnStderr) {
    const auto crafted = [](auto change) {
        Crafted c;
        change(c);
        return c;
    };
    // Each file spoils one thing in an otherwise default pyramid: a geokey's count, the angular
    // unit, the compression of the tiles, and the tile data, which a cut at 600 removes entirely.
    const Crafted files[] = {
        crafted([](Crafted& c) { c.modelKeyCount = 109; }),
        crafted([](Crafted& c) { c.angularUnits = 9999; }),
        crafted([](Crafted& c) { c.compression = 8; }),
        crafted([](Crafted& c) { c.cutAt = 600; }),
    };
    for (const Crafted& file : files) {
        const std::u16string path = Write("damaged.tif", CraftTiff(file));
        // Capturing starts after the file is written and ends after the source is closed, so
        // output from opening, reading or closing would be caught.
        testing::internal::CaptureStderr();
        HTILES source = nullptr;
        std::string fault;
        // Whether a file opens is not checked here, as either outcome is allowed so long as stderr
        // stays empty.
        if (Open(path, &source, &fault) == kTilesOpened) {
            HBITMAP tile = ReadTile(source, 0, 0, 0);
            // Of the files that open, only the one whose tiles are not the Deflate data it claims
            // may fail to give a tile. Any other must give one.
            EXPECT_EQ(tile == nullptr, file.compression == 8);
            if (tile != nullptr) DeleteObject(tile);
        }
        CloseTileSource(source);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

}  // namespace
