// Loading a map image with its calibration through the file dialogs, the refusals that keep the
// current map, and the map clear of an image map, on image files written here and by
// ImageMagick.
#include "map/map_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "platform/windows/window_table.h"
#include "shape/map_clear.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/image_magick.h"
#include "tests/unit/png_headers.h"
#include "tests/unit/scratch_files.h"

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr uint32_t kGreen = 0xFF00FF00u;  // the cursor with a fix

// Larger than the screen, so that a view centred on it shows no black edge.
constexpr int kMapWidth = 400;
constexpr int kMapHeight = 480;

// A map whose pixels tell their position and, by `tone`, which map they belong to; none is
// the cursor's green.
uint32_t MapPixel(int x, int y, int tone) {
    return 0xFF000000u | static_cast<uint32_t>((x & 0xFF) << 16) |
           static_cast<uint32_t>((y & 0xFF) << 8) | static_cast<uint32_t>(tone);
}
constexpr int kFirstTone = 40;
constexpr int kSecondTone = 90;

QImage PatternImage(int width, int height, int tone) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image.setPixel(x, y, MapPixel(x, y, tone));
    }
    return image;
}

const std::string kNdxLine = "10,470,80.0,13.0,390,10,80.2,13.1\n";
constexpr MapCalibration kNdxCalibration = {13.0, 80.0, 13.1, 80.2, 10, 470, 390, 10};
// Unlike the defaults and the file above, so that a test sees whether a load replaced it.
constexpr MapCalibration kPrevious = {-1.5, -2.5, -3.5, -4.5, -6, -7, -8, -9};

void ExpectCalibration(const MapCalibration& got, const MapCalibration& want) {
    EXPECT_EQ(got.lat1, want.lat1);
    EXPECT_EQ(got.lon1, want.lon1);
    EXPECT_EQ(got.lat2, want.lat2);
    EXPECT_EQ(got.lon2, want.lon2);
    EXPECT_EQ(got.x1, want.x1);
    EXPECT_EQ(got.y1, want.y1);
    EXPECT_EQ(got.x2, want.x2);
    EXPECT_EQ(got.y2, want.y2);
}

std::string Utf8(const WCHAR* text) {
    return platform::ToUtf8(text);
}

class MapImage : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(kScreenWidth, kScreenHeight);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        frontEnd.boxes.clear();  // the driving warning
        MakeFolder("map-image");
        appState.calibration = kPrevious;
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    std::u16string WriteMap(const std::string& name, const char* format, int tone = kFirstTone) {
        EXPECT_TRUE(PatternImage(kMapWidth, kMapHeight, tone)
                        .save(QString::fromStdString(folder + "/" + name), format));
        return Path(name);
    }

    // "Load" answered with these names in turn (an empty one cancels that dialog).
    BOOL Load(std::vector<std::u16string> answers) {
        frontEnd.fileAnswers.assign(answers.begin(), answers.end());
        frontEnd.fileDialogs.clear();
        frontEnd.boxes.clear();
        BOOL loaded = OpenMapImage(window);
        EXPECT_TRUE(frontEnd.fileAnswers.empty()) << "a dialog the test expected did not open";
        return loaded;
    }
    // A map loaded and painted once, centred, so that the view knows its size.
    void LoadFirstMap() {
        std::u16string map = WriteMap("first.bmp", "BMP");
        std::u16string ndx = Write("first.ndx", kNdxLine);
        ASSERT_TRUE(Load({map, ndx}));
        Centre();
        PaintMapView(window);
    }
    void Centre() {
        appState.view.viewCenterX = kMapWidth / 2;
        appState.view.viewCenterY = kMapHeight / 2;
    }
    // A backup image of a generated map, as the shapefile renderer leaves one.
    void AddBackupImage() {
        std::u16string backup = WriteMap("backup.png", "PNG", 7);
        appState.backupSurfaceBitmap = SHLoadImageFile(backup.c_str());
        appState.backupSurfaceDc = CreateCompatibleDC(nullptr);
        ASSERT_NE(SelectObject(appState.backupSurfaceDc, appState.backupSurfaceBitmap), nullptr);
        appState.generatedMap = 1;
    }
    // Paints with a fix and the track on, which stamps the cursor onto the map.
    void StampTrack() {
        appState.fixValid = 1;
        appState.trackOn = 1;
        PaintMapView(window);
        ASSERT_EQ(MapAt(kMapWidth / 2, kMapHeight / 2), kGreen);
    }

    uint32_t MapAt(int x, int y) const {
        const DrawingContext* map = appState.mapSurfaceDc;
        return (*map->pixels)[static_cast<size_t>(y * map->width + x)];
    }
    // Map pixels that differ from map `tone` (the whole map must have its size).
    int WrongMapPixels(int tone) const {
        const DrawingContext* map = appState.mapSurfaceDc;
        if (map == nullptr || map->width != kMapWidth || map->height != kMapHeight) return -1;
        int wrong = 0;
        for (int y = 0; y < kMapHeight; ++y) {
            for (int x = 0; x < kMapWidth; ++x) wrong += MapAt(x, y) != MapPixel(x, y, tone);
        }
        return wrong;
    }
    uint32_t ScreenAt(int x, int y) const {
        platform::ScreenImage screen = platform::Screen();
        return (*screen.pixels)[static_cast<size_t>(y * screen.width + x)];
    }
    static size_t LiveDcs() { return platform::Drawing().memoryDcs.size(); }
    static size_t LiveBitmaps() { return platform::Drawing().bitmaps.size(); }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
};

