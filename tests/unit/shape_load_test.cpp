// Loading shapefile sets onto MapSurface: the generated surface and its calibration, the
// drawing of each shape type with its label and style, the refusals with their messages, and
// the clear of a generated map from its backup image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/command_dispatch.h"
#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "base/projection.h"
#include "base/text_file.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "shape/map_clear.h"
#include "shape/shape_file_dialog.h"
#include "shape/shape_set_loader.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/shape_fixtures.h"

namespace {

using namespace shape_fixtures;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);  // the default pen and label colour

// Command identifiers, handed as plain numbers to DispatchCommand through Command(), so they have
// to match the values the dispatcher acts on.
constexpr int kPenSize1 = 40111;
constexpr int kPenSize4 = 40098;
constexpr int kPenRed = 40100;
constexpr int kDim = 40106;
constexpr int kSize1024 = 40108;
constexpr int kSize512 = 40109;
constexpr int kTextOff = 40118;

// The box of every generated surface here: at size 512 one pixel is 1/1024 of a degree.
constexpr double kXMin = 80.0;
// With the longitudes around it, this makes a box 0.5 degrees wide and 0.25 high, an aspect of
// 0.5. A surface 512 wide is therefore 256 high, and Spot can use the same 1/1024 step on both
// axes.
constexpr double kYMin = 13.0;
constexpr double kXMax = 80.5;
constexpr double kYMax = 13.25;

// The vertex that the 512-wide surface of the box above shows at pixel (x, y).
Vertex Spot(double x, double y) {
    // Rows grow downwards while latitude grows upwards, hence the subtraction from the top edge.
    // Spot(256, 128) is 80.25 E, 13.125 N, the middle of the box. For whole pixels the division by
    // 1024 is exact in binary, so no rounding error shifts a vertex off its pixel.
    return {kXMin + x / 1024.0, kYMax - y / 1024.0};
}

struct Pixel {
    int x;
    int y;
};
// The pixel at which the current calibration shows a vertex. The tests look there rather than at
// the numbers given to Spot, so they don't depend on how the projection rounds.
Pixel Projected(Vertex v) {
    // The projection takes latitude first, whereas a Vertex holds longitude in x, so the two are
    // swapped here.
    const ImagePixel p = ProjectToPixel(v.y, v.x);
    return {p.x, p.y};
}

// One record per entry, with a NAME of that label.
Bytes NamesDbf(const std::vector<std::string>& names) {
    // One row per name, so the list must be as long as the set's record list: a differing count
    // makes the load refuse the set. Names past 12 characters are cut to the field length by
    // BuildDbf.
    std::vector<std::vector<std::string>> rows;
    for (const std::string& name : names) rows.push_back({name});
    return BuildDbf({{"NAME", 12}}, rows);
}

// Gives each test a fresh main window, a 512-wide surface setting, a single-pixel pen and a
// temporary folder. A test writes a set with Write, loads it through the file dialog with Load,
// then reads the messages with Boxes and the pixels with At and Count. Some tests call TearDown
// and SetUp themselves to begin a further case from the start-up state.
class ShapeLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(240, 320);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        frontEnd.boxes.clear();  // the driving warning
        char pattern[] = "/tmp/shape-load-XXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The style commands go through the window, so they have to follow InitMainWindow. They
        // are sent again for each test because the reset above puts the settings back.
        Command(kSize512);
        Command(kPenSize1);  // single-pixel lines unless a test widens them
    }
    void TearDown() override {
        platform::ResetPlatform();
        // The folder name is still empty if SetUp stopped before making one. rm -f without an
        // operand exits with 0, so the assertion below holds then too.
        const std::string command = "rm -rf " + folder;
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void Command(int identifier) { DispatchCommand(window, identifier, identifier, 0); }

    // Writes the three files under one base name, which is what ties them together as a set, and
    // returns the path of the main file as the dialog would give it.
    std::u16string Write(const std::string& name, const ShapeFiles& set, const Bytes& dbf) {
        const std::string base = folder + "/" + name + ".";
        // The stream is a temporary that is closed at the end of the statement, so the bytes are
        // on disk before a load opens the file.
        std::ofstream(base + "shp", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.shp.data()), set.shp.size());
        std::ofstream(base + "shx", std::ios::binary)
            .write(reinterpret_cast<const char*>(set.shx.data()), set.shx.size());
        std::ofstream(base + "dbf", std::ios::binary)
            .write(reinterpret_cast<const char*>(dbf.data()), dbf.size());
        return platform::FromUtf8(base + "shp");
    }
    std::u16string Write(const std::string& name, const std::vector<Bytes>& records,
                         const std::vector<std::string>& names) {
        // The box is the fixed one whatever the records hold, so a record may lie outside it. That
        // is how the tests with far vertices reach beyond the surface.
        return Write(name, BuildSet(records, kXMin, kYMin, kXMax, kYMax), NamesDbf(names));
    }

    // "load" answered with `path` in the file dialog; the boxes it showed are kept.
    BOOL Load(const std::u16string& path) {
        // Cleared first, so that Boxes() afterwards tells the messages of this load alone.
        frontEnd.boxes.clear();
        frontEnd.fileAnswers = {path};
        const BOOL loaded = OpenShapeFileDialog(window);
        // An answer still queued means that the load ended before asking for a file, which would
        // make a FALSE result look like a refusal of the set.
        EXPECT_TRUE(frontEnd.fileAnswers.empty()) << "the file dialog did not open";
        return loaded;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        // Caption and text are joined as "caption: text", the form in which the expected messages
        // below are written.
        for (const auto& box : frontEnd.boxes) boxes.push_back(box.caption + ": " + box.text);
        return boxes;
    }

    COLORREF At(Pixel p) const { return GetPixel(appState.mapSurfaceDc, p.x, p.y); }
    COLORREF At(int x, int y) const { return GetPixel(appState.mapSurfaceDc, x, y); }
    // Pixels of colour `colour` in [left, right) x [top, bottom).
    int Count(int left, int top, int right, int bottom, COLORREF colour) const {
        // The right and bottom edges are excluded, so one row is given as row to row + 1, and
        // columns 100 to 200 make 100 pixels.
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += At(x, y) == colour;
        }
        return n;
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
    std::string folder;
};

