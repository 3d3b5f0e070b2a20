// A large set shaped like a road layer (thousands of lines of short steps, some running off
// the surface, polygons, points, names, feature and road classes) loaded onto a generated
// surface, compared pixel for pixel with a reference drawing: each vertex projected on its
// own and each segment drawn by the platform's general line routes, as two-point lines, one
// after the other. A checksum of each surface, recorded from the drawing before the fast
// routes, guards both.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/projection.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/drawing/raster.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "shape/dbf_reader.h"
#include "shape/record_attributes.h"
#include "shape/shape_set_loader.h"
#include "shape/shape_style.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/shape_fixtures.h"

namespace {

using namespace shape_fixtures;

constexpr int kPenSize1 = 40111;
constexpr int kPenSize2 = 40096;
constexpr int kPenSize4 = 40098;
constexpr int kPenSize5 = 40112;
constexpr int kAutoColorOff = 40116;
constexpr int kTextOff = 40118;

constexpr double kXMin = 80.0;
constexpr double kYMin = 13.0;
constexpr double kXMax = 80.5;
constexpr double kYMax = 13.25;
constexpr double kPixel = (kXMax - kXMin) / 2048;  // a pixel of the 2048-wide surface

struct TestShape {
    int32_t type;
    std::vector<int32_t> parts;
    std::vector<Vertex> points;
};

struct TestSet {
    std::vector<TestShape> shapes;
    std::vector<std::vector<std::string>> rows;  // NAME, F_CODE_DES, RTT_DESCRI
};

// The same numbers on every machine: a linear congruential generator, and vertices that are
// sums of multiples of 1/64 pixel, exact in binary.
struct Random {
    uint32_t seed;
    int32_t Below(int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
    }
};

// A line of `count` vertices that keeps its direction a while, as roads and streams do, in
// steps of about 1 to 4 pixels; it may leave the box by up to 40 pixels on any side.
std::vector<Vertex> Road(Random& random, int32_t count) {
    double x = kXMin + random.Below(2048 * 64) * (kPixel / 64);
    double y = kYMin + random.Below(1024 * 64) * (kPixel / 64);
    int32_t dx = random.Below(7) - 3;
    int32_t dy = random.Below(7) - 3;
    std::vector<Vertex> points;
    for (int32_t k = 0; k < count; ++k) {
        dx = std::clamp(dx + random.Below(3) - 1, -3, 3);
        dy = std::clamp(dy + random.Below(3) - 1, -3, 3);
        x = std::clamp(x + (dx * 64 + random.Below(64)) * (kPixel / 64), kXMin - 40 * kPixel,
                       kXMax + 40 * kPixel);
        y = std::clamp(y + (dy * 64 + random.Below(64)) * (kPixel / 64), kYMin - 40 * kPixel,
                       kYMax + 40 * kPixel);
        points.push_back({x, y});
    }
    return points;
}

TestSet RoadLayer(int32_t records) {
    static const char* const kClasses[] = {"Road",       "Road",       "Road",     "Trail",
                                           "Stream",     "Contour",    "Railroad", "Power Line",
                                           "Water Tank", "River Road", "Bridge"};
    static const char* const kRoadClasses[] = {"Unknown", "Secondary Route", "Primary Route", ""};
    static const char* const kNames[] = {"Anna Salai", "UNKNOWN ROAD", "Beach Road",  "",
                                         "unk creek",  "Cooum",        "Station Road"};
    Random random{20261224};
    TestSet set;
    for (int32_t i = 0; i < records; ++i) {
        TestShape shape{};
        const int32_t kind = random.Below(20);
        if (kind == 0) {
            shape.type = kShapePoint;
            shape.points = Road(random, 1);
        } else if (kind == 1) {
            shape.type = kShapeMultiPoint;
            shape.points = Road(random, 1 + random.Below(6));
        } else {
            shape.type = kind < 4 ? kShapePolygon : kShapePolyLine;
            const int32_t parts = 1 + random.Below(3);
            for (int32_t p = 0; p < parts; ++p) {
                shape.parts.push_back(static_cast<int32_t>(shape.points.size()));
                // Parts of one vertex too: a dot with a wide pen, nothing with a thin one.
                const std::vector<Vertex> part =
                    Road(random, random.Below(8) == 0 ? 1 : 20 + random.Below(180));
                shape.points.insert(shape.points.end(), part.begin(), part.end());
            }
        }
        set.shapes.push_back(shape);
        set.rows.push_back(
            {kNames[random.Below(7)], kClasses[random.Below(11)], kRoadClasses[random.Below(4)]});
    }
    return set;
}

Bytes Contents(const TestShape& shape) {
    switch (shape.type) {
        case kShapePoint:
            return PointContents(shape.points[0]);
        case kShapeMultiPoint:
            return MultiPointContents(shape.points);
        default:
            return PartsContents(shape.type, shape.parts, shape.points);
    }
}

// The plain drawing of one record onto `dc`: every vertex projected on its own, every segment
// a two-point line of the selected pen through the general routes, the label after it.
void DrawReference(HDC dc, const TestShape& shape, const WCHAR* label, bool labelField) {
    DrawingContext& surface = *platform::LiveDc(dc);
    const PenObject& pen = platform::SelectedPen(surface);
    const platform::Ink ink = platform::InkFor(pen.colour);
    auto segment = [&](ImagePixel a, ImagePixel b) {
        const POINT from{a.x, a.y};
        const POINT to{b.x, b.y};
        if (pen.width == 1) {
            platform::DrawThinLine(surface, from, to, ink);
        } else {
            platform::DrawWideLineByRows(surface, from, to, pen.width, ink);
        }
    };
    // A vertex without a pixel within the limits breaks its part, and one after a break
    // starts a new run with a segment to itself.
    ImagePixel last{};
    bool drew = false;
    if (shape.type == kShapePoint || shape.type == kShapeMultiPoint) {
        for (const Vertex& v : shape.points) {
            ImagePixel p{};
            if (!ProjectToPixelWithin(v.y, v.x, &p)) continue;
            Rectangle(dc, p.x - 3, p.y - 3, p.x + 3, p.y + 3);
            last = p;
            drew = true;
        }
    } else {
        for (size_t part = 0; part < shape.parts.size(); ++part) {
            const size_t end =
                part + 1 < shape.parts.size() ? shape.parts[part + 1] : shape.points.size();
            bool started = false, joined = false;
            ImagePixel start{}, previous{};
            for (size_t k = shape.parts[part]; k < end; ++k) {
                ImagePixel p{};
                if (!ProjectToPixelWithin(shape.points[k].y, shape.points[k].x, &p)) {
                    joined = false;
                    continue;
                }
                if (!started) start = p;
                if (!joined) previous = p;
                segment(previous, p);
                previous = p;
                started = joined = true;
            }
            if (!started) continue;
            if (shape.type == kShapePolygon) segment(start, previous);
            last = previous;
            drew = true;
        }
    }
    if (!drew) return;
    if (!labelField || appState.labelsOn == 0 || label[0] == 0) return;
    RECT box = {last.x + 4, last.y + 4, last.x + 84, last.y + 19};
    DrawTextW(dc, label, -1, &box, 0);
}

uint64_t Checksum(const std::vector<uint8_t>& pixels) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint8_t p : pixels) hash = (hash ^ p) * 1099511628211ull;
    return hash;
}