TEST_F(MapImage, LoadsTheImageAndItsCalibrationAndTheViewShowsIt) {
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        std::string name = std::string("map.") + format;
        std::u16string map = WriteMap(name, format);
        std::u16string ndx = Write("map.ndx", kNdxLine);
        appState.calibration = kPrevious;

        EXPECT_EQ(Load({map, ndx}), TRUE);
        EXPECT_TRUE(frontEnd.boxes.empty());
        EXPECT_EQ(appState.mapLoaded, 1);
        EXPECT_EQ(appState.generatedMap, 0);
        EXPECT_EQ(Utf8(appState.mapImagePath), folder + "/" + name);
        EXPECT_EQ(Utf8(appState.calibrationPath), folder + "/map.ndx");
        ExpectCalibration(appState.calibration, kNdxCalibration);
        EXPECT_EQ(WrongMapPixels(kFirstTone), 0);

        // The size comes from the bitmap at the next paint; the screen shows the map around
        // the view centre, whose top-left lies half a screen up and left of it.
        Centre();
        PaintMapView(window);
        EXPECT_EQ(appState.imageWidth, kMapWidth);
        EXPECT_EQ(appState.imageHeight, kMapHeight);
        const int left = kMapWidth / 2 - kScreenWidth / 2;
        const int top = kMapHeight / 2 - kScreenHeight / 2;
        const std::pair<int, int> corners[] = {{0, 0}, {239, 0}, {17, 301}, {239, 319}};
        for (auto [x, y] : corners) {
            EXPECT_EQ(ScreenAt(x, y), MapPixel(left + x, top + y, kFirstTone)) << x << "," << y;
        }
    }
}

TEST_F(MapImage, TheDialogsAskForTheImageThenItsCalibration) {
    std::u16string map = WriteMap("map.bmp", "BMP");
    std::u16string ndx = Write("map.ndx", kNdxLine);
    ASSERT_TRUE(Load({map, ndx}));
    ASSERT_EQ(frontEnd.fileDialogs.size(), 2u);

    const platform::FileDialogRequest& image = frontEnd.fileDialogs[0];
    EXPECT_EQ(image.owner, window);
    EXPECT_EQ(image.title, u"Open File");
    EXPECT_EQ(image.name, u"home.bmp");
    EXPECT_EQ(image.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST));
    EXPECT_EQ(image.maxName, 259u);
    EXPECT_EQ(image.defaultExtension, u"");
    EXPECT_EQ(image.initialDirectory, u"");
    // The program's own four first, then the other images and the tile pyramids it reads today.
    const char16_t* const expected[][2] = {
        {u"(*.BMP)", u"*.BMP"},
        {u"(*.bmp)", u"*.bmp"},
        {u"(*.jpg)", u"*.jpg"},
        {u"(*.gif)", u"*.gif"},
        {u"(*.png *.PNG)", u"*.png;*.PNG"},
        {u"(*.tif *.tiff *.TIF *.TIFF)", u"*.tif;*.tiff;*.TIF;*.TIFF"},
        {u"(*.mbtiles)", u"*.mbtiles"},
        {u"(*.gpkg)", u"*.gpkg"},
        {u"(tile folder)", u"tilemapresource.xml;metadata.json"},
        {u"All files", u"*"}};
    ASSERT_EQ(image.filters.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(image.filters[i].label, expected[i][0]);
        EXPECT_EQ(image.filters[i].pattern, expected[i][1]);
    }

    const platform::FileDialogRequest& calibration = frontEnd.fileDialogs[1];
    EXPECT_EQ(calibration.owner, window);
    EXPECT_EQ(calibration.title, u"Open File");
    EXPECT_EQ(calibration.name, u"home.ndx");
    EXPECT_EQ(calibration.flags, static_cast<DWORD>(OFN_EXPLORER | OFN_FILEMUSTEXIST));
    EXPECT_EQ(calibration.maxName, 259u);
    ASSERT_EQ(calibration.filters.size(), 4u);
    EXPECT_EQ(calibration.filters[0].label, u"(*.ndx)");
    EXPECT_EQ(calibration.filters[0].pattern, u"*.ndx");
    EXPECT_EQ(calibration.filters[1].pattern, u"*.wld;*.bpw;*.jgw;*.gfw;*.pgw;*.tfw");
    EXPECT_EQ(calibration.filters[2].pattern, u"*.tif;*.tiff");
    EXPECT_EQ(calibration.filters[3].label, u"All files");
    // It opens beside the image just chosen.
    const std::u16string folder = map.substr(0, map.rfind(u'/') + 1);
    EXPECT_EQ(calibration.initialDirectory, folder);

    // The next load offers the names confirmed last, the calibration's in the image's folder.
    ASSERT_TRUE(Load({map, ndx}));
    ASSERT_EQ(frontEnd.fileDialogs.size(), 2u);
    EXPECT_EQ(frontEnd.fileDialogs[0].name, map);
    EXPECT_EQ(frontEnd.fileDialogs[1].name, u"map.ndx");
    EXPECT_EQ(frontEnd.fileDialogs[1].initialDirectory, folder);
}