BITMAP BitmapOf(HBITMAP bitmap) {
    BITMAP info{};
    // GetObjectW returns the number of bytes it filled in. On failure the test is marked failed
    // and the zeroed structure is returned, so later size checks fail as well instead of reading
    // garbage.
    EXPECT_EQ(GetObjectW(bitmap, sizeof info, &info), static_cast<int>(sizeof info));
    return info;
}

// The text names 2048 whatever width is chosen: the first test expects this same message for
// surfaces 2048, 1024 and 512 wide.
const std::string kCreating = "Shapefile: No image file loaded. Creating new empty 2048 wide image";
const std::string kCantRead = "Error: can't read shape files";
const std::string kSetWrong = "shapefile: shp or shx file is wrong!";

TEST_F(ShapeLoad, AFirstLayerMakesACalibratedSurfaceOfTheChosenWidth) {
    struct Case {
        int sizeCommand;
        int width;
        int height;
    };
    for (const Case& c :
         {Case{0, 2048, 1024}, Case{kSize1024, 1024, 512}, Case{kSize512, 512, 256}}) {
        SCOPED_TRACE(c.width);
        // The fixture has already been set up once, and a loaded map would keep its size for later
        // layers, so each width begins again without a map.
        TearDown();
        SetUp();
        // SetUp has chosen 512, which is a scale of 0.5. Setting 2.0 brings back the start-up
        // scale, and the case with command 0 leaves it there to get 2048.
        appState.surfaceScale = 2.0f;  // the start-up size
        if (c.sizeCommand != 0) Command(c.sizeCommand);
        const std::u16string set = Write("first", {PointContents({80.25, 13.125})}, {""});
        ASSERT_TRUE(Load(set));
        EXPECT_EQ(Boxes(), std::vector<std::string>{kCreating});
        EXPECT_EQ(appState.mapLoaded, 1);
        EXPECT_EQ(appState.generatedMap, 1);
        // Height over width: 0.25 degrees by 0.5 degrees. It turns the widths 2048, 1024 and 512
        // into heights of 1024, 512 and 256.
        EXPECT_DOUBLE_EQ(appState.surfaceAspect, 0.5);
        for (HBITMAP bitmap : {appState.mapSurfaceBitmap, appState.backupSurfaceBitmap}) {
            const BITMAP info = BitmapOf(bitmap);
            EXPECT_EQ(info.bmWidth, c.width);
            EXPECT_EQ(info.bmHeight, c.height);
            EXPECT_EQ(info.bmBitsPixel, 8);
        }
        // The first calibration point is the lower left corner of the box, at row c.height, and
        // the second is the upper right corner, at row 0. The edges are compared exactly, as they
        // must come through from the file header unchanged.
        const MapCalibration& k = appState.calibration;
        EXPECT_EQ(k.lat1, kYMin);
        EXPECT_EQ(k.lon1, kXMin);
        EXPECT_EQ(k.x1, 0);
        EXPECT_EQ(k.y1, c.height);
        EXPECT_EQ(k.lat2, kYMax);
        EXPECT_EQ(k.lon2, kXMax);
        EXPECT_EQ(k.x2, c.width);
        EXPECT_EQ(k.y2, 0);
        const ImagePixel corner = ProjectToPixel(kYMax, kXMin);
        EXPECT_EQ(corner.x, 0);
        EXPECT_EQ(corner.y, 0);
        // The point in the middle of the box: a white rectangle outlined in yellow.
        const int x = c.width / 2;
        const int y = c.height / 2;
        // The marker spans offsets -3 to +2 about its point, six pixels each way. The outline is
        // therefore found at -3 and +2, and +3 is already background.
        EXPECT_EQ(At(x, y), kWhite);
        EXPECT_EQ(At(x - 3, y - 3), kYellow);
        EXPECT_EQ(At(x + 2, y + 2), kYellow);
        EXPECT_EQ(At(x + 3, y + 3), kBlack);
        // The backup holds the layer.
        EXPECT_EQ(GetPixel(appState.backupSurfaceDc, x - 3, y), kYellow);
    }
}

