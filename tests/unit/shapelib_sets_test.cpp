// Shapefile sets written by shapelib's command-line tools (shpcreate, shpadd, dbfcreate,
// dbfadd), loaded one layer after another onto a 512 x 256 generated surface: the pixels at the
// projection of each vertex, the class pens of the attribute table, and the label rectangles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/projection.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "shape/shape_set_loader.h"
#include "tests/unit/fake_frontend.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);  // the default label colour
constexpr COLORREF kRailRed = RGB(170, 0, 0);
constexpr COLORREF kRoadGrey = RGB(170, 170, 170);
constexpr COLORREF kWaterBlue = RGB(0, 0, 255);
constexpr COLORREF kStreamBlue = RGB(0, 0, 170);
constexpr COLORREF kPipePurple = RGB(170, 0, 170);

constexpr int kPenSize1 = 40111;
constexpr int kSize512 = 40109;

struct Vertex {
    double x;
    double y;
};
using Part = std::vector<Vertex>;

// One shape of a set with its three attributes.
struct Shape {
    std::vector<Part> parts;
    std::string name;
    std::string featureClass;
    std::string roadClass;
};

struct Pixel {
    int x;
    int y;
};
Pixel Projected(Vertex v) {
    const ImagePixel p = ProjectToPixel(v.y, v.x);
    return {p.x, p.y};
}
Vertex Midpoint(Vertex a, Vertex b) {
    return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// The box of every set here: a line along its bottom and right edges, off the surface, so
// that each set's header carries the same box as the first one.
const Shape kCoast = {{{{80.0, 13.0}, {80.5, 13.0}, {80.5, 13.25}}}, "", "Coast", ""};

class ShapelibSets : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* probe =
            "for t in shpcreate shpadd dbfcreate dbfadd; do command -v $t || exit 1; done "
            ">/dev/null 2>&1";
        if (std::system(probe) != 0) {
            GTEST_SKIP() << "shapelib's command-line tools are not installed";
        }
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(240, 320);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        char pattern[] = "/tmp/shapelib-sets-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        Command(kSize512);
        Command(kPenSize1);
    }
    void TearDown() override {
        if (folder.empty()) return;
        platform::ResetPlatform();
        ASSERT_EQ(std::system(("rm -rf " + Quoted(folder)).c_str()), 0);
    }

    void Command(int identifier) { DispatchCommand(window, identifier, identifier, 0); }

    void Run(const std::string& command) {
        EXPECT_EQ(std::system((command + " >/dev/null").c_str()), 0) << command;
    }

    // Writes the set `name` of shapelib type `type` ("point", "arc", "polygon") through the
    // tools, one shpadd and one dbfadd per shape, and loads it.
    BOOL WriteAndLoad(const std::string& name, const std::string& type,
                      const std::vector<Shape>& shapes) {
        const std::string base = Quoted(folder + "/" + name);
        Run("shpcreate " + base + " " + type);
        Run("dbfcreate " + base + " -s NAME 20 -s F_CODE_DES 30 -s RTT_DESCRI 30");
        for (const Shape& shape : shapes) {
            std::string vertices;
            for (size_t k = 0; k < shape.parts.size(); ++k) {
                if (k > 0) vertices += " +";
                for (Vertex v : shape.parts[k]) {
                    char text[64];
                    std::snprintf(text, sizeof text, " %.17g %.17g", v.x, v.y);
                    vertices += text;
                }
            }
            Run("shpadd " + base + vertices);
            Run("dbfadd " + base + " " + Quoted(shape.name) + " " + Quoted(shape.featureClass) +
                " " + Quoted(shape.roadClass));
        }
        frontEnd.boxes.clear();
        return LoadShapeSet(window, platform::FromUtf8(folder + "/" + name + ".shp").c_str());
    }

    COLORREF At(Pixel p) const { return GetPixel(appState.mapSurfaceDc, p.x, p.y); }
    COLORREF At(int x, int y) const { return GetPixel(appState.mapSurfaceDc, x, y); }
    int Count(int left, int top, int right, int bottom, COLORREF colour) const {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) n += At(x, y) == colour;
        }
        return n;
    }
    // A label below and right of `last`: some pixels of `colour` in its 80 x 15 box, none
    // right of it or below it.
    void ExpectLabel(Pixel last, COLORREF colour) const {
        EXPECT_GT(Count(last.x + 4, last.y + 4, last.x + 84, last.y + 19, colour), 20);
        EXPECT_EQ(Count(last.x + 84, last.y + 4, last.x + 120, last.y + 19, colour), 0);
        EXPECT_EQ(Count(last.x + 4, last.y + 19, last.x + 84, last.y + 30, colour), 0);
        EXPECT_EQ(Count(last.x, last.y + 2, last.x + 4, last.y + 19, colour), 0);
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
    std::string folder;
};

// Pixel (x, y) of the surface is 80 + x / 1024 E, 13.25 - y / 1024 N.
const Part kRailStraight = {{80.125, 13.1875}, {80.375, 13.1875}};  // row 64, columns 128-384
const Part kRailSlant = {{80.0503, 13.2012}, {80.1004, 13.1499}};   // a diagonal, upper left
const Part kRoadWest = {{80.125, 13.0625}, {80.2, 13.0625}};        // row 192
const Part kRoadEast = {{80.3, 13.0625}, {80.375, 13.0625}};