// Blocks of 50 x 40 pixels, 96 colours in all: few enough for a GIF's palette, and a JPEG keeps
// each block's colour at its centre.
uint32_t BlockPixel(int x, int y) {
    return 0xFF00005Au | static_cast<uint32_t>(x / 50 * 30) << 16 |
           static_cast<uint32_t>(y / 40 * 20) << 8;
}

TEST_F(MapImage, EachFormatWrittenByImageMagickLoadsAndShows) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed";
    // The map as a binary PPM, which ImageMagick writes in each format.
    std::string ppm =
        "P6\n" + std::to_string(kMapWidth) + " " + std::to_string(kMapHeight) + "\n255\n";
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) {
            uint32_t p = BlockPixel(x, y);
            ppm += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        }
    }
    Write("map.ppm", ppm);
    std::u16string ndx = Write("map.ndx", kNdxLine);
    struct Case {
        const char* output;  // ImageMagick's format prefix and the file name
        int tolerance;       // largest channel error: a JPEG is lossy
    };
    const Case cases[] = {
        {"BMP3:map.bmp", 0}, {"JPEG:map.jpg", 8}, {"GIF:map.gif", 0}, {"PNG24:map.png", 0}};
    const int left = kMapWidth / 2 - kScreenWidth / 2;
    const int top = kMapHeight / 2 - kScreenHeight / 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        std::string command = "cd " + folder + " && convert map.ppm -quality 95 " + c.output;
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::u16string map = Path(std::strchr(c.output, ':') + 1);
        ASSERT_TRUE(Load({map, ndx}));
        EXPECT_TRUE(frontEnd.boxes.empty());
        Centre();
        PaintMapView(window);
        EXPECT_EQ(appState.imageWidth, kMapWidth);
        EXPECT_EQ(appState.imageHeight, kMapHeight);
        // The centre of every block on the screen; the one under the cursor is left out.
        int worst = 0, seen = 0;
        for (int mapY = 20; mapY < kMapHeight; mapY += 40) {
            for (int mapX = 25; mapX < kMapWidth; mapX += 50) {
                const int x = mapX - left, y = mapY - top;
                if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
                if (std::abs(x - kScreenWidth / 2) <= 3 && std::abs(y - kScreenHeight / 2) <= 3)
                    continue;
                ++seen;
                const uint32_t got = ScreenAt(x, y), want = BlockPixel(mapX, mapY);
                for (int shift : {0, 8, 16}) {
                    worst = std::max(worst, std::abs(static_cast<int>((got >> shift) & 0xFF) -
                                                     static_cast<int>((want >> shift) & 0xFF)));
                }
            }
        }
        EXPECT_GE(seen, 20);
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(MapImage, ACancelledImageDialogChangesNothing) {
    LoadFirstMap();
    AddBackupImage();
    appState.calibration = kPrevious;
    HBITMAP surface = appState.mapSurfaceBitmap;
    HDC surfaceDc = appState.mapSurfaceDc;
    HBITMAP backup = appState.backupSurfaceBitmap;
    const std::u16string path = appState.mapImagePath;

    EXPECT_EQ(Load({u""}), FALSE);
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't open file"});
    EXPECT_EQ(frontEnd.fileDialogs.size(), 1u);  // no .ndx dialog
    EXPECT_EQ(appState.mapSurfaceBitmap, surface);
    EXPECT_EQ(appState.mapSurfaceDc, surfaceDc);
    EXPECT_EQ(appState.backupSurfaceBitmap, backup);
    EXPECT_EQ(appState.generatedMap, 1);
    EXPECT_EQ(appState.mapImagePath, path);
    ExpectCalibration(appState.calibration, kPrevious);
    EXPECT_EQ(WrongMapPixels(kFirstTone), 0);
}