class ShapeSurfaceIdentity : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        platform::SetScreenSize(240, 320);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();
        char pattern[] = "/tmp/shape-identity-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        set = RoadLayer(1500);
        std::vector<Bytes> records;
        for (const TestShape& shape : set.shapes) records.push_back(Contents(shape));
        const ShapeFiles files = BuildSet(records, kXMin, kYMin, kXMax, kYMax);
        dbf = BuildDbf({{"NAME", 20}, {"F_CODE_DES", 30}, {"RTT_DESCRI", 20}}, set.rows);
        const std::string base = folder + "/roads.";
        Save(base + "shp", files.shp);
        Save(base + "shx", files.shx);
        Save(base + "dbf", dbf);
        path = platform::FromUtf8(base + "shp");
    }
    void TearDown() override {
        platform::ResetPlatform();
        ASSERT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
    }
    static void Save(const std::string& name, const Bytes& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void Command(int identifier) {
        DispatchCommand(appState.mainWindow, identifier, identifier, 0);
    }

    // The surface of one load of the set, then the same state drawn by the reference onto a
    // surface of the same size, each starting black.
    void LoadAndDrawReference(std::vector<uint8_t>* loaded, std::vector<uint8_t>* reference) {
        const int32_t penSize = appState.penSize;
        ASSERT_TRUE(LoadShapeSet(appState.mainWindow, path.c_str()));
        DrawingContext* surface = platform::LiveDc(appState.mapSurfaceDc);
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(surface->indexes, nullptr);
        ASSERT_EQ(surface->width, 2048);
        ASSERT_EQ(surface->height, 1024);
        *loaded = *surface->indexes;

        // The attribute classes change penSize and the pens as the load did; the reference
        // starts from the same style and draws through appState's surface, swapped for its own.
        HDC referenceDc = CreateCompatibleDC(nullptr);
        SelectObject(referenceDc, CreateBitmap(2048, 1024, 1, 8, nullptr));
        const HDC loadedDc = appState.mapSurfaceDc;
        appState.mapSurfaceDc = referenceDc;
        appState.penSize = penSize;
        ExactBuffer attributes(dbf);
        AttributeLayout layout{};
        ASSERT_TRUE(LocateAttributeFields(&attributes.window,
                                          static_cast<int32_t>(set.shapes.size()), &layout));
        MakeStylePen();
        RecordAttributes record{};
        for (size_t i = 0; i < set.shapes.size(); ++i) {
            ApplyRecordAttributes(layout, &attributes.window, static_cast<int32_t>(i), &record);
            DrawReference(referenceDc, set.shapes[i], record.labelText,
                          layout.labelField.present != 0);
        }
        appState.mapSurfaceDc = loadedDc;
        *reference = *platform::LiveDc(referenceDc)->indexes;
    }

    testing_support::FakeFrontEnd frontEnd;
    std::string folder;
    TestSet set;
    Bytes dbf;
    std::u16string path;
};