TEST_F(ShapeLoad, EachShapeTypeIsDrawnThroughTheProjection) {
    const std::vector<Bytes> records = {
        PointContents(Spot(20, 20)), MultiPointContents({Spot(40, 20), Spot(60, 20)}),
        // Two parts: 100-200 on row 60, then 300-400 on row 60; 200 and 300 are not joined.
        PartsContents(kShapePolyLine, {0, 2},
                      {Spot(100, 60), Spot(200, 60), Spot(300, 60), Spot(400, 60)}),
        // A square ring that does not repeat its first vertex.
        PartsContents(kShapePolygon, {0},
                      {Spot(100, 100), Spot(200, 100), Spot(200, 200), Spot(100, 200)}),
        TypeOnly(kShapeNull),
        TypeOnly(13),  // a Z type
    };
    // The null shape and the unsupported type 13 stand last and must not make the load fail. There
    // is one empty name per record, which keeps the counts equal and adds no label pixels.
    ASSERT_TRUE(Load(Write("types", records, {"", "", "", "", "", ""})));

    for (Vertex v : {Spot(20, 20), Spot(40, 20), Spot(60, 20)}) {
        const Pixel p = Projected(v);
        EXPECT_EQ(At(p), kWhite);
        EXPECT_EQ(At(p.x - 3, p.y), kYellow);
        EXPECT_EQ(At(p.x, p.y + 2), kYellow);
    }
    const int row = Projected(Spot(0, 60)).y;
    // A line stops short of its final vertex, so 100 to 200 colours columns 100 to 199. The gap is
    // counted from 201, which leaves column 200 out of the question.
    EXPECT_EQ(Count(100, row, 200, row + 1, kYellow), 100);
    EXPECT_EQ(Count(201, row, 300, row + 1, kYellow), 0) << "the two parts are joined";
    EXPECT_EQ(Count(300, row, 400, row + 1, kYellow), 100);

    const Pixel topLeft = Projected(Spot(100, 100));
    const Pixel bottomRight = Projected(Spot(200, 200));
    EXPECT_EQ(At(150, topLeft.y), kYellow);
    EXPECT_EQ(At(bottomRight.x, 150), kYellow);
    EXPECT_EQ(At(150, bottomRight.y), kYellow);
    // The left edge joins the last vertex to the first, which the file does not repeat, so it
    // appears only if the drawing code closes the ring itself.
    EXPECT_EQ(At(topLeft.x, 150), kYellow) << "the ring is not closed";
    EXPECT_EQ(At(150, 150), kBlack) << "a polygon is not filled";
}

TEST_F(ShapeLoad, APolylineOfMoreThanAHundredPartsDrawsThemAll) {
    std::vector<int32_t> parts;
    std::vector<Vertex> points;
    // Part k begins at point 2k and runs from column 3k to 3k + 2, which colours two pixels and
    // leaves the third black.
    for (int k = 0; k < 150; ++k) {
        parts.push_back(2 * k);
        points.push_back(Spot(3 * k, 10));
        points.push_back(Spot(3 * k + 2, 10));
    }
    ASSERT_TRUE(Load(Write("many", {PartsContents(kShapePolyLine, parts, points)}, {""})));
    const int row = Projected(Spot(0, 10)).y;
    // 150 parts of two pixels make 300. Stopping after 100 parts would give 200, and joining the
    // parts would fill the gaps and give more than 300.
    EXPECT_EQ(Count(0, row, 450, row + 1, kYellow), 300);
    EXPECT_EQ(At(3 * 149, row), kYellow);
}

TEST_F(ShapeLoad, AVertexFarOutsideIsClippedAtTheEdge) {
    const Bytes line = PartsContents(kShapePolyLine, {0}, {Spot(100, 30), Spot(100000, 30)});
    ASSERT_TRUE(Load(Write("far", {line}, {""})));
    const int row = Projected(Spot(0, 30)).y;
    // The line begins at column 100 and has to reach the last column, 511: 512 - 100 = 412 pixels.
    EXPECT_EQ(Count(100, row, 512, row + 1, kYellow), 412);
}

// A vertex whose pixel lies past 2^30 (here near the 32-bit limits) or that is not a number
// breaks its part: no segment is drawn to or from it, and a point there draws nothing, with no
// arithmetic on its pixel overflowing on the way.
TEST_F(ShapeLoad, AVertexWithoutAPixelWithinTheLimitsBreaksItsPart) {
    const double nan = std::nan("");
    // 2147483600 is 48 short of 2^31. The first point adds 45, giving column 2147483645, so that
    // adding even the marker's half-width of 3 would pass the largest 32-bit integer.
    const double nearLimit = 2147483600.0;  // a column just short of 2^31
    const std::vector<Bytes> records = {
        PointContents(Spot(nearLimit + 45, 100)),
        MultiPointContents({Spot(nearLimit, 120), {nan, nan}}),
        // 100-200 would be joined through the vertex that is no number; 200-300 is drawn.
        PartsContents(kShapePolyLine, {0},
                      {Spot(100, 30), {nan, 13.1}, Spot(200, 30), Spot(300, 30)}),
        PartsContents(kShapePolyLine, {0}, {Spot(100, 60), Spot(nearLimit, 60)}),
        PartsContents(kShapePolygon, {0},
                      {Spot(nearLimit, 200), Spot(-nearLimit, 200), Spot(100, -nearLimit)}),
    };
    ASSERT_TRUE(Load(Write("limits", records, {"", "", "", "", ""})));
    const int row = Projected(Spot(0, 30)).y;
    EXPECT_EQ(Count(200, row, 300, row + 1, kYellow), 100);
    // The whole surface holds no yellow beyond the 100 pixels of the 200-300 segment. This covers
    // stray marker outlines too, and the names are empty so that no label can add to the count.
    EXPECT_EQ(Count(0, 0, 512, 256, kYellow), 100) << "something else was drawn";
}