// A name that cannot be opened, or a file that is no image the decoder reads, is refused
// before anything is released: the map on screen, its backup, mapLoaded and the image size
// stay, and no .ndx dialog opens. Only mapImagePath holds the new name.
TEST_F(MapImage, AFileThatCannotBeReadOrDecodedIsRefusedKeepingTheMap) {
    const std::string png = PatternImage(kMapWidth, kMapHeight, kSecondTone)
                                    .save(QString::fromStdString(folder + "/whole.png"), "PNG")
                                ? ReadBytes("whole.png")
                                : std::string();
    ASSERT_GT(png.size(), 100u);
    struct Case {
        const char* what;
        std::u16string path;
    };
    const Case cases[] = {
        {"a missing file", Path("missing.bmp")},
        {"an empty file", Write("empty.bmp", "")},
        {"text under an image's name", Write("notes.bmp", "151,794,80.22,12.98\n")},
        {"a PNG cut short", Write("cut.png", png.substr(0, png.size() / 2))},
        {"a BMP header and nothing else",
         Write("header.bmp", std::string("BM\x36\x00\x00\x00", 6))},
    };

    // With no map yet the start screen stays.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load({c.path}), FALSE);
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't read file"});
        EXPECT_EQ(frontEnd.fileDialogs.size(), 1u);
        EXPECT_EQ(appState.mapLoaded, 0);
        EXPECT_EQ(appState.mapSurfaceDc, nullptr);
        EXPECT_EQ(appState.mapImagePath, c.path);
    }

    LoadFirstMap();
    AddBackupImage();
    StampTrack();
    appState.calibration = kPrevious;
    const size_t dcs = LiveDcs(), bitmaps = LiveBitmaps();
    HBITMAP surface = appState.mapSurfaceBitmap;
    HBITMAP backup = appState.backupSurfaceBitmap;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load({c.path}), FALSE);
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't read file"});
        EXPECT_EQ(frontEnd.fileDialogs.size(), 1u);
        EXPECT_EQ(appState.mapLoaded, 1);
        EXPECT_EQ(appState.generatedMap, 1);
        EXPECT_EQ(appState.mapSurfaceBitmap, surface);
        EXPECT_EQ(appState.backupSurfaceBitmap, backup);
        EXPECT_EQ(LiveDcs(), dcs);
        EXPECT_EQ(LiveBitmaps(), bitmaps);
        EXPECT_EQ(appState.mapImagePath, c.path);
        ExpectCalibration(appState.calibration, kPrevious);
        // The map keeps what was drawn on it, and the view its size.
        EXPECT_EQ(MapAt(kMapWidth / 2, kMapHeight / 2), kGreen);
        PaintMapView(window);
        EXPECT_EQ(appState.imageWidth, kMapWidth);
        EXPECT_EQ(appState.imageHeight, kMapHeight);
    }
}

