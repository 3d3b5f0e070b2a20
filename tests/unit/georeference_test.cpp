// Calibrations that GIS tools make: world files told from .ndx files by their content, the
// two points that follow from one in degrees, the refusals, projected systems held to one
// pixel at the corners, the coordinate systems PROJ opens for them, and GeoTIFFs read by
// their tags.
#include <geotiff/geotiff.h>
#include <geotiff/geovalues.h>
#include <geotiff/xtiffio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "base/projection.h"
#include "base/text_file.h"
#include "map/calibration_dialog.h"
#include "map/calibration_file.h"
#include "map/world_file.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/name_swap.h"
#include "tests/unit/scratch_files.h"

namespace {

// WGS 84 / UTM zone 18N as ArcGIS and QGIS write it into a .prj.
const char* const kUtm18Prj =
    "PROJCS[\"WGS_1984_UTM_Zone_18N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\",0.0],"
    "PARAMETER[\"Central_Meridian\",-75.0],PARAMETER[\"Scale_Factor\",0.9996],"
    "PARAMETER[\"Latitude_Of_Origin\",0.0],UNIT[\"Meter\",1.0]]";
// NAD27 / UTM zone 18N shifted to WGS 84 by a grid that no machine has, in each form a .prj or
// a GeoTIFF's keys may give it.
const char* const kAbsentGridPrjs[] = {
    // GDAL's WKT with the grid of its datum
    "PROJCS[\"NAD27 / UTM zone 18N\",GEOGCS[\"NAD27\",DATUM[\"North_American_Datum_1927\","
    "SPHEROID[\"Clarke 1866\",6378206.4,294.978698213898],"
    "EXTENSION[\"PROJ4_GRIDS\",\"absent_grid.gsb\"]],PRIMEM[\"Greenwich\",0],"
    "UNIT[\"degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],"
    "PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",-75],"
    "PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    "PARAMETER[\"false_northing\",0],UNIT[\"metre\",1]]",
    // a PROJ string
    "+proj=utm +zone=18 +ellps=clrk66 +nadgrids=absent_grid.gsb +units=m +no_defs",
    // WKT2 with a shift of its own
    "BOUNDCRS[SOURCECRS[PROJCRS[\"NAD27 / UTM zone 18N\",BASEGEOGCRS[\"NAD27\","
    "DATUM[\"North American Datum 1927\",ELLIPSOID[\"Clarke 1866\",6378206.4,"
    "294.978698213898]]],CONVERSION[\"UTM zone 18N\",METHOD[\"Transverse Mercator\"],"
    "PARAMETER[\"Latitude of natural origin\",0],PARAMETER[\"Longitude of natural origin\",-75],"
    "PARAMETER[\"Scale factor at natural origin\",0.9996],PARAMETER[\"False easting\",500000],"
    "PARAMETER[\"False northing\",0]],CS[Cartesian,2],AXIS[\"easting\",east],"
    "AXIS[\"northing\",north],LENGTHUNIT[\"metre\",1]]],TARGETCRS[GEOGCRS[\"WGS 84\","
    "DATUM[\"World Geodetic System 1984\",ELLIPSOID[\"WGS 84\",6378137,298.257223563]],"
    "CS[ellipsoidal,2],AXIS[\"latitude\",north],AXIS[\"longitude\",east],"
    "ANGLEUNIT[\"degree\",0.0174532925199433]]],ABRIDGEDTRANSFORMATION[\"NAD27 to WGS 84\","
    "METHOD[\"NTv2\"],PARAMETERFILE[\"Latitude and longitude difference file\","
    "\"absent_grid.gsb\"]]]",
};
// A system already in degrees, so a world file beside it needs no projection. The size limit test
// also pads this text with blanks.
const char* const kWgs84Prj =
    "GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\",6378137.0,"
    "298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]]";

// The parser has to accept exactly six numbers on six lines and refuse anything else without
// touching its output. That strictness is what tells a world file from a .ndx file by content
// alone.
TEST(WorldFileText, SixNumbersOneALineAndNoComma) {
    struct Case {
        const char* what;
        const char* text;
        bool taken;
    };
    // Some refusals guard against lenient number parsing. "nan" is a number to `strtod`, a decimal
    // comma would stop it after the 0, and the row with two numbers on a line has the right six
    // lines but seven numbers.
    const Case cases[] = {
        {"as GDAL writes it",
         "0.0015625000\n0.0000000000\n0.0000000000\n-0.0020833333\n80.0007812500\n"
         "13.0989583333\n",
         true},
        {"CR LF, blanks around, blank lines at the end",
         "  0.0015625\r\n0\r\n0 \r\n\t-0.0020833333\r\n80.00078125\r\n13.0989583333\r\n\r\n\n",
         true},
        {"exponents, no line break at the end",
         "1.5625e-3\n0\n0\n-2.0833333e-3\n8.000078125E1\n13.1", true},
        {"five lines", "0.0015625\n0\n0\n-0.0020833\n80.0007812\n", false},
        {"seven numbers", "0.0015625\n0\n0\n-0.0020833\n80.0007812\n13.0989583\n7\n", false},
        {"two numbers on a line", "0.0015625 0\n0\n-0.0020833\n80.0007812\n13.0989583\n1\n", false},
        {"a decimal comma", "0,0015625\n0\n0\n-0,0020833\n80,0007812\n13,0989583\n", false},
        {"a .ndx line", "151,794,80.220582,12.980398,1190,113,80.264992,13.008697\n", false},
        {"a blank line between", "0.0015625\n\n0\n0\n-0.0020833\n80.0007812\n13.0989583\n", false},
        {"text after a number", "0.0015625 m\n0\n0\n-0.0020833\n80.0007812\n13.0989583\n", false},
        {"not a number", "nan\n0\n0\n-0.0020833\n80.0007812\n13.0989583\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // Starts from nonzero terms so that a refused text which had already stored its first
        // number would show in `a`.
        WorldFile world{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(ParseWorldFileText(c.text, &world), c.taken ? TRUE : FALSE) << c.what;
        if (!c.taken) {
            EXPECT_EQ(world.a, 1) << c.what << ": a refused text changed the terms";
        }
    }
    WorldFile world{};
    ASSERT_TRUE(ParseWorldFileText(cases[0].text, &world));
    EXPECT_EQ(world.a, 0.0015625);
    // The second line of the file is `d` and the third is `b`, so the order is a, d, b, e, c, f
    // and not alphabetical.
    EXPECT_EQ(world.d, 0);
    EXPECT_EQ(world.b, 0);
    EXPECT_EQ(world.e, -0.0020833333);
    EXPECT_EQ(world.c, 80.00078125);
    EXPECT_EQ(world.f, 13.0989583333);
}

// Covers what the calibration code relies on from a coordinate system: which texts open and as
// which kind, points and boxes turned into degrees, and a failed conversion that can be told apart
// by whether a missing grid caused it.
TEST(CoordinateSystems, KindsAndPlaces) {
    struct Case {
        const char* what;
        const char* text;
        int32_t kind;  // 0: not opened
    };
    // EPSG:4807 is geographic but counted in grads, so it must be reported as projected: its
    // numbers cannot be used as degrees without a conversion.
    const Case cases[] = {
        {"EPSG code in degrees", "EPSG:4326", GEOSYSTEM_DEGREES},
        {"ESRI WKT in degrees", kWgs84Prj, GEOSYSTEM_DEGREES},
        {"PROJ string without +type=crs", "+proj=longlat +datum=WGS84 +no_defs", GEOSYSTEM_DEGREES},
        {"ESRI WKT of UTM", kUtm18Prj, GEOSYSTEM_PROJECTED},
        {"EPSG code of Web Mercator", "EPSG:3857", GEOSYSTEM_PROJECTED},
        {"longitude and latitude in grads (NTF Paris)", "EPSG:4807", GEOSYSTEM_PROJECTED},
        {"garbage", "PROJCS[nonsense", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        int32_t kind = 0;
        HGEOSYSTEM system = OpenCoordinateSystem(c.text, &kind);
        EXPECT_EQ(system != nullptr, c.kind != 0) << c.what;
        if (system != nullptr) {
            EXPECT_EQ(kind, c.kind) << c.what;
        }
        // The rows that don't open pass null here, so closing has to accept null.
        CloseCoordinateSystem(system);
    }

    HGEOSYSTEM utm = OpenCoordinateSystem(kUtm18Prj, nullptr);
    ASSERT_NE(utm, nullptr);
    // The false easting on the equator is the central meridian.
    double lon = 0, lat = 0;
    ASSERT_TRUE(CoordinatesToDegrees(utm, 500000, 0, &lon, &lat));
    EXPECT_NEAR(lon, -75, 1e-9);
    EXPECT_NEAR(lat, 0, 1e-9);
    // A box symmetric about the central meridian, its northern corners furthest apart.
    double west = 0, south = 0, east = 0, north = 0;
    // The box runs 100 km either side of the false easting of 500000, so west and east must
    // average -75, which makes their sum -150.
    ASSERT_TRUE(BoxToDegrees(utm, 400000, 0, 600000, 4500000, &west, &south, &east, &north));
    EXPECT_NEAR(west + east, -150, 1e-9);
    EXPECT_NEAR(south, 0, 1e-9);
    double cornerLon = 0, cornerLat = 0;
    ASSERT_TRUE(CoordinatesToDegrees(utm, 400000, 4500000, &cornerLon, &cornerLat));
    // Meridians converge northwards, so 100 km spans about 0.9 degrees of longitude at the equator
    // but about 1.2 at the northern edge. Bounds taken from the southern corners alone would cut
    // the northern ones off.
    EXPECT_LE(west, cornerLon);
    // Along the top edge latitude is highest at the central meridian and falls towards the
    // corners, so the box may reach further north than its corner does.
    EXPECT_GE(north, cornerLat);
    EXPECT_FALSE(CoordinatesToDegrees(utm, 1e30, 1e30, &lon, &lat));
    // A filled buffer shows that the call below really writes an empty name when it returns false.
    char grid[64] = "unchanged";
    EXPECT_FALSE(MissingGridName(utm, grid, sizeof grid)) << "a point out of reach is no grid's";
    EXPECT_STREQ(grid, "");
    CloseCoordinateSystem(utm);

    // A system that needs a grid that is not installed opens, and places no point.
    for (const char* text : kAbsentGridPrjs) {
        int32_t kind = 0;
        HGEOSYSTEM shifted = OpenCoordinateSystem(text, &kind);
        ASSERT_NE(shifted, nullptr) << text;
        EXPECT_EQ(kind, GEOSYSTEM_PROJECTED) << text;
        // The conversion has to fail outright. Going on without the grid would give a position
        // that looks plausible but lacks the datum shift.
        EXPECT_FALSE(CoordinatesToDegrees(shifted, 500000, 4500000, &lon, &lat)) << text;
        EXPECT_TRUE(MissingGridName(shifted, grid, sizeof grid)) << text;
        EXPECT_STREQ(grid, "absent_grid.gsb") << text;
        CloseCoordinateSystem(shifted);
    }
}

// The eight values all differ, so a load that fails halfway and leaves even one field behind is
// noticed by `ExpectUnchanged`.
constexpr MapCalibration kPrevious = {1.5, 2.5, 3.5, 4.5, 6, 7, 8, 9};

// What a GeoTIFF's keys and tags say, as libgeotiff writes them.
struct GeoTiffKeys {
    int model;       // GTModelTypeGeoKey; 0: no keys at all
    int systemCode;  // its ProjectedCSTypeGeoKey or GeographicTypeGeoKey; 0: none
    double west, north, pixelWidth, pixelHeight;  // the upper-left corner and the pixel's size;
                                                  // no pixel size: no georeference tags
};

// A grey `width` x `height` GeoTIFF whose upper-left corner is tied to (west, north).
void WriteGeoTiff(const std::string& path, int width, int height, const GeoTiffKeys& keys) {
    // `XTIFFOpen` is used rather than `TIFFOpen` because it makes the GeoTIFF tags known to
    // libtiff; the two georeference fields set below depend on that.
    TIFF* tiff = XTIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr) << path;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    double scale[3] = {keys.pixelWidth, keys.pixelHeight, 0};
    // The first three numbers are the raster point (0, 0, 0) and the last three the ground point
    // it is tied to.
    double tie[6] = {0, 0, 0, keys.west, keys.north, 0};
    if (keys.pixelWidth != 0) {
        TIFFSetField(tiff, TIFFTAG_GEOPIXELSCALE, 3, scale);
        TIFFSetField(tiff, TIFFTAG_GEOTIEPOINTS, 6, tie);
    }
    if (keys.model != 0) {
        GTIF* tags = GTIFNew(tiff);
        GTIFKeySet(tags, GTModelTypeGeoKey, TYPE_SHORT, 1, keys.model);
        // With pixels as areas, raster point (0, 0) is the outer corner of the first pixel and not
        // its centre. A west of 80 is therefore the image's edge, with no half pixel to take off
        // as in a world file.
        GTIFKeySet(tags, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
        if (keys.systemCode != 0) {
            GTIFKeySet(
                tags,
                keys.model == ModelTypeProjected ? ProjectedCSTypeGeoKey : GeographicTypeGeoKey,
                TYPE_SHORT, 1, keys.systemCode);
        }
        // Copies the keys into the TIFF's own tags. It has to come before `GTIFFree`, which would
        // otherwise drop them unwritten.
        GTIFWriteKeys(tags);
        GTIFFree(tags);
    }
    std::vector<unsigned char> row(width, 128);
    for (int r = 0; r < height; ++r) TIFFWriteScanline(tiff, row.data(), r, 0);
    XTIFFClose(tiff);
}

// Gives the tests a fake front end that records message boxes, a scratch folder, a known
// calibration to compare with and a map of 64 x 48 pixels. The order in `SetUp` matters: boxes are
// cleared after the main window has started, so a test sees only those its own load raises.
class Georeference : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
        MakeFolder("georeference");
        appState.calibration = kPrevious;
        MapOfSize(64, 48);
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    // The size set here feeds the result: a world file holds no image size, so the far corners of
    // the calibration come from the installed surface. A test that needs another size calls this
    // before loading.
    void MapOfSize(int width, int height) {
        InstallMapSurface(CreateBitmap(width, height, 1, 32, nullptr));
    }
    // Takes the terms in the order of the file's lines. Twelve decimals keep the rounding of
    // degrees far below the 1e-9 the tests allow.
    static std::string Terms(double a, double d, double b, double e, double c, double f) {
        char text[256];
        std::snprintf(text, sizeof text, "%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n%.12f\n", a, d, b, e,
                      c, f);
        return text;
    }
    static void ExpectUnchanged(const char* what) {
        // Exact comparison is right here, since an untouched calibration is a plain copy of
        // `kPrevious` with nothing computed.
        const MapCalibration& c = appState.calibration;
        EXPECT_TRUE(c.x1 == kPrevious.x1 && c.y1 == kPrevious.y1 && c.x2 == kPrevious.x2 &&
                    c.y2 == kPrevious.y2 && c.lat1 == kPrevious.lat1 && c.lon1 == kPrevious.lon1 &&
                    c.lat2 == kPrevious.lat2 && c.lon2 == kPrevious.lon2)
            << what;
    }

    testing_support::FakeFrontEnd frontEnd;
};

// 64 x 48 pixels from 80.0 to 80.1 E and 13.0 to 13.1 N: pixel centres half a pixel in.
constexpr double kA = 0.1 / 64;
// Negative because rows run southwards while latitude grows northwards.
constexpr double kE = -0.1 / 48;

TEST_F(Georeference, AWorldFileInDegreesGivesItsCornersAndEveryPixelItsOwn) {
    // The last two terms place the centre of the upper-left pixel, half a pixel inside the map's
    // corner: 80 + 0.0015625 / 2 = 80.00078125 east, and 13.1 - 0.0020833 / 2 = 13.0989583 north.
    const std::u16string path = Write("map.pgw", Terms(kA, 0, 0, kE, 80 + kA / 2, 13.1 + kE / 2));
    ASSERT_TRUE(LoadCalibrationOrReport(path.c_str()));
    EXPECT_TRUE(frontEnd.boxes.empty());
    const MapCalibration& c = appState.calibration;
    // The first point is the lower-left corner (0, 48) and the second the upper-right (64, 0).
    // Both are outer corners, so the half pixel is taken off again: 80.00078125 - 0.00078125 gives
    // 80.0.
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.y1, 48);
    EXPECT_EQ(c.x2, 64);
    EXPECT_EQ(c.y2, 0);
    EXPECT_NEAR(c.lon1, 80.0, 1e-9);
    EXPECT_NEAR(c.lat1, 13.0, 1e-9);
    EXPECT_NEAR(c.lon2, 80.1, 1e-9);
    EXPECT_NEAR(c.lat2, 13.1, 1e-9);
    // Each pixel's centre, and points a quarter pixel either side of it, are in that pixel.
    int wrong = 0;
    for (int row = 0; row < 48; ++row) {
        for (int column = 0; column < 64; ++column) {
            // A quarter pixel either side of the centre catches a shift of half a pixel, which the
            // centres alone might hide by rounding.
            for (double q : {-0.25, 0.0, 0.25}) {
                const ImagePixel p =
                    ProjectToPixel(13.1 + kE / 2 + (row + q) * kE, 80 + kA / 2 + (column + q) * kA);
                // Counting the misses gives one failure instead of up to 9216, which is 48 x 64 x
                // 3 points.
                wrong += p.x != column || p.y != row;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Georeference, RefusedWorldFilesLeaveTheCalibrationAndSayCantRead) {
    // These terms load when no .prj stands beside them, so in the rows that use them only the .prj
    // can be the reason for refusal.
    const std::string degrees = Terms(kA, 0, 0, kE, 80 + kA / 2, 13.1 + kE / 2);
    // A system in degrees, as long as a .prj may be and a byte more.
    const std::string fiveLines = "4\n0\n0\n-0.0020833\n80.0007812\n";
    // Only blanks are added, so the text still describes a system in degrees and its length of
    // `kMostPrjBytes` + 1 is the one thing wrong with it. The string has to outlive the table,
    // which keeps a bare pointer to its characters.
    const std::string largePrj =
        kWgs84Prj + std::string(kMostPrjBytes + 1 - std::strlen(kWgs84Prj), ' ');
    struct Case {
        const char* what;
        std::string world;
        const char* prj;  // null: no .prj beside it
        const char* extension = "wld";
    };
    // The extensions pgw, TFW and jpegw check that a world file is known by its name in several
    // spellings and in capitals. Such a file must be refused, not handed on to the .ndx reader,
    // which could change the calibration.
    const Case cases[] = {
        {"a rotation term of the columns", Terms(kA, 1e-6, 0, kE, 80, 13.1), nullptr},
        {"a rotation term of the rows", Terms(kA, 0, 1e-6, kE, 80, 13.1), nullptr},
        {"pixels without width", Terms(0, 0, 0, kE, 80, 13.1), nullptr},
        {"metres with no .prj to say so", Terms(10, 0, 0, -10, 583005, 4507995), nullptr},
        {"a .prj PROJ cannot read", degrees, "PROJCS[\"nothing\"]"},
        {"an empty .prj", degrees, ""},
        {"a .prj past the size limit", degrees, largePrj.c_str()},
        // Named as world files, these are no .ndx text either.
        {"a pixel width that is not a number", "nan\n0\n0\n-0.002\n80\n13.1\n", nullptr},
        {"an infinite pixel height", "0.0015\n0\n0\n-inf\n80\n13.1\n", nullptr, "pgw"},
        {"five lines", fiveLines, nullptr, "TFW"},
        {"words", "the map of the town\n", nullptr, "jpegw"},
    };
    int k = 0;
    for (const Case& c : cases) {
        // A stem of its own for each row keeps the .prj of an earlier row from being found beside
        // a later world file.
        const std::string stem = "refused" + std::to_string(k++);
        const std::u16string path = Write(stem + "." + c.extension, c.world);
        if (c.prj != nullptr) Write(stem + ".prj", c.prj);
        // Restored for each row so that one failure doesn't make the rows after it fail too.
        appState.calibration = kPrevious;
        frontEnd.boxes.clear();
        EXPECT_FALSE(LoadCalibrationOrReport(path.c_str())) << c.what;
        ExpectUnchanged(c.what);
        EXPECT_EQ(frontEnd.BoxTexts(), (std::vector<std::string>{"Error: can't read ndx file"}))
            << c.what;
    }
    // Under another name the same text is read as a .ndx file of one field.
    const std::u16string ndx = Write("five.ndx", fiveLines);
    EXPECT_FALSE(LoadCalibration(ndx.c_str()));
    // The .ndx reader stores fields as it goes: the first line, "4", reaches `x1` and the others
    // keep their old values. A world file, in contrast, is taken whole or not at all.
    EXPECT_EQ(appState.calibration.x1, 4);
    EXPECT_EQ(appState.calibration.y1, kPrevious.y1);
}

TEST_F(Georeference, AProjectedMapIsTakenWithinOnePixelOfProjAtItsCorners) {
    // 256 x 192 pixels of 10 m beside the central meridian: the grid hardly turns there.
    MapOfSize(256, 192);
    // 498725 and 4507995 are the centre of the first pixel, 5 m inside the corner at 498720,
    // 4508000. The map is 2560 m wide and so ends at 501280, which puts the central meridian at
    // 500000 in its middle.
    const std::u16string path = Write("utm.tfw", Terms(10, 0, 0, -10, 498725, 4507995));
    Write("utm.prj", kUtm18Prj);
    GeoreferenceFault fault{-1, ""};
    ASSERT_EQ(ReadCalibrationFile(path.c_str(), &fault), kCalibrationLoaded);
    EXPECT_LE(fault.offPixels, 1.0);
    HGEOSYSTEM utm = OpenCoordinateSystem(kUtm18Prj, nullptr);
    ASSERT_NE(utm, nullptr);
    // The four corners, where two points fit a projected grid worst, and the middle of the map.
    const double corners[5][2] = {{0, 0}, {256, 0}, {0, 192}, {256, 192}, {128, 96}};
    for (const auto& corner : corners) {
        double lon = 0, lat = 0;
        ASSERT_TRUE(CoordinatesToDegrees(utm, 498720 + corner[0] * 10, 4508000 - corner[1] * 10,
                                         &lon, &lat));
        const ImagePixel p = ProjectToPixel(lat, lon);
        // One pixel of slack matches the limit the loader holds itself to. It also covers the
        // whole-number pixel of a point that lies right on an edge, such as column 256.
        EXPECT_LE(std::abs(p.x - corner[0]), 1) << corner[0] << "," << corner[1];
        EXPECT_LE(std::abs(p.y - corner[1]), 1) << corner[0] << "," << corner[1];
    }
    CloseCoordinateSystem(utm);
}

// The refusal has to say which grid is missing, since the user can act on that, instead of giving
// the general message. The three texts put the grid name in different places, and all must lead to
// the same box.
TEST_F(Georeference, ASystemThatNeedsAGridNotInstalledIsRefusedWithItsName) {
    int k = 0;
    for (const char* prj : kAbsentGridPrjs) {
        const std::string stem = "shifted" + std::to_string(k++);
        const std::u16string path = Write(stem + ".wld", Terms(10, 0, 0, -10, 498725, 4507995));
        Write(stem + ".prj", prj);
        appState.calibration = kPrevious;
        frontEnd.boxes.clear();
        EXPECT_FALSE(LoadCalibrationOrReport(path.c_str())) << prj;
        ExpectUnchanged(prj);
        EXPECT_EQ(frontEnd.BoxTexts(),
                  (std::vector<std::string>{"Error: can't read ndx file: its coordinate system "
                                            "needs the grid absent_grid.gsb, which is not "
                                            "installed"}))
            << prj;
    }
}

TEST_F(Georeference, AMapTooLargeForTwoPointsIsRefusedWithItsError) {
    // 200 km square of UTM two degrees off the central meridian: the grid turns by a degree.
    MapOfSize(2000, 2000);
    // With pixels of 100 m the west edge is at 300000 and the east edge at 500000, so the map lies
    // wholly on one side of the central meridian and the turning of the grid doesn't cancel out.
    const std::u16string path = Write("wide.wld", Terms(100, 0, 0, -100, 300050, 4599950));
    Write("wide.prj", kUtm18Prj);
    GeoreferenceFault fault{};
    EXPECT_EQ(ReadCalibrationFile(path.c_str(), &fault), kCalibrationTooFar);
    // Well past the limit of one pixel, so the refusal doesn't hang on a borderline rounding.
    EXPECT_GT(fault.offPixels, 5.0);
    ExpectUnchanged("by ReadCalibrationFile");

    EXPECT_FALSE(LoadCalibrationOrReport(path.c_str()));
    char figure[32];
    // The expected text is built from the error of the first call, so the message must report the
    // same measurement to one decimal and not a rounded or recomputed one.
    std::snprintf(figure, sizeof figure, "%.1f", fault.offPixels);
    EXPECT_EQ(frontEnd.BoxTexts(),
              (std::vector<std::string>{
                  std::string("Error: map too large for two calibration points: its corners "
                              "would be off by ") +
                  figure + " pixels (at most 1)"}));
    ExpectUnchanged("by the dialog's load");
}

// Puts another file under the chosen name just after the loader has opened it. The tags must come
// from the file already open, so the result is that of the first file and the name is opened only
// once.
TEST_F(Georeference, AGeoTiffIsReadOnTheFileOpenedWhateverItsNameNamesNext) {
    const std::string chosen = folder + "/chosen.tif";
    const std::string other = folder + "/other.tif";
    struct Case {
        const char* what;
        void (*put)(const std::string& path);  // what is renamed onto the chosen name
    };
    const Case cases[] = {
        {"another GeoTIFF",
         [](const std::string& path) {
             // Tied to 10 E, 50 N, far from the first file's 80 E, 13.1 N, so a second opening by
             // name would show in the longitude. Model 2 is geographic, in degrees.
             WriteGeoTiff(path, 64, 48, {2, 4326, 10, 50, kA, -kE});
         }},
        // Opened by name it would wait for a writer for ever.
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
    };
    for (const Case& c : cases) {
        WriteGeoTiff(chosen, 64, 48, {2, 4326, 80, 13.1, kA, -kE});
        c.put(other);
        appState.calibration = kPrevious;
        // Has to be armed right before the load, after both files are written, because the next
        // opening of the chosen name triggers the swap.
        testing_support::SwapAfterNextOpen(chosen, other);
        const std::u16string path = platform::FromUtf8(chosen);
        GeoreferenceFault fault{};
        EXPECT_EQ(ReadCalibrationFile(path.c_str(), &fault), kCalibrationLoaded) << c.what;
        EXPECT_EQ(testing_support::OpensOfSwappedName(), 1) << c.what;
        EXPECT_NEAR(appState.calibration.lon1, 80.0, 1e-9) << c.what;
        EXPECT_NEAR(appState.calibration.lat2, 13.1, 1e-9) << c.what;
        // Clears the swapped-in file so that the next round writes a fresh one. The other name is
        // free again by then, since the swap renamed it away, and `mkfifo` would fail on a name
        // that exists.
        std::remove(chosen.c_str());
    }
}

// The keys decide how the tie point is understood. Without any keys the numbers are taken as
// degrees, but keys that name an unusable system must lead to refusal and not fall back to that
// reading.
TEST_F(Georeference, AGeoTiffIsTakenByItsKeysOrRefusedWhole) {
    struct Case {
        const char* what;
        GeoTiffKeys keys;
        bool taken;
    };
    // 64 x 48 pixels of 10 m beside the central meridian of UTM zone 18 N, or of degrees. The
    // refused ones hold numbers that would pass for degrees.
    const Case cases[] = {
        {"projected, UTM zone 18 N", {ModelTypeProjected, 32618, 498720, 4508000, 10, 10}, true},
        {"in degrees, WGS 84", {ModelTypeGeographic, 4326, 80, 13.1, kA, -kE}, true},
        {"no keys: in degrees", {0, 0, 80, 13.1, kA, -kE}, true},
        {"projected in a system no register holds",
         {ModelTypeProjected, 65000, 80, 13.1, kA, -kE},
         false},
        {"projected in a system of its own that it does not define",
         {ModelTypeProjected, KvUserDefined, 80, 13.1, kA, -kE},
         false},
        {"geocentric", {ModelTypeGeocentric, 0, 80, 13.1, kA, -kE}, false},
        {"a TIFF without a georeference", {0, 0, 0, 0, 0, 0}, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string name = folder + "/keys" + std::to_string(k++) + ".tif";
        WriteGeoTiff(name, 64, 48, c.keys);
        const std::u16string path = platform::FromUtf8(name);
        appState.calibration = kPrevious;
        frontEnd.boxes.clear();
        EXPECT_EQ(LoadCalibrationOrReport(path.c_str()), c.taken ? TRUE : FALSE) << c.what;
        if (c.taken) {
            EXPECT_TRUE(frontEnd.boxes.empty()) << c.what;
            // The second point's column is the width of the map, which shows that the calibration
            // was replaced, as `kPrevious` holds another value there.
            EXPECT_EQ(appState.calibration.x2, 64) << c.what;
        } else {
            ExpectUnchanged(c.what);
            EXPECT_EQ(frontEnd.BoxTexts(), (std::vector<std::string>{"Error: can't read ndx file"}))
                << c.what;
        }
    }
}

// libgeotiff turns a system the file defines itself into a PROJ string in fixed buffers; an
// ellipsoid of absurd size would overrun them. Its numbers are left out: the file is taken as
// plain degrees.
TEST_F(Georeference, AGeoTiffsOwnSystemWithNumbersBeyondReasonIsReadWithoutThem) {
    const std::string name = folder + "/absurd.tif";
    // Written without keys first, as the helper can set only a model and one code. The keys of the
    // file's own system are added in the second opening.
    WriteGeoTiff(name, 64, 48, {0, 0, 80, 13.1, kA, -kE});
    TIFF* tiff = XTIFFOpen(name.c_str(), "r+");
    ASSERT_NE(tiff, nullptr);
    GTIF* tags = GTIFNew(tiff);
    GTIFKeySet(tags, GTModelTypeGeoKey, TYPE_SHORT, 1, ModelTypeGeographic);
    GTIFKeySet(tags, GTRasterTypeGeoKey, TYPE_SHORT, 1, RasterPixelIsArea);
    // System, datum and ellipsoid are all marked as user-defined, so no register supplies the
    // ellipsoid and the two axis lengths below are what describes it.
    GTIFKeySet(tags, GeographicTypeGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(tags, GeogGeodeticDatumGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(tags, GeogEllipsoidGeoKey, TYPE_SHORT, 1, KvUserDefined);
    GTIFKeySet(tags, GeogSemiMajorAxisGeoKey, TYPE_DOUBLE, 1, 1e300);
    GTIFKeySet(tags, GeogSemiMinorAxisGeoKey, TYPE_DOUBLE, 1, 1e300);
    GTIFWriteKeys(tags);
    GTIFFree(tags);
    // The file already has a directory, so the changed tags need it written anew; the pixels stay
    // as they are.
    TIFFRewriteDirectory(tiff);
    XTIFFClose(tiff);
    const std::u16string path = platform::FromUtf8(name);
    EXPECT_EQ(LoadCalibrationOrReport(path.c_str()), TRUE);
    EXPECT_TRUE(frontEnd.boxes.empty());
    // The tie point's 80 degrees come through unchanged, which shows that only the absurd
    // ellipsoid was dropped and not the georeference.
    EXPECT_NEAR(appState.calibration.lon1, 80.0, 1e-9);
}

TEST_F(Georeference, AWorldFileWithADegreePrjIsReadAsDegrees) {
    const std::string world = Terms(kA, 0, 0, kE, 80 + kA / 2, 13.1 + kE / 2);
    // The two world files have different stems, so the .prj written later stands beside the second
    // one only.
    const std::u16string bare = Write("bare.wld", world);
    ASSERT_TRUE(LoadCalibration(bare.c_str()));
    const MapCalibration without = appState.calibration;
    // Without this, a second load that returned true but stored nothing would pass on the values
    // left by the first.
    appState.calibration = kPrevious;
    const std::u16string withPrj = Write("named.wld", world);
    Write("named.prj", kWgs84Prj);
    ASSERT_TRUE(LoadCalibration(withPrj.c_str()));
    // Compared exactly and not within a tolerance: a system in degrees must give the very same
    // numbers as no .prj, with no rounding from a conversion.
    EXPECT_EQ(appState.calibration.lon1, without.lon1);
    EXPECT_EQ(appState.calibration.lat1, without.lat1);
    EXPECT_EQ(appState.calibration.lon2, without.lon2);
    EXPECT_EQ(appState.calibration.lat2, without.lat2);
}

}  // namespace