TEST_F(ShapeLoad, LabelsAreDrawnBelowRightOfTheLastVertexUnlessSwitchedOff) {
    struct Labelled {
        Vertex at;  // where the label goes
        const char* label;
        bool fillsItsBox;  // wider than 80 pixels: it reaches the right edge of its box
    };
    const Labelled labelled[] = {
        {Spot(100, 100), "Chennai", false},
        {Spot(300, 100), "WWWWWWWWWWWW", true},
        {Spot(100, 200), "", false},
    };
    const std::vector<Bytes> records = {
        PointContents(labelled[0].at),
        PartsContents(kShapePolyLine, {0}, {Spot(200, 100), labelled[1].at}),
        PointContents(labelled[2].at),
    };
    // Labels are drawn during the load, so the switch has to be set before it. Starting afresh
    // also removes the labels of the first pass from the surface.
    for (int labelsOn : {1, 0}) {
        SCOPED_TRACE(labelsOn);
        TearDown();
        SetUp();
        if (labelsOn == 0) Command(kTextOff);
        ASSERT_TRUE(Load(Write("labels", records, {"Chennai", "WWWWWWWWWWWW", ""})));
        for (const Labelled& l : labelled) {
            SCOPED_TRACE(l.label);
            const Pixel p = Projected(l.at);
            // The label's box begins 4 pixels right of and below the vertex and is 80 by 15
            // pixels. A marker reaches only 2 pixels that way, so yellow inside the box comes from
            // text.
            const int drawn = Count(p.x + 4, p.y + 4, p.x + 84, p.y + 19, kYellow);
            if (labelsOn == 1 && l.label[0] != 0) {
                EXPECT_GT(drawn, 20);
            } else {
                EXPECT_EQ(drawn, 0);
            }
            if (labelsOn == 1 && l.fillsItsBox) {
                // The wide label must have pixels in the last ten columns of its box. Together
                // with the check to the right of the box, this tells a label that is clipped there
                // from one that merely ends early.
                EXPECT_GT(Count(p.x + 74, p.y + 4, p.x + 84, p.y + 19, kYellow), 0);
            }
            // Clipped to its box: nothing right of or below it.
            EXPECT_EQ(Count(p.x + 84, p.y + 4, p.x + 120, p.y + 19, kYellow), 0);
            EXPECT_EQ(Count(p.x + 4, p.y + 19, p.x + 84, p.y + 30, kYellow), 0);
        }
    }
}

TEST_F(ShapeLoad, TheStyleCommandsChangeTheNextLoadsPen) {
    const Bytes line = PartsContents(kShapePolyLine, {0}, {Spot(100, 50), Spot(200, 50)});
    ASSERT_TRUE(Load(Write("yellow", {line}, {""})));
    const int row = Projected(Spot(0, 50)).y;
    EXPECT_EQ(At(150, row), kYellow);
    EXPECT_EQ(At(150, row - 1), kBlack);

    // Red, dimmed, 4 pixels wide: 2 rows above the line and 1 below it.
    Command(kPenRed);
    // Dimming brings full red down to two thirds, 255 to 170, which is the colour expected below.
    Command(kDim);
    Command(kPenSize4);
    const Bytes lower = PartsContents(kShapePolyLine, {0}, {Spot(100, 150), Spot(200, 150)});
    ASSERT_TRUE(Load(Write("red", {lower}, {""})));
    const int lowerRow = Projected(Spot(0, 150)).y;
    // An even width cannot be centred on the line: the 4 rows are -2, -1, 0 and +1. The rows just
    // outside, -3 and +2, are checked to be black.
    for (int dy = -2; dy <= 1; ++dy) EXPECT_EQ(At(150, lowerRow + dy), RGB(170, 0, 0)) << dy;
    EXPECT_EQ(At(150, lowerRow - 3), kBlack);
    EXPECT_EQ(At(150, lowerRow + 2), kBlack);
    EXPECT_EQ(At(150, row), kYellow) << "the earlier layer stays";
}

TEST_F(ShapeLoad, ALaterLayerUsesTheFirstCalibrationAndTheSizeStays) {
    ASSERT_TRUE(Load(Write("first", {PointContents(Spot(100, 100))}, {""})));
    const MapCalibration first = appState.calibration;
    Command(kSize1024);
    // The size command is ignored once a map is loaded: the scale stays at the 0.5 of the 512
    // setting.
    EXPECT_EQ(appState.surfaceScale, 0.5f);

    // Another box entirely: it is not used.
    const ShapeFiles second = BuildSet({PointContents(Spot(300, 100))}, 0.0, 0.0, 1.0, 1.0);
    ASSERT_TRUE(Load(Write("second", second, NamesDbf({""}))));
    EXPECT_EQ(Boxes(), std::vector<std::string>{}) << "no second surface";
    EXPECT_EQ(appState.calibration.lon1, first.lon1);
    EXPECT_EQ(appState.calibration.lat2, first.lat2);
    EXPECT_EQ(BitmapOf(appState.mapSurfaceBitmap).bmWidth, 512);
    EXPECT_EQ(At(Projected(Spot(100, 100))), kWhite);
    EXPECT_EQ(At(Projected(Spot(300, 100))), kWhite);
}

TEST_F(ShapeLoad, ALayerOverAnImageMapUsesItsCalibrationAndMakesNoSurface) {
    InstallMapSurface(CreateBitmap(600, 400, 1, 32, nullptr));
    // The values are lat1, lon1, lat2, lon2, then x1, y1, x2, y2. They map the usual box onto the
    // top left 512 by 256 pixels of the 600 by 400 image, so Spot still gives the expected pixels.
    appState.calibration = {kYMin, kXMin, kYMax, kXMax, 0, 256, 512, 0};
    const HBITMAP image = appState.mapSurfaceBitmap;
    ASSERT_TRUE(Load(Write("over", {PointContents(Spot(100, 100))}, {""})));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(appState.mapSurfaceBitmap, image);
    EXPECT_EQ(appState.generatedMap, 0);
    // The backup belongs to generated surfaces; loading a layer over an image map makes none.
    EXPECT_EQ(appState.backupSurfaceBitmap, nullptr);
    EXPECT_EQ(At(Projected(Spot(100, 100))), kWhite);
    EXPECT_EQ(At(Projected(Spot(97, 100))), kYellow);
}