// Pixels that differ, and the first of them, for the message.
std::string Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t count = 0, first = 0;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k] == b[k]) continue;
        if (count++ == 0) first = k;
    }
    if (count == 0) return "none";
    return std::to_string(count) + ", the first at (" + std::to_string(first % 2048) + ", " +
           std::to_string(first / 2048) + ")";
}

TEST_F(ShapeSurfaceIdentity, EveryStyleDrawsThePixelsOfThePlainDrawing) {
    struct Case {
        const char* name;
        std::vector<int> commands;
        // The surface's checksum as the plain two-point drawing left it; with labels, their
        // glyphs are DejaVu Sans as Debian 12's FreeType renders it.
        uint64_t checksum;
    };
    const Case cases[] = {
        {"classes, default pen", {kPenSize2}, 0xf60bc509f95d8964},
        {"pen 1, classes off", {kPenSize1, kAutoColorOff}, 0x96a3e7b95cdb67bd},
        {"classes, default pen, labels off", {kPenSize2, kTextOff}, 0x25f85a9c377cfa88},
        {"pen 1, classes off, labels off",
         {kPenSize1, kAutoColorOff, kTextOff},
         0x61b1d587c4f28023},
        {"pen 2, classes off, labels off",
         {kPenSize2, kAutoColorOff, kTextOff},
         0x3070ed18e027fa5d},
        {"pen 4, classes off, labels off",
         {kPenSize4, kAutoColorOff, kTextOff},
         0x507a3f7f7ee41b90},
        {"pen 5, classes off, labels off",
         {kPenSize5, kAutoColorOff, kTextOff},
         0xffa03b98c80062c5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        for (int command : c.commands) Command(command);
        std::vector<uint8_t> loaded, reference;
        LoadAndDrawReference(&loaded, &reference);
        EXPECT_EQ(Differences(loaded, reference), "none");
        // The layer covers much of the surface but not all of it.
        const auto lit = static_cast<size_t>(
            std::count_if(loaded.begin(), loaded.end(), [](uint8_t p) { return p != 0; }));
        EXPECT_GT(lit, loaded.size() / 20);
        EXPECT_LT(lit, loaded.size() * 9 / 10);
        EXPECT_EQ(Checksum(loaded), c.checksum);
    }
}

}  // namespace