// An image whose header claims more pixels than a map image can hold is refused with the
// limit and the command that makes a tiled map of it; one within the limit that fails to
// decode is still a file that cannot be read.
TEST_F(MapImage, AnImageAboveTheBudgetIsRefusedWithTheWayToATiledMap) {
    const std::string bmpHeader = [] {
        std::string b(54, '\0');
        b[0] = 'B';
        b[1] = 'M';
        const auto put = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (8 * k));
        };
        put(2, 54);
        put(10, 54);
        put(14, 40);
        put(18, 12000);
        put(22, 9000);
        b[26] = 1;
        b[28] = 24;
        return b;
    }();
    // A grey TIFF of one strip without georeference: no tiled map, an image too large.
    const std::string tiffHeader = [] {
        std::string t = std::string("II*\0\x08\0\0\0", 8);
        const auto put = [&](uint32_t v, int bytes) {
            for (int k = 0; k < bytes; ++k) t += static_cast<char>(v >> (8 * k));
        };
        const uint16_t tags[][2] = {{256, 12000}, {257, 9000}, {258, 8},    {259, 1},   {262, 1},
                                    {273, 200},   {277, 1},    {278, 9000}, {279, 1000}};
        put(9, 2);
        for (const auto& tag : tags) {
            put(tag[0], 2);
            put(tag[0] == 273 || tag[0] == 279 ? 4 : 3, 2);  // LONG or SHORT
            put(1, 4);
            put(tag[1], 4);
        }
        put(0, 4);
        t.resize(1200, '\0');
        return t;
    }();
    const struct {
        const char* what;
        std::u16string path;
        const char* text;
    } cases[] = {
        {"RGB 8192 x 8192", Write("big.png", testing_support::PngClaiming(8192, 8192)),
         "Error: the image is 8192 x 8192 pixels, more than the 67 megapixels a map image may "
         "have; make a tiled map of it with gdal_translate -of COG IMAGE MAP.tif or "
         "gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that"},
        {"a palette scan", Write("scan.png", testing_support::PngClaiming(12000, 9000, 3)),
         "Error: the image is 12000 x 9000 pixels, more than the 67 megapixels a map image may "
         "have; make a tiled map of it with gdal_translate -of COG IMAGE MAP.tif or "
         "gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that"},
        {"a BMP", Write("big.bmp", bmpHeader),
         "Error: the image is 12000 x 9000 pixels, more than the 67 megapixels a map image may "
         "have; make a tiled map of it with gdal_translate -of COG IMAGE MAP.tif or "
         "gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that"},
        {"a TIFF without georeference", Write("big.tif", tiffHeader),
         "Error: the image is 12000 x 9000 pixels, more than the 67 megapixels a map image may "
         "have; make a tiled map of it with gdal_translate -of COG IMAGE MAP.tif or "
         "gdal_translate -of MBTiles IMAGE MAP.mbtiles and load that"},
        {"within the limit, no pixels",
         Write("small.png", testing_support::PngClaiming(8000, 8000)), "Error: can't read file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load({c.path}), FALSE);
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{c.text});
        EXPECT_EQ(appState.mapLoaded, 0);
    }
}