// One way to damage a valid set, and what must follow. The test builds two good records, applies
// spoil before the files are written, and compares the messages in order. surfaceMade tells
// whether the fault is found after the empty surface was created, in which case the surface stays
// as the loaded map.
struct Refusal {
    const char* name;
    std::function<void(ShapeFiles&, Bytes&)> spoil;
    std::vector<std::string> boxes;  // after "load" with no map
    bool surfaceMade;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. Without it a failing case would be printed as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class ShapeLoadRefusal : public ShapeLoad, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ShapeLoadRefusal, ShowsItsMessagesAndDrawsNothing) {
    ShapeFiles set = BuildSet({PointContents(Spot(100, 100)), PointContents(Spot(200, 100))}, kXMin,
                              kYMin, kXMax, kYMax);
    Bytes dbf = NamesDbf({"a", "b"});
    GetParam().spoil(set, dbf);
    EXPECT_FALSE(Load(Write("bad", set, dbf)));
    EXPECT_EQ(Boxes(), GetParam().boxes);
    EXPECT_EQ(appState.mapLoaded, GetParam().surfaceMade ? 1 : 0);
    EXPECT_EQ(appState.generatedMap, GetParam().surfaceMade ? 1 : 0);
    if (GetParam().surfaceMade) {
        // The surface exists but must still be empty: neither point may be drawn before the fault
        // is found.
        EXPECT_EQ(At(Projected(Spot(100, 100))), kBlack);
        EXPECT_EQ(At(Projected(Spot(200, 100))), kBlack);
    } else {
        EXPECT_EQ(appState.backupSurfaceBitmap, nullptr);
    }
}

// Faults in the index header or box are found before a surface is made, the others after
// kCreating. Setting byte 3 to 0x0B turns the file code 9994 into 9995. A length of 40 words is 80
// bytes, less than the 100-byte header, so the record count is negative. The real size of 116
// bytes stored as words claims 232. The boxes are spoilt in the index file alone, as the load
// takes them from there. Cutting the main file to 120 bytes splits the first record, which spans
// bytes 100 to 127.
INSTANTIATE_TEST_SUITE_P(
    Sets, ShapeLoadRefusal,
    ::testing::Values(
        Refusal{"WrongShxCode",
                [](ShapeFiles& s, Bytes&) { s.shx[3] = 0x0B; },
                {"Shape file: Wrong SHX header!", kCantRead},
                false},
        Refusal{"NegativeRecordCount",
                [](ShapeFiles& s, Bytes&) { PutBig(s.shx, 24, 40); },
                {"Shape file: Wrong SHP record size!", kCantRead},
                false},
        Refusal{"ShortIndexHeader",
                [](ShapeFiles& s, Bytes&) { s.shx.resize(60); },
                {kSetWrong, kCantRead},
                false},
        Refusal{
            "IndexLengthPastItsFile",
            [](ShapeFiles& s, Bytes&) { PutBig(s.shx, 24, static_cast<int32_t>(s.shx.size())); },
            {kSetWrong, kCantRead},
            false},
        Refusal{"FlatBox",
                [](ShapeFiles& s, Bytes&) { PutDouble(s.shx, 52, kXMin); },
                {kCantRead},
                false},
        Refusal{"UpsideDownBox",
                [](ShapeFiles& s, Bytes&) { PutDouble(s.shx, 60, kYMin - 1); },
                {kCantRead},
                false},
        Refusal{"EmptyDbf",
                [](ShapeFiles&, Bytes& d) { d.clear(); },
                {kCreating, "Shape file: ERROR! DBF record size does not match!", kCantRead},
                true},
        Refusal{"DbfCountMismatch",
                [](ShapeFiles&, Bytes& d) { d = NamesDbf({"a"}); },
                {kCreating, "Shape file: ERROR! DBF record size does not match!", kCantRead},
                true},
        Refusal{"FirstRecordPastTheFile",
                [](ShapeFiles& s, Bytes&) { s.shp.resize(120); },
                {kCreating, kSetWrong, kCantRead},
                true}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(ShapeLoad, AMissingFileOrACancelShowsOnlyTheDialogsMessage) {
    EXPECT_FALSE(Load(platform::FromUtf8(folder + "/absent.shp")));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kCantRead});
    // An empty answer stands for a cancelled dialog and gives a different message from a file that
    // cannot be read.
    EXPECT_FALSE(Load(u""));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Error: can't find shape files"});
    EXPECT_EQ(appState.mapLoaded, 0);
}

TEST_F(ShapeLoad, ClearMapRestoresTheLayersOfCompleteLoadsOnly) {
    ASSERT_TRUE(Load(Write("roads", {PointContents(Spot(100, 100))}, {""})));

    // A set whose second record does not start where the index says: its first record is
    // drawn, then the load stops.
    ShapeFiles broken = BuildSet({PointContents(Spot(200, 100)), PointContents(Spot(300, 100))},
                                 kXMin, kYMin, kXMax, kYMax);
    // Index entries are 8 bytes after the 100-byte header, so 108 is the offset of the second
    // record. It was 64 words, that is 100 + 28 bytes halved, and now points at the start of the
    // file.
    PutBig(broken.shx, 108, 0);
    EXPECT_FALSE(Load(Write("broken", broken, NamesDbf({"", ""}))));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kSetWrong, kCantRead}));
    EXPECT_EQ(At(Projected(Spot(200, 100))), kWhite) << "what was drawn before the fault stays";
    EXPECT_EQ(At(Projected(Spot(300, 100))), kBlack);

    // A track stamp of the cursor at the view centre.
    appState.view.viewCenterX = 400;
    appState.view.viewCenterY = 200;
    appState.fixValid = 1;
    appState.trackOn = 1;
    PaintMapView(window);
    ASSERT_NE(At(400, 200), kBlack) << "no stamp";

    // Clearing brings back the backup, which a load updates only when it completes. The first
    // layer therefore survives, while the stamp and the point from the broken set disappear.
    EXPECT_EQ(ClearMap(window), TRUE);
    EXPECT_EQ(At(400, 200), kBlack);
    EXPECT_EQ(At(Projected(Spot(100, 100))), kWhite) << "the complete layer stays";
    EXPECT_EQ(At(Projected(Spot(200, 100))), kBlack) << "the stopped layer goes";
}

