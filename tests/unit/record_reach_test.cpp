// A record RecordMayReachSurface passes over draws nothing on the surface: records all around
// a small surface and across it (points, short lines with labels, long lines from far away),
// half a pixel off the grid so that vertices left of or above the surface truncate towards it,
// each drawn alone with the widest pen and labels on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "platform/drawing/drawing_objects.h"
#include "shape/shape_rasteriser.h"
#include "shape/shape_set_files.h"
#include "shape/shape_style.h"
#include "tests/unit/shape_fixtures.h"
#include "tests/unit/tiled_fixtures.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// The surface's pixel (x, y) as degrees: a thousandth of a degree a pixel from 80 E, 13.12 N.
shape_fixtures::Vertex At(double x, double y) {
    return {80.0 + x * 0.001, 13.12 - y * 0.001};
}

class RecordReachTest : public tiled_fixtures::MapTest {
  protected:
    RecordReachTest() : MapTest("record-reach") {}
    void SetUp() override {
        MapTest::SetUp();
        if (HasFatalFailure()) return;
        bitmap = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, bitmap);
        appState.mapSurfaceDc = dc;
        appState.calibration = {13.0, 80.0, 13.12, 80.2, 0, kHeight, kWidth, 0};
        appState.penSize = 5;
        appState.labelsOn = 1;
        MakeStylePen();
        SetBkMode(dc, TRANSPARENT);
    }
    bool Blank() const {
        const std::vector<uint32_t>& pixels = *dc->pixels;
        return std::all_of(pixels.begin(), pixels.end(),
                           [](uint32_t p) { return p == tiled_fixtures::kWhite; });
    }

    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
};

TEST_F(RecordReachTest, ARecordPassedOverDrawsNothingOnTheSurface) {
    std::vector<shape_fixtures::Bytes> records;
    for (double y = -160.5; y < kHeight + 160; y += 9) {
        for (double x = -160.5; x < kWidth + 160; x += 9) {
            records.push_back(shape_fixtures::PointContents(At(x, y)));
            records.push_back(shape_fixtures::PartsContents(
                3, {0}, {At(x, y), At(x + 3, y - 2), At(x + 6, y + 1)}));
        }
    }
    // Long lines from far off every side, to a vertex just off or on the surface.
    for (double end = -20.5; end < 30; end += 3) {
        records.push_back(shape_fixtures::PartsContents(3, {0}, {At(-5000, 60), At(end, 60)}));
        records.push_back(shape_fixtures::PartsContents(3, {0}, {At(100, -5000), At(100, end)}));
        records.push_back(
            shape_fixtures::PartsContents(3, {0}, {At(kWidth + 5000, 60), At(kWidth - end, 60)}));
        records.push_back(shape_fixtures::PartsContents(
            5, {0}, {At(-900, -900), At(-800, -900), At(end, end), At(-900, -900)}));
    }
    const shape_fixtures::ShapeFiles set =
        shape_fixtures::BuildSet(records, 80.0 - 5.0, 13.12 - 5.2, 80.2 + 5.0, 13.12 + 5.0);
    const auto toBytes = [](const shape_fixtures::Bytes& b) {
        return std::string(b.begin(), b.end());
    };
    WriteBytes("near.shp", toBytes(set.shp));
    WriteBytes("near.shx", toBytes(set.shx));
    WriteBytes("near.dbf", toBytes(shape_fixtures::BuildDbf(
                               {{"NAME", 20}}, std::vector<std::vector<std::string>>(
                                                   records.size(), {"Long Label Road"}))));
    ShapeSetFiles files{};
    ASSERT_TRUE(OpenShapeSetFiles(Path("near.shp").c_str(), &files));
    ShapeIndex index{};
    ASSERT_EQ(ReadShapeIndex(&files.shp, &files.shx, &index), kShapeReadOk);
    ShapeWalk walk{};
    StartShapeWalk(&files.shp, &files.shx, index, &walk);
    ShapeRecord record{};
    int passedOver = 0, drawing = 0;
    while (NextShapeRecord(&walk, &record) == kShapeReadOk) {
        BitBlt(dc, 0, 0, kWidth, kHeight, nullptr, 0, 0, WHITENESS);
        DrawShapeRecord(record, u"Long Label Road", 1, nullptr);
        const bool blank = Blank();
        if (!RecordMayReachSurface(record, nullptr, kWidth, kHeight)) {
            ++passedOver;
            EXPECT_TRUE(blank) << "record " << record.index << " drew, yet was passed over";
        }
        drawing += blank ? 0 : 1;
    }
    CloseShapeSetFiles(&files);
    // Both kinds are there in numbers: most records around the surface reach it, most of those
    // farther off do not.
    EXPECT_GT(passedOver, 200);
    EXPECT_GT(drawing, 1000);
}

}  // namespace