TEST_F(MapImage, TheImageStaysWhateverBecomesOfTheCalibration) {
    std::u16string map = WriteMap("map.bmp", "BMP");
    MapCalibration sevenFields = kNdxCalibration;
    sevenFields.lat2 = kPrevious.lat2;
    struct Case {
        const char* what;
        std::u16string ndx;  // empty: the dialog is cancelled
        std::string box;
        MapCalibration calibration;
    };
    const Case cases[] = {
        {"cancelled", u"", "Error: can't open ndx file", kPrevious},
        {"missing", Path("missing.ndx"), "Error: can't read ndx file", kPrevious},
        {"seven fields", Write("seven.ndx", "10,470,80.0,13.0,390,10,80.2\n"),
         "Error: can't read ndx file", sevenFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        appState.calibration = kPrevious;
        EXPECT_EQ(Load({map, c.ndx}), TRUE);
        EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(frontEnd.fileDialogs.size(), 2u);
        EXPECT_EQ(appState.mapLoaded, 1);
        EXPECT_EQ(WrongMapPixels(kFirstTone), 0);
        ExpectCalibration(appState.calibration, c.calibration);
    }
}

TEST_F(MapImage, ASecondImageDropsTheFirstWithItsDrawingAndBackup) {
    LoadFirstMap();
    AddBackupImage();
    StampTrack();
    const size_t dcs = LiveDcs(), bitmaps = LiveBitmaps();

    std::u16string second = WriteMap("second.png", "PNG", kSecondTone);
    ASSERT_TRUE(Load({second, Path("first.ndx")}));
    EXPECT_EQ(appState.generatedMap, 0);
    EXPECT_EQ(appState.backupSurfaceBitmap, nullptr);
    EXPECT_EQ(appState.backupSurfaceDc, nullptr);
    // One context and one bitmap fewer: the backup's; the first map's were replaced.
    EXPECT_EQ(LiveDcs(), dcs - 1);
    EXPECT_EQ(LiveBitmaps(), bitmaps - 1);
    EXPECT_EQ(WrongMapPixels(kSecondTone), 0);

    // The clear reads the second image from its file.
    StampTrack();
    EXPECT_EQ(ClearMap(window), TRUE);
    EXPECT_EQ(WrongMapPixels(kSecondTone), 0);
}

TEST_F(MapImage, ClearMapReadsTheImageAgainAndDropsTheStamps) {
    LoadFirstMap();
    StampTrack();
    const size_t dcs = LiveDcs(), bitmaps = LiveBitmaps();
    EXPECT_EQ(ClearMap(window), TRUE);
    EXPECT_EQ(WrongMapPixels(kFirstTone), 0);
    EXPECT_EQ(appState.mapLoaded, 1);
    EXPECT_EQ(LiveDcs(), dcs);  // the stamped surface was released
    EXPECT_EQ(LiveBitmaps(), bitmaps);
    EXPECT_TRUE(frontEnd.boxes.empty());

    // The view shows the clean map.
    appState.trackOn = 0;
    PaintMapView(window);
    EXPECT_EQ(ScreenAt(kScreenWidth / 2 + 10, kScreenHeight / 2),
              MapPixel(kMapWidth / 2 + 10, kMapHeight / 2, kFirstTone));
}

// When the file can no longer be read, the map on screen stays, stamps included.
TEST_F(MapImage, ClearMapKeepsTheMapWhenItsFileIsGone) {
    const std::string first = folder + "/first.bmp";
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"removed", "rm " + first},
        {"overwritten with text", "echo not an image > " + first},
        {"cut short", "truncate -s 100 " + first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadFirstMap();
        StampTrack();
        HBITMAP surface = appState.mapSurfaceBitmap;
        HDC surfaceDc = appState.mapSurfaceDc;
        const size_t dcs = LiveDcs(), bitmaps = LiveBitmaps();
        ASSERT_EQ(std::system(c.command.c_str()), 0);

        EXPECT_EQ(ClearMap(window), TRUE);
        EXPECT_TRUE(frontEnd.boxes.empty());
        EXPECT_EQ(appState.mapSurfaceBitmap, surface);
        EXPECT_EQ(appState.mapSurfaceDc, surfaceDc);
        EXPECT_EQ(LiveDcs(), dcs);
        EXPECT_EQ(LiveBitmaps(), bitmaps);
        EXPECT_EQ(MapAt(kMapWidth / 2, kMapHeight / 2), kGreen);
        EXPECT_EQ(appState.mapLoaded, 1);
        PaintMapView(window);
        EXPECT_EQ(appState.imageWidth, kMapWidth);
    }
}

TEST_F(MapImage, ClearMapNeverReplacesAGeneratedMapByTheImageFile) {
    LoadFirstMap();
    AddBackupImage();  // marks the map as generated
    StampTrack();
    HBITMAP surface = appState.mapSurfaceBitmap;
    EXPECT_EQ(ClearMap(window), TRUE);
    EXPECT_EQ(appState.mapSurfaceBitmap, surface);
    EXPECT_NE(WrongMapPixels(kFirstTone), 0);
}

// A clear before any load reads mapImagePath as well, yet no map appears.
TEST_F(MapImage, ClearMapBeforeAnyLoadLeavesTheStartScreen) {
    std::u16string home = WriteMap("home.bmp", "BMP");
    std::copy(home.begin(), home.end(), appState.mapImagePath);
    appState.mapImagePath[home.size()] = 0;
    EXPECT_EQ(ClearMap(window), TRUE);
    EXPECT_EQ(appState.mapLoaded, 0);
    InvalidateRect(window, nullptr, FALSE);
    SendMessageW(window, WM_PAINT, 0, 0);
    EXPECT_FALSE(platform::LiveWindow(window)->invalid);  // the start screen validates
    EXPECT_EQ(ScreenAt(10, 10), 0xFFFFFFFFu);
}

TEST_F(MapImage, FileExistsWhenTheFileOpensForReading) {
    struct Case {
        const char* what;
        std::u16string path;
        BOOL exists;
    };
    const Case cases[] = {
        {"a file", Write("a.bmp", "BM"), TRUE},
        {"an empty file", Write("empty.bmp", ""), TRUE},
        {"a missing file", Path("missing.bmp"), FALSE},
        {"a file in a missing folder", Path("none/a.bmp"), FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(FileExists(c.path.c_str()), c.exists) << c.what;
    EXPECT_TRUE(frontEnd.boxes.empty());
}

}  // namespace