// Sets written by GDAL's ogr2ogr from GeoJSON layers written here, drawn one after the other
// onto a 512 x 256 surface: the classes of the attribute table choose each record's pen.
class ShapeLoadOgr : public ShapeLoad {
  protected:
    void SetUp() override {
        // Checked before the base SetUp, so a skipped test makes no window or folder. TearDown
        // still runs after a skip, with the folder name empty.
        if (std::system("ogr2ogr --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
        }
        ShapeLoad::SetUp();
    }
    std::u16string Convert(const std::string& name, const std::string& features) {
        const std::string json = folder + "/" + name + ".geojson";
        // The temporary stream closes at the end of this statement, so the file is complete when
        // ogr2ogr reads it.
        std::ofstream(json) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
        const std::string shp = folder + "/" + name + ".shp";
        const std::string command = "ogr2ogr -f 'ESRI Shapefile' " + shp + " " + json;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return platform::FromUtf8(shp);
    }
};

// One GeoJSON feature with the three attributes the loader draws by. Both class field names are
// exactly 10 characters, the longest a dBASE field name may be, so the conversion keeps them as
// they are. The strings are pasted in without escaping, so they must hold no quotes or
// backslashes.
std::string Feature(const std::string& name, const std::string& featureClass,
                    const std::string& roadClass, const std::string& geometry) {
    return R"({"type":"Feature","properties":{"NAME":")" + name + R"(","F_CODE_DES":")" +
           featureClass + R"(","RTT_DESCRI":")" + roadClass + R"("},"geometry":)" + geometry + "}";
}

TEST_F(ShapeLoadOgr, ClassesChoosePenColoursAndWidths) {
    // Pixel (x, y) of the surface is 80 + x / 1024 E, 13.25 - y / 1024 N.
    const std::string lines =
        // Spans the box; along its bottom and right edges, off the surface.
        Feature("", "Coast", "",
                R"({"type":"LineString","coordinates":[[80,13],[80.5,13],[80.5,13.25]]})") +
        "," +
        // Rows 64, 128, 192 from column 128 to 384.
        Feature("", "Railroad", "",
                R"({"type":"LineString","coordinates":[[80.125,13.1875],[80.375,13.1875]]})") +
        "," +
        Feature("", "River Road", "Unknown",
                R"({"type":"LineString","coordinates":[[80.125,13.125],[80.375,13.125]]})") +
        "," +
        Feature("Anna Salai", "Road", "Primary Route",
                R"({"type":"LineString","coordinates":[[80.125,13.0625],[80.375,13.0625]]})");
    ASSERT_TRUE(Load(Convert("lines", lines)));
    // The coast line makes the layer's box the usual one, 80 to 80.5 by 13 to 13.25. The surface
    // is therefore 512 by 256, and the pixel positions worked out for the other lines hold.
    ASSERT_EQ(BitmapOf(appState.mapSurfaceBitmap).bmWidth, 512);
    ASSERT_EQ(BitmapOf(appState.mapSurfaceBitmap).bmHeight, 256);

    struct Line {
        int row;
        COLORREF colour;
        int above;  // rows covered above the line and below it
        int below;
    };
    const Line drawn[] = {
        {64, RGB(170, 0, 0), 1, 1},       // Railroad: width 3
        {128, RGB(170, 170, 170), 0, 0},  // River, then Road at the River's width 1
        {192, RGB(170, 170, 170), 2, 2},  // Primary Route: width 5, Road's colour
    };
    for (const Line& line : drawn) {
        SCOPED_TRACE(line.row);
        for (int dy = -line.above; dy <= line.below; ++dy) {
            // Counted from 140 to 370 rather than over the full 128 to 384, which keeps the ends
            // of the wide pens out of the result.
            EXPECT_EQ(Count(140, line.row + dy, 370, line.row + dy + 1, line.colour), 230) << dy;
        }
        EXPECT_EQ(At(256, line.row - line.above - 1), kBlack);
        EXPECT_EQ(At(256, line.row + line.below + 1), kBlack);
    }
    // The road's label in the user pen colour, below and right of its last vertex.
    EXPECT_GT(Count(388, 196, 468, 211, kYellow), 20);

    // A water tank with a hole: both rings in blue, 2 pixels wide, nothing filled.
    const std::string area =
        Feature("", "Water Tank", "",
                R"({"type":"Polygon","coordinates":[[[80.390625,13.234375],[80.484375,13.234375],)"
                R"([80.484375,13.140625],[80.390625,13.140625],[80.390625,13.234375]],)"
                R"([[80.421875,13.203125],[80.453125,13.203125],[80.453125,13.171875],)"
                R"([80.421875,13.171875],[80.421875,13.203125]]]})");
    ASSERT_TRUE(Load(Convert("area", area)));
    const COLORREF blue = RGB(0, 0, 255);
    // One point on each side of both rings. The outer ring runs from column 400 to 496 and row 16
    // to 112, the hole from 432 to 464 and 48 to 80.
    for (Pixel p : {Pixel{440, 16}, Pixel{440, 112}, Pixel{400, 60}, Pixel{496, 60}, Pixel{448, 48},
                    Pixel{448, 80}, Pixel{432, 64}, Pixel{464, 64}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // A pen 2 pixels wide covers the line's own row or column and the one before it, so the 2
        // by 2 block ending at the point is wholly blue.
        EXPECT_EQ(Count(p.x - 1, p.y - 1, p.x + 1, p.y + 1, blue), 4);
    }
    // The first point lies between the two rings, the second inside the hole. Both must be black,
    // since neither area is filled.
    EXPECT_EQ(At(448, 32), kBlack);
    EXPECT_EQ(At(448, 64), kBlack);

    // Two points of a pipe's class, outlined in its colour over the earlier layers.
    const std::string points =
        Feature("", "Pipe", "",
                R"({"type":"MultiPoint","coordinates":[[80.0625,13.21875],[80.09375,13.21875]]})");
    ASSERT_TRUE(Load(Convert("points", points)));
    for (int x : {64, 96}) {
        EXPECT_EQ(At(x, 32), kWhite);
        EXPECT_EQ(At(x - 3, 32), RGB(170, 0, 170));
    }
    EXPECT_EQ(Count(140, 64, 370, 65, RGB(170, 0, 0)), 230) << "the first layer stays";
}

// A .prj beside a set in degrees, or one that cannot be read or used, leaves the drawing as
// without one; the last with a warning.
TEST_F(ShapeLoad, APrjInDegreesOrOneUnreadableDrawsAsWithout) {
    const std::vector<Bytes> records = {
        PartsContents(kShapePolyLine, {0}, {Spot(10, 20), Spot(300, 200), Spot(500, 30)}),
        PartsContents(kShapePolygon, {0}, {Spot(40, 40), Spot(90, 40), Spot(60, 120)}),
        PointContents(Spot(256, 128)),
    };
    const std::string warning =
        "Shapefile Warning: Warning! can't read the .prj file: the layer is drawn as if in "
        "degrees";
    const std::string degrees =
        R"(GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",SPHEROID["WGS_1984",6378137.0,)"
        R"(298.257223563]],PRIMEM["Greenwich",0.0],UNIT["Degree",0.0174532925199433]])";
    // As long as a .prj may be, and a byte more.
    const std::string large = degrees + std::string(kMostPrjBytes + 1 - degrees.size(), ' ');
    struct Case {
        const char* what;
        const char* prj;  // null: none
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"no .prj", nullptr, {kCreating}},
        {"degrees", degrees.c_str(), {kCreating}},
        {"unreadable", "PROJCS[\"broken\"", {warning, kCreating}},
        {"past the size limit", large.c_str(), {warning, kCreating}},
        {"a grid that is not installed",
         "+proj=utm +zone=18 +ellps=clrk66 +nadgrids=absent_grid.gsb +units=m +no_defs",
         {"Shapefile Warning: Warning! can't read the .prj file: it needs the grid "
          "absent_grid.gsb, which is not installed; the layer is drawn as if in degrees",
          kCreating}},
    };
    std::vector<COLORREF> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const std::u16string set = Write("layer", records, {"", "", ""});
        if (c.prj != nullptr) std::ofstream(folder + "/layer.prj") << c.prj;
        ASSERT_TRUE(Load(set));
        EXPECT_EQ(Boxes(), c.boxes);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) pixels.push_back(At(x, y));
        }
        if (first.empty()) {
            first = pixels;
            EXPECT_GT(512 * 256 - std::count(pixels.begin(), pixels.end(), kBlack), 500);
        } else {
            EXPECT_TRUE(pixels == first) << "drawn otherwise than without a .prj";
        }
    }
}