TEST_F(ShapelibSets, LinesTakeTheClassPensOfTheirAttributesAtTheProjectedVertices) {
    ASSERT_TRUE(WriteAndLoad("lines", "arc",
                             {kCoast,
                              {{kRailStraight, kRailSlant}, "", "Railroad", ""},
                              {{kRoadWest, kRoadEast}, "Anna Salai", "Road", "Primary Route"}}));
    // Calibrated from the box shpadd wrote into the header.
    const MapCalibration& k = appState.calibration;
    EXPECT_EQ(k.lon1, 80.0);
    EXPECT_EQ(k.lat1, 13.0);
    EXPECT_EQ(k.lon2, 80.5);
    EXPECT_EQ(k.lat2, 13.25);
    EXPECT_EQ(k.x2, 512);
    EXPECT_EQ(k.y1, 256);

    // Railroad: 3 pixels wide in its red, both parts, not joined.
    const Pixel a = Projected(kRailStraight[0]);
    const Pixel b = Projected(kRailStraight[1]);
    ASSERT_EQ(a.y, b.y);
    for (int dy = -1; dy <= 1; ++dy) {
        EXPECT_EQ(Count(a.x, a.y + dy, b.x, a.y + dy + 1, kRailRed), b.x - a.x) << dy;
    }
    EXPECT_EQ(At(a.x + 50, a.y - 2), kBlack);
    EXPECT_EQ(At(a.x + 50, a.y + 2), kBlack);
    for (Vertex v : {kRailSlant[0], kRailSlant[1], Midpoint(kRailSlant[0], kRailSlant[1])}) {
        EXPECT_EQ(At(Projected(v)), kRailRed) << v.x << "," << v.y;
    }
    EXPECT_EQ(At(Projected(Midpoint(kRailSlant[1], kRailStraight[0]))), kBlack)
        << "the parts are joined";

    // Primary Route with Road: 5 pixels wide in the road's grey, the gap between its parts
    // left open, the label below and right of the last vertex.
    for (const Part& part : {kRoadWest, kRoadEast}) {
        const Pixel from = Projected(part[0]);
        const Pixel to = Projected(part[1]);
        for (int dy = -2; dy <= 2; ++dy) {
            EXPECT_EQ(Count(from.x, from.y + dy, to.x, from.y + dy + 1, kRoadGrey), to.x - from.x)
                << dy;
        }
        EXPECT_EQ(At(from.x + 10, from.y - 3), kBlack);
        EXPECT_EQ(At(from.x + 10, from.y + 3), kBlack);
    }
    EXPECT_EQ(At(Projected(Midpoint(kRoadWest[1], kRoadEast[0]))), kBlack);
    ExpectLabel(Projected(kRoadEast[1]), kYellow);
}

TEST_F(ShapelibSets, RingsAndPointsDrawThroughTheFirstLayersCalibration) {
    ASSERT_TRUE(WriteAndLoad("box", "arc", {kCoast}));
    const MapCalibration first = appState.calibration;

    // A water tank with a hole: both rings blue, 2 pixels wide, nothing filled.
    const Part outer = {{80.390625, 13.234375},
                        {80.484375, 13.234375},
                        {80.484375, 13.140625},
                        {80.390625, 13.140625},
                        {80.390625, 13.234375}};
    const Part hole = {{80.421875, 13.203125},
                       {80.421875, 13.171875},
                       {80.453125, 13.171875},
                       {80.453125, 13.203125},
                       {80.421875, 13.203125}};
    ASSERT_TRUE(WriteAndLoad("tank", "polygon", {kCoast, {{outer, hole}, "", "Water Tank", ""}}));
    for (const Part& ring : {outer, hole}) {
        for (size_t k = 0; k + 1 < ring.size(); ++k) {
            for (Vertex v : {ring[k], Midpoint(ring[k], ring[k + 1])}) {
                const Pixel p = Projected(v);
                SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
                EXPECT_EQ(Count(p.x - 1, p.y - 1, p.x + 1, p.y + 1, kWaterBlue), 4);
            }
        }
    }
    EXPECT_EQ(At(Projected(Midpoint(outer[0], hole[0]))), kBlack) << "a ring is filled";
    EXPECT_EQ(At(Projected(Midpoint(hole[0], hole[2]))), kBlack) << "the hole is filled";

    // A pipe's point and a named stream gauge: each a white square outlined in its class
    // colour, the gauge's label in the stream's label colour.
    const Vertex pipe = {80.0625, 13.21875};
    const Vertex gauge = {80.0508, 13.0987};
    ASSERT_TRUE(
        WriteAndLoad("points", "point",
                     {{{{pipe}}, "", "Pipe", ""}, {{{gauge}}, "Guindy", "Stream gauge", ""}}));
    EXPECT_EQ(frontEnd.boxes.size(), 0u) << "no second surface";
    EXPECT_EQ(appState.calibration.lon1, first.lon1);
    EXPECT_EQ(appState.calibration.lat2, first.lat2);
    struct Mark {
        Vertex at;
        COLORREF outline;
    };
    for (const Mark& m : {Mark{pipe, kPipePurple}, Mark{gauge, kStreamBlue}}) {
        const Pixel p = Projected(m.at);
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(At(p), kWhite);
        EXPECT_EQ(At(p.x - 3, p.y), m.outline);
        EXPECT_EQ(At(p.x + 2, p.y - 3), m.outline);
        EXPECT_EQ(At(p.x + 3, p.y + 3), kBlack);
    }
    ExpectLabel(Projected(gauge), kWaterBlue);
    EXPECT_EQ(Count(Projected(pipe).x + 4, Projected(pipe).y + 4, Projected(pipe).x + 84,
                    Projected(pipe).y + 19, kYellow),
              0)
        << "a blank name draws no label";
}

}  // namespace