// A first layer in UTM metres: its box in degrees sizes and calibrates the surface, and each
// vertex is drawn where its degrees project.
TEST_F(ShapeLoad, AProjectedLayerIsTurnedIntoDegreesBoxAndVertices) {
    const char* utm = R"(PROJCS["WGS_1984_UTM_Zone_18N",GEOGCS["GCS_WGS_1984",DATUM["D_WGS_1984",)"
                      R"(SPHEROID["WGS_1984",6378137.0,298.257223563]],PRIMEM["Greenwich",0.0],)"
                      R"(UNIT["Degree",0.0174532925199433]],PROJECTION["Transverse_Mercator"],)"
                      R"(PARAMETER["False_Easting",500000.0],PARAMETER["False_Northing",0.0],)"
                      R"(PARAMETER["Central_Meridian",-75.0],PARAMETER["Scale_Factor",0.9996],)"
                      R"(PARAMETER["Latitude_Of_Origin",0.0],UNIT["Meter",1.0]])";
    // 4 km by 2 km about the central meridian at 40.6 N; points at its centre and a corner.
    const Vertex centre{500000, 4495000};
    // This point lies inside the box, 500 m in from its lower left corner. At 512 pixels for 4000
    // m that is about 64 columns from the edge, which leaves room for the whole marker.
    const Vertex corner{498500, 4494500};
    const std::u16string set = Write(
        "utm",
        BuildSet({PointContents(centre), PointContents(corner)}, 498000, 4494000, 502000, 4496000),
        NamesDbf({"", ""}));
    std::ofstream(folder + "/utm.prj") << utm;
    ASSERT_TRUE(Load(set));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kCreating});
    const MapCalibration& k = appState.calibration;
    // The box is centred on easting 500000, the false easting, which is the central meridian. Its
    // edges lie equally far from -75, so they add up to -150.
    EXPECT_NEAR(k.lon1 + k.lon2, -150, 1e-9) << "the box is symmetric about 75 W";
    // A degree of longitude is about 111320 m times the cosine of the latitude, some 84500 m here,
    // so 4000 m come to about 0.047 degrees. The tolerance allows for this approximation and for
    // the curved edges of the box.
    EXPECT_NEAR(k.lon2 - k.lon1, 4000 / (111320 * std::cos(40.6 * M_PI / 180)), 1e-3);
    EXPECT_NEAR(k.lat2 - k.lat1, 2000 / 111030.0, 2e-4);
    EXPECT_NEAR(k.lat1, 40.6, 0.01);
    EXPECT_EQ(BitmapOf(appState.mapSurfaceBitmap).bmWidth, 512);

    // The test converts the metres itself, from the same .prj text, and projects the result. The
    // markers must lie at those pixels, which ties the drawn vertices to the calibration made from
    // the converted box.
    HGEOSYSTEM system = OpenCoordinateSystem(utm, nullptr);
    ASSERT_NE(system, nullptr);
    for (Vertex v : {centre, corner}) {
        double lon = 0, lat = 0;
        ASSERT_TRUE(CoordinatesToDegrees(system, v.x, v.y, &lon, &lat));
        const ImagePixel p = ProjectToPixel(lat, lon);
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(At(p.x, p.y), kWhite);
        EXPECT_EQ(At(p.x - 3, p.y - 3), kYellow);
    }
    // The centre of the box is the middle of the surface, give or take the curve of its edges.
    double lon = 0, lat = 0;
    ASSERT_TRUE(CoordinatesToDegrees(system, centre.x, centre.y, &lon, &lat));
    const ImagePixel middle = ProjectToPixel(lat, lon);
    EXPECT_NEAR(middle.x, 256, 1);
    EXPECT_NEAR(middle.y, BitmapOf(appState.mapSurfaceBitmap).bmHeight / 2, 2);
    CloseCoordinateSystem(system);
}

// A layer of many short lines across the surface, as large as a real one only in its count: its
// files are many pages long, so a cut leaves pages past the new end.
std::vector<Bytes> ManyLines() {
    std::vector<Bytes> records;
    uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 1200; ++i) {
        std::vector<Vertex> points;
        for (int k = 0; k < 8; ++k) points.push_back(Spot(next(510) + 1, next(254) + 1));
        records.push_back(PartsContents(kShapePolyLine, {0}, points));
    }
    return records;
}

// A third of the file's length, down to a page's edge: a mapped file cut there faults at the
// first byte past its new end.
off_t CutLength(const std::string& path) {
    return static_cast<off_t>(std::filesystem::file_size(path) / 3 / 4096 * 4096);
}

// Another thread cuts the main file to a third while the set loads: at the .prj warning, when
// the files are open and the index read but no record walked yet. The load is refused with the
// set's read message and keeps what it drew: the pixels of a load of the set cut before it
// began.
TEST_F(ShapeLoad, ASetCutShortDuringTheLoadIsRefusedAndKeepsWhatItDrew) {
    const std::vector<Bytes> records = ManyLines();
    const std::vector<std::string> names(records.size(), "");
    const std::string warning =
        "Shapefile Warning: Warning! can't read the .prj file: the layer is drawn as if in "
        "degrees";
    const std::vector<std::string> refused = {warning, kCreating, kSetWrong, kCantRead};
    auto pixels = [this] {
        std::vector<COLORREF> all;
        for (int y = 0; y < 256; ++y) {
            for (int x = 0; x < 512; ++x) all.push_back(At(x, y));
        }
        return all;
    };
    std::vector<COLORREF> before;  // of the set cut before the load
    for (bool during : {false, true}) {
        SCOPED_TRACE(during ? "cut during the load" : "cut before the load");
        TearDown();
        SetUp();
        const std::u16string set = Write("cut", records, names);
        std::ofstream(folder + "/cut.prj") << "PROJCS[\"broken\"";
        const std::string shp = folder + "/cut.shp";
        const off_t third = CutLength(shp);
        if (during) {
            frontEnd.onBox = [&](const testing_support::FakeFrontEnd::Box& box) {
                if (box.caption + ": " + box.text != warning) return;
                std::thread cutter([&] { ASSERT_EQ(truncate(shp.c_str(), third), 0); });
                cutter.join();
            };
        } else {
            ASSERT_EQ(truncate(shp.c_str(), third), 0);
        }
        EXPECT_FALSE(Load(set));
        frontEnd.onBox = nullptr;
        EXPECT_EQ(Boxes(), refused);
        EXPECT_EQ(std::filesystem::file_size(shp), static_cast<uintmax_t>(third));
        if (!during) {
            before = pixels();
            EXPECT_GT(512 * 256 - std::count(before.begin(), before.end(), kBlack), 2000);
        } else {
            EXPECT_TRUE(pixels() == before) << "drawn otherwise than the set cut before the load";
        }
    }
}

// The same cut at a moment nobody chooses, while the load runs, round after round: each load
// either reads the whole set or is refused with the set's read message, whatever the moment.
TEST_F(ShapeLoad, ASetCutShortAtAnyMomentOfTheLoadIsReadWholeOrRefused) {
    const std::vector<Bytes> records = ManyLines();
    const std::vector<std::string> names(records.size(), "");
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        TearDown();
        SetUp();
        const std::u16string set = Write("cut", records, names);
        const std::string shp = folder + "/cut.shp";
        const off_t third = CutLength(shp);
        std::atomic<bool> go{false};
        std::thread cutter([&] {
            while (!go.load()) std::this_thread::yield();
            for (int k = 0; k < round * round * 50; ++k) std::this_thread::yield();
            truncate(shp.c_str(), third);
        });
        go = true;
        const BOOL loaded = Load(set);
        cutter.join();
        if (loaded) {
            EXPECT_EQ(Boxes(), std::vector<std::string>{kCreating});
        } else {
            EXPECT_EQ(Boxes(), (std::vector<std::string>{kCreating, kSetWrong, kCantRead}));
        }
        EXPECT_EQ(appState.mapLoaded, 1);
    }
}

}  // namespace
