// The .shp/.shx readers over hand-built sets, malformed sets named after their fault, and sets
// written by GDAL's ogr2ogr.
#include "shape/shape_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "shape/byte_view.h"
#include "shape/dbf_reader.h"
#include "shape/shape_set_files.h"
#include "tests/unit/shape_fixtures.h"

namespace {

using namespace shape_fixtures;

// When the index is refused the walk does not start and walkStatus keeps its initial kShapeReadOk,
// so a caller must look at indexStatus before it draws anything from walkStatus.
struct WalkResult {
    int32_t indexStatus = kShapeReadOk;
    int32_t walkStatus = kShapeReadOk;                    // the status that ended the walk
    std::vector<int32_t> types;                           // of the records read
    std::vector<std::vector<std::vector<Vertex>>> parts;  // per record, its parts' points
};

// The whole file a window moves along.
Bytes Whole(FileWindow* window) {
    // The view is copied into a buffer of its own, so the result no longer depends on the window
    // or on the file staying open.
    ByteView bytes{};
    EXPECT_TRUE(WindowBytes(window, 0, window->size, &bytes));
    return Bytes(bytes.data, bytes.data + bytes.size);
}

// Reads the index, then walks every record, collecting their points part by part (points and
// multipoints as one part).
WalkResult ReadAll(const ShapeFiles& f) {
    // Both buffers live until the function returns, because the walk reads its records through
    // their windows, not from a copy of the set.
    ExactBuffer shp(f.shp);
    ExactBuffer shx(f.shx);
    WalkResult r;
    ShapeIndex index{};
    r.indexStatus = ReadShapeIndex(&shp.window, &shx.window, &index);
    // The result returned here has no types and no parts; only indexStatus tells what happened.
    if (r.indexStatus != kShapeReadOk) return r;
    ShapeWalk walk{};
    StartShapeWalk(&shp.window, &shx.window, index, &walk);
    ShapeRecord record{};
    // Whatever status is not kShapeReadOk ends the loop and stays in walkStatus: kShapeWalkDone
    // after the last record, or the failure that stopped the walk.
    while ((r.walkStatus = NextShapeRecord(&walk, &record)) == kShapeReadOk) {
        // The record is not yet in types, so the size of types is the number of records before
        // this one, and therefore this record's zero-based index.
        EXPECT_EQ(record.index, static_cast<int32_t>(r.types.size()));
        r.types.push_back(record.shapeType);
        std::vector<std::vector<Vertex>> parts;
        // Copies the half-open range [first, end) of the record's vertices. An empty range still
        // adds a part, with no points in it.
        auto collect = [&](int32_t first, int32_t end) {
            std::vector<Vertex> points;
            for (int32_t k = first; k < end; ++k) {
                ShapeVertex v{};
                EXPECT_TRUE(ReadShapeVertex(record, k, &v));
                points.push_back({v.x, v.y});
            }
            parts.push_back(points);
        };
        // Points and multipoints report no parts but do have points. A record with neither, such
        // as a null shape or an empty multipoint, adds no part, so its entry in the result is an
        // empty list.
        if (record.partCount == 0 && record.pointCount > 0) collect(0, record.pointCount);
        for (int32_t p = 0; p < record.partCount; ++p) {
            int32_t first = 0;
            int32_t end = 0;
            EXPECT_TRUE(ShapePartRange(record, p, &first, &end));
            collect(first, end);
        }
        // The index just past the last vertex must be refused for each record read, including a
        // null shape, where that index is 0.
        ShapeVertex outside{};
        EXPECT_FALSE(ReadShapeVertex(record, record.pointCount, &outside));
        int32_t first = 0;
        int32_t end = 0;
        // The same holds for parts: partCount is one past the last valid part, and for points and
        // multipoints it is 0.
        EXPECT_FALSE(ShapePartRange(record, record.partCount, &first, &end));
        r.parts.push_back(parts);
    }
    return r;
}

}  // namespace

TEST(ByteViewTest, ReverseBytesSwapsEachPairAroundTheMiddle) {
    // Counts 0 and 1 must change nothing. An odd count keeps its middle byte: with 3, the bytes 1
    // 2 3 become 3 2 1.
    for (int32_t count : {0, 1, 2, 3, 4, 8}) {
        BYTE bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        BYTE expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::reverse(expected, expected + count);
        ReverseBytes(count, bytes);
        // All eight bytes are compared, not just the first count, so a swap that reaches past the
        // count would show as well.
        EXPECT_TRUE(std::equal(bytes, bytes + 8, expected)) << "count " << count;
    }
}

TEST(ByteViewTest, ReadsBothByteOrdersAndRefusesEveryReadPastTheEnd) {
    // The three values fill the buffer exactly: big-endian at 0 to 3, little-endian at 4 to 7 and
    // the double at 8 to 15. The last read therefore ends on the last byte and must still succeed.
    Bytes b(16, 0);
    PutBig(b, 0, -123456789);
    PutLittle(b, 4, -123456789);
    PutDouble(b, 8, -80.125);
    ExactBuffer buffer(b);
    int32_t big = 0;
    int32_t little = 0;
    double d = 0;
    ASSERT_TRUE(ReadBigInt32At(buffer.view, 0, &big));
    ASSERT_TRUE(ReadLittleInt32At(buffer.view, 4, &little));
    ASSERT_TRUE(ReadLittleDoubleAt(buffer.view, 8, &d));
    EXPECT_EQ(big, -123456789);
    EXPECT_EQ(little, -123456789);
    EXPECT_EQ(d, -80.125);

    // Each failed read leaves its output as it was.
    const int64_t kHuge = std::numeric_limits<int64_t>::max();
    // At 13 only three of the four bytes needed are left, at 16 none. At kHuge - 2, adding the
    // length of 4 would overflow int64_t, so a bounds check that computes offset + 4 could wrap
    // round and accept the read.
    for (int64_t offset : {int64_t{13}, int64_t{16}, int64_t{-1}, kHuge - 2}) {
        int32_t value = 7;
        EXPECT_FALSE(ReadBigInt32At(buffer.view, offset, &value)) << offset;
        EXPECT_FALSE(ReadLittleInt32At(buffer.view, offset, &value)) << offset;
        EXPECT_EQ(value, 7);
    }
    double kept = 1.5;
    // Eight bytes from offset 9 would end at 17, one past the buffer of 16.
    EXPECT_FALSE(ReadLittleDoubleAt(buffer.view, 9, &kept));
    EXPECT_EQ(kept, 1.5);
    ByteView part{};
    // An empty view that starts right at the end is allowed. The three after it are refused: 8 + 9
    // is 17, 1 + kHuge does not fit in int64_t, and a length may not be negative.
    EXPECT_TRUE(SubView(buffer.view, 16, 0, &part));
    EXPECT_FALSE(SubView(buffer.view, 8, 9, &part));
    EXPECT_FALSE(SubView(buffer.view, 1, kHuge, &part));
    EXPECT_FALSE(SubView(buffer.view, 0, -1, &part));
}

TEST(ShapeReaderTest, ReadsTheIndexHeaderAndIgnoresTheMainHeader) {
    // The index holds a 100-byte header and three 8-byte entries, 124 bytes or 62 words, which
    // gives (62 - 50) * 2 / 8 = 3 records.
    ShapeFiles f = BuildSet({PointContents({1, 2}), TypeOnly(kShapeNull), TypeOnly(kShapeNull)},
                            80.0, 13.0, 80.5, 13.25);
    // With the main header overwritten, the box and the count checked below can come only from the
    // .shx, and the walk at the end has to manage without the main header too.
    std::fill(f.shp.begin(), f.shp.begin() + 100, BYTE{0xEE});  // anything at all
    ExactBuffer shp(f.shp);
    ExactBuffer shx(f.shx);
    ShapeIndex index{};
    ASSERT_EQ(ReadShapeIndex(&shp.window, &shx.window, &index), kShapeReadOk);
    EXPECT_EQ(index.recordCount, 3);
    EXPECT_EQ(index.xMin, 80.0);
    EXPECT_EQ(index.yMin, 13.0);
    EXPECT_EQ(index.xMax, 80.5);
    EXPECT_EQ(index.yMax, 13.25);
    EXPECT_EQ(ReadAll(f).types, (std::vector<int32_t>{kShapePoint, kShapeNull, kShapeNull}));
}

TEST(ShapeReaderTest, RecordCountTruncatesTowardZero) {
    // ((length - 50) * 2) / 8: 47 to 49 words give no records, 46 a negative count.
    struct Case {
        // The length as the .shx header states it, in 16-bit words; the header itself takes 50 of
        // them.
        int32_t words;
        int32_t status;
        int32_t count;
    };
    // Integer division drops the fraction: 47 words give -6 / 8 = 0 and pass, 46 give -8 / 8 = -1
    // and are refused. At the other end, 57 words give 14 / 8 = 1, and the six bytes after the
    // entry are ignored.
    for (Case c : {Case{50, kShapeReadOk, 0}, Case{49, kShapeReadOk, 0}, Case{47, kShapeReadOk, 0},
                   Case{46, kShapeWrongRecordSize, 0}, Case{54, kShapeReadOk, 1},
                   Case{57, kShapeReadOk, 1}}) {
        ShapeFiles f = BuildSet({});
        // The file is made as long as its length field says, since a field larger than the file is
        // refused for another reason. It stays at 100 bytes or more because a file shorter than
        // its header is refused as well.
        f.shx.resize(std::max<size_t>(100, 2 * static_cast<size_t>(c.words)), 0);
        PutBig(f.shx, 24, c.words);
        ExactBuffer shp(f.shp);
        ExactBuffer shx(f.shx);
        ShapeIndex index{};
        // A value the reader would not produce, so that an expected count of 0 proves the field
        // was written and not just left alone.
        index.recordCount = -99;
        EXPECT_EQ(ReadShapeIndex(&shp.window, &shx.window, &index), c.status) << c.words;
        if (c.status == kShapeReadOk) {
            EXPECT_EQ(index.recordCount, c.count) << c.words;
        }
    }
}

TEST(ShapeReaderTest, ReadsEveryShapeTypeAndWalksOverTheOthers) {
    // Five vertices, split by the part starts {0, 3} into the ranges 0 to 3 and 3 to 5. The last
    // part has no start after it and ends at the point count.
    const std::vector<Vertex> line = {
        {80.1, 13.1}, {80.2, 13.15}, {80.3, 13.12}, {80.4, 13.2}, {80.45, 13.22}};
    const std::vector<Vertex> ring = {{80, 13}, {80, 13.2}, {80.2, 13.2}, {80, 13}};
    ShapeFiles f = BuildSet({
        PointContents({80.25, 13.0}),
        MultiPointContents({{80.1, 13.1}, {-1.5, -2.5}}),
        PartsContents(kShapePolyLine, {0, 3}, line),
        PartsContents(kShapePolygon, {0}, ring),
        TypeOnly(kShapeNull),
        PartsContents(13, {0}, ring),  // PolyLineZ: its data are not looked at
        MultiPointContents({}),
    });
    // The walk has to step over the types it does not decode by their content length. If it
    // stopped or lost its place at type 13, the multipoint after it would be missing from the
    // types.
    WalkResult r = ReadAll(f);
    EXPECT_EQ(r.walkStatus, kShapeWalkDone);
    EXPECT_EQ(r.types, (std::vector<int32_t>{1, 8, 3, 5, 0, 13, 8}));
    ASSERT_EQ(r.parts.size(), 7u);
    using Parts = std::vector<std::vector<Vertex>>;
    EXPECT_EQ(r.parts[0], (Parts{{{80.25, 13.0}}}));
    EXPECT_EQ(r.parts[1], (Parts{{{80.1, 13.1}, {-1.5, -2.5}}}));
    EXPECT_EQ(r.parts[2], (Parts{{line[0], line[1], line[2]}, {line[3], line[4]}}));
    EXPECT_EQ(r.parts[3], (Parts{ring}));
    // Three different reasons for an empty list: a null shape has no data, type 13 is reported
    // without points, and the last multipoint states a count of 0.
    EXPECT_TRUE(r.parts[4].empty());
    EXPECT_TRUE(r.parts[5].empty());
    EXPECT_TRUE(r.parts[6].empty());
}

TEST(ShapeReaderTest, ReadsAllPartsOfALineWithMoreThanAHundredParts) {
    std::vector<int32_t> parts;
    std::vector<Vertex> points;
    // Part p has p % 3 + 1 points, so the parts hold 1, 2, 3, 1, 2, 3 points and so on, 300 in
    // all. The varying lengths make a part range that is off by one show up.
    for (int32_t p = 0; p < 150; ++p) {
        parts.push_back(static_cast<int32_t>(points.size()));
        for (int32_t k = 0; k <= p % 3; ++k) points.push_back({80.0 + p, 13.0 + k});
    }
    WalkResult r = ReadAll(BuildSet({PartsContents(kShapePolyLine, parts, points)}));
    ASSERT_EQ(r.walkStatus, kShapeWalkDone);
    ASSERT_EQ(r.parts.size(), 1u);
    ASSERT_EQ(r.parts[0].size(), 150u);
    for (int32_t p = 0; p < 150; ++p) {
        ASSERT_EQ(r.parts[0][p].size(), static_cast<size_t>(p % 3 + 1)) << p;
        // The last point carries both the part's number and its own place in the part: part 5 has
        // three points and ends at {85, 15}. A vertex taken from a neighbouring part cannot match.
        EXPECT_EQ(r.parts[0][p].back(), (Vertex{80.0 + p, 13.0 + p % 3})) << p;
    }
}

TEST(ShapeReaderTest, RefusesABoundingBoxWithNoRoomForACalibration) {
    // Comparisons with NaN are false, so a check that only rejects xMax <= xMin would accept a NaN
    // box. An infinite xMax is greater than xMin and likewise needs a test of its own.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // Filled in the order record count, xMin, yMin, xMax, yMax. The usable case has a count of
        // 0, so the count does not enter into the answer.
        ShapeIndex box;
        BOOL usable;
    };
    // A usable box is finite and has a width and a height above zero. A set with a single point
    // has neither, which is why its box is refused although the set itself is well formed.
    for (const Case& c : {
             Case{"usable", {0, 80.0, 13.0, 80.5, 13.25}, TRUE},
             Case{"one_record_point", {1, 80.0, 13.0, 80.0, 13.0}, FALSE},
             Case{"x_max_equals_x_min", {0, 80.0, 13.0, 80.0, 13.25}, FALSE},
             Case{"x_max_below_x_min", {0, 80.5, 13.0, 80.0, 13.25}, FALSE},
             Case{"y_max_equals_y_min", {0, 80.0, 13.0, 80.5, 13.0}, FALSE},
             Case{"y_max_below_y_min", {0, 80.0, 13.25, 80.5, 13.0}, FALSE},
             Case{"not_a_number", {0, nan, 13.0, 80.5, 13.25}, FALSE},
             Case{"infinite", {0, 80.0, 13.0, inf, 13.25}, FALSE},
         }) {
        EXPECT_EQ(ShapeBoxUsable(c.box), c.usable) << c.name;
    }
}

// Malformed sets, each named after its fault, and the message each load ends with before
// "can't read shape files". Every one is read from buffers of exactly its size.
struct MalformedCase {
    // Also used as the suffix of the test's name, where GoogleTest accepts letters, digits and
    // underscores only; it must be unique within the suite.
    const char* name;
    // Changes a fresh copy of the good set in place, so the cases do not affect one another.
    std::function<void(ShapeFiles&)> breakSet;
    int32_t indexStatus;  // kShapeReadOk when the fault shows only in the walk
    // Compared only when the index was accepted; the cases refused at the index give 0.
    int32_t recordsRead;  // before the walk fails
    const char16_t* message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MalformedCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class MalformedShapeTest : public testing::TestWithParam<MalformedCase> {};

// Three records: a point, a two-part line and a polygon; the line's contents start at 8 + 128.
constexpr size_t kLineRecord = 128;
// Offsets in the line's contents: shape type at 0, box at 4, part count at 36, point count at 40,
// the two part starts at 44 and 48, points from 52. Three points of 16 bytes end the contents at
// 100.
constexpr size_t kLineContents = kLineRecord + 8;

// The fault cases write at fixed byte offsets into this set, so the order, types and sizes of the
// records cannot change without changing those offsets too.
ShapeFiles GoodSet() {
    return BuildSet({PointContents({80.25, 13.0}),
                     PartsContents(kShapePolyLine, {0, 2}, {{80, 13}, {80.1, 13}, {80.2, 13.1}}),
                     PartsContents(kShapePolygon, {0}, {{80, 13}, {80, 13.2}, {80.2, 13}})});
}

TEST_P(MalformedShapeTest, IsRefusedWithItsMessage) {
    ShapeFiles f = GoodSet();
    // The sizes add up to 340 bytes: 128 for the file header and the point's record, 108 for the
    // line's record and 104 for the polygon's. If the set's layout changes, the test stops here
    // before a fault is written to the wrong place.
    ASSERT_EQ(f.shp.size(), kLineRecord + 8 + 4 + 32 + 8 + 8 + 48 + 8 + 4 + 32 + 8 + 4 + 48);
    GetParam().breakSet(f);
    WalkResult r = ReadAll(f);
    EXPECT_EQ(r.indexStatus, GetParam().indexStatus);
    // After a refused index the walk did not run and walkStatus still says kShapeReadOk, so the
    // index status is the one to turn into a message.
    const int32_t failure = r.indexStatus != kShapeReadOk ? r.indexStatus : r.walkStatus;
    if (r.indexStatus == kShapeReadOk) {
        EXPECT_EQ(r.walkStatus, kShapeSetWrong);
        EXPECT_EQ(static_cast<int32_t>(r.types.size()), GetParam().recordsRead);
    }
    const ShapeFailureText text = ShapeReadFailureText(failure);
    // Stops the test before a null pointer reaches the std::u16string constructor.
    ASSERT_NE(text.text, nullptr);
    EXPECT_EQ(std::u16string(text.text), std::u16string(GetParam().message));
}

const char16_t kWrong[] = u"shp or shx file is wrong!";

// Index entries start at byte 100 and take 8 bytes, so 108 is the second record's offset, in
// words: the line is at 64 and the fault says 66. The overlong length field is 124 / 2 + 4 = 66
// words, or four records where the file holds three. In the .shp, byte 104 is the point's content
// length; 8 words are 16 bytes, too few for its 20.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedShapeTest,
    testing::Values(
        MalformedCase{"shx_shorter_than_its_header", [](ShapeFiles& f) { f.shx.resize(99); },
                      kShapeSetWrong, 0, kWrong},
        MalformedCase{"shp_shorter_than_its_header", [](ShapeFiles& f) { f.shp.resize(99); },
                      kShapeSetWrong, 0, kWrong},
        MalformedCase{"empty_shx", [](ShapeFiles& f) { f.shx.clear(); }, kShapeSetWrong, 0, kWrong},
        MalformedCase{"shx_file_code_not_9994", [](ShapeFiles& f) { f.shx[3] = 0x0B; },
                      kShapeWrongShxHeader, 0, u"Wrong SHX header!"},
        MalformedCase{"shx_negative_record_count", [](ShapeFiles& f) { PutBig(f.shx, 24, 0); },
                      kShapeWrongRecordSize, 0, u"Wrong SHP record size!"},
        MalformedCase{"shx_record_count_above_cap",
                      [](ShapeFiles& f) { PutBig(f.shx, 24, 0x7FFFFFFF); }, kShapeWrongRecordSize,
                      0, u"Wrong SHP record size!"},
        MalformedCase{
            "shx_length_field_larger_than_file",
            [](ShapeFiles& f) { PutBig(f.shx, 24, static_cast<int32_t>(f.shx.size() / 2 + 4)); },
            kShapeSetWrong, 0, kWrong},
        MalformedCase{"index_offset_differs_from_walk",
                      [](ShapeFiles& f) { PutBig(f.shx, 108, kLineRecord / 2 + 2); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"index_offset_negative", [](ShapeFiles& f) { PutBig(f.shx, 100, -50); },
                      kShapeReadOk, 0, kWrong},
        MalformedCase{"record_header_past_end_of_shp",
                      [](ShapeFiles& f) { f.shp.resize(kLineRecord + 6); }, kShapeReadOk, 1,
                      kWrong},
        MalformedCase{"content_length_past_end_of_shp",
                      [](ShapeFiles& f) { f.shp.resize(f.shp.size() - 1); }, kShapeReadOk, 2,
                      kWrong},
        MalformedCase{"content_length_negative",
                      [](ShapeFiles& f) { PutBig(f.shp, kLineRecord + 4, -2); }, kShapeReadOk, 1,
                      kWrong},
        MalformedCase{"content_length_huge",
                      [](ShapeFiles& f) { PutBig(f.shp, kLineRecord + 4, 0x7FFFFFFF); },
                      kShapeReadOk, 1, kWrong},
        MalformedCase{"content_without_shape_type",
                      [](ShapeFiles& f) {
                          // The file now ends at byte 136, right behind the line's record header.
                          // With a length of 0 the contents are inside the file, but there are no
                          // four bytes for a shape type.
                          f.shp.resize(kLineRecord + 8);
                          PutBig(f.shp, kLineRecord + 4, 0);
                      },
                      kShapeReadOk, 1, kWrong},
        MalformedCase{"point_past_end_of_record", [](ShapeFiles& f) { PutBig(f.shp, 104, 8); },
                      kShapeReadOk, 0, kWrong},
        MalformedCase{"parts_count_negative",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 36, -1); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"points_count_negative",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 40, -3); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"parts_count_absurd",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 36, 0x7FFFFFFF); },
                      kShapeReadOk, 1, kWrong},
        MalformedCase{"points_count_absurd",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 40, 0x7FFFFFFF); },
                      kShapeReadOk, 1, kWrong},
        // One point more than the record holds; the next record's bytes follow in the file.
        MalformedCase{"point_list_past_end_of_record_inside_file",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 40, 4); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"part_index_past_last_point",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 48, 3); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"part_index_negative",
                      [](ShapeFiles& f) { PutLittle(f.shp, kLineContents + 44, -1); }, kShapeReadOk,
                      1, kWrong},
        MalformedCase{"part_indexes_decreasing",
                      [](ShapeFiles& f) {
                          // Both starts are below the point count of 3, so a check of each start
                          // alone would pass them. Only their order is wrong: part 0 would run
                          // from 2 to 1.
                          PutLittle(f.shp, kLineContents + 44, 2);
                          PutLittle(f.shp, kLineContents + 48, 1);
                      },
                      kShapeReadOk, 1, kWrong},
        MalformedCase{"multipoint_count_negative",
                      [](ShapeFiles& f) {
                          PutLittle(f.shp, 108, kShapeMultiPoint);
                          PutLittle(f.shp, 108 + 36, -1);
                      },
                      kShapeReadOk, 0, kWrong},
        MalformedCase{"multipoint_count_past_end_of_record",
                      [](ShapeFiles& f) { PutLittle(f.shp, 108, kShapeMultiPoint); }, kShapeReadOk,
                      0, kWrong},
        // The line's record read as 4 multipoints: 40 + 64 bytes of its 100.
        MalformedCase{"multipoint_points_past_end_of_record",
                      [](ShapeFiles& f) {
                          // A multipoint has its point count at offset 36, where the line had its
                          // part count, and its points start at 40.
                          PutLittle(f.shp, kLineContents, kShapeMultiPoint);
                          PutLittle(f.shp, kLineContents + 36, 4);
                      },
                      kShapeReadOk, 1, kWrong}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

// Sets written by GDAL's ogr2ogr from GeoJSON layers written here.
class OgrShapefileTest : public testing::Test {
  protected:
    void SetUp() override {
        // The exit status tells whether the tool can be run; its output is thrown away. Without it
        // these tests are skipped, not failed.
        if (std::system("ogr2ogr --version >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "GDAL's ogr2ogr is not installed";
        }
        // One folder per test: ctest runs the tests of this suite side by side.
        folder = std::filesystem::path(TEST_BINARY_DIR) /
                 (std::string("shape_reader_ogr_") +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, so that ogr2ogr does not meet an output of
        // the same name.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes `features` as a GeoJSON layer and converts it; the path of the .shp.
    std::string Convert(const std::string& layer, const std::string& features,
                        const std::string& options = "") {
        // ogr2ogr names the layer after the GeoJSON file, and the .shp after the layer. That is
        // how the path returned below is known.
        const std::filesystem::path json = folder / (layer + ".geojson");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before ogr2ogr opens it.
        std::ofstream(json) << R"({"type":"FeatureCollection","features":[)" << features << "]}";
        const std::string command = "ogr2ogr -f 'ESRI Shapefile' " + options + " " +
                                    (folder / "out").string() + " " + json.string() + " 2>&1";
        // A failed conversion does not end the test here; the caller's attempt to open the set
        // then fails as well, and the command is in the log.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return (folder / "out" / (layer + ".shp")).string();
    }

    std::filesystem::path folder;
};

// Each byte becomes one UTF-16 unit without decoding, which is correct for ASCII paths.
std::u16string Wide(const std::string& path) {
    return std::u16string(path.begin(), path.end());
}

TEST_F(OgrShapefileTest, ReadsBackTheCoordinatesAndAttributesWritten) {
    struct Layer {
        std::string name;
        std::string features;
        int32_t type;
        // Nested as in WalkResult: records, then parts, then points.
        std::vector<std::vector<std::vector<Vertex>>> parts;
        // One entry per record, as it reads once the padding blanks are removed.
        std::vector<std::string> names;
        std::vector<std::string> populations;
    };
    const std::vector<Layer> layers = {
        {"places",
         R"({"type":"Feature","properties":{"NAME":"Adyar","POP":12},
             "geometry":{"type":"Point","coordinates":[80.25,13.0]}},
            {"type":"Feature","properties":{"NAME":"Guindy","POP":-345},
             "geometry":{"type":"Point","coordinates":[80.2125,13.0078125]}})",
         kShapePoint,
         {{{{80.25, 13.0}}}, {{{80.2125, 13.0078125}}}},
         {"Adyar", "Guindy"},
         {"12", "-345"}},
        {"roads",
         R"({"type":"Feature","properties":{"NAME":"Two part road","POP":7},
             "geometry":{"type":"MultiLineString","coordinates":
               [[[80.1,13.1],[80.2,13.15],[80.3,13.12]],[[80.4,13.2],[80.45,13.22]]]}})",
         kShapePolyLine,
         {{{{80.1, 13.1}, {80.2, 13.15}, {80.3, 13.12}}, {{80.4, 13.2}, {80.45, 13.22}}}},
         {"Two part roa"},  // the first 12 bytes of the field
         {"7"}},
        // Rings in the shapefile's own order (outer clockwise, hole anticlockwise), which
        // GDAL keeps.
        {"lakes",
         R"({"type":"Feature","properties":{"NAME":"Lake","POP":0},
             "geometry":{"type":"Polygon","coordinates":
               [[[80.0,13.0],[80.0,13.2],[80.2,13.2],[80.2,13.0],[80.0,13.0]],
                [[80.05,13.05],[80.15,13.05],[80.15,13.15],[80.05,13.15],[80.05,13.05]]]}})",
         kShapePolygon,
         {{{{80.0, 13.0}, {80.0, 13.2}, {80.2, 13.2}, {80.2, 13.0}, {80.0, 13.0}},
           {{80.05, 13.05}, {80.15, 13.05}, {80.15, 13.15}, {80.05, 13.15}, {80.05, 13.05}}}},
         {"Lake"},
         {"0"}},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        const std::u16string path = Wide(Convert(layer.name, layer.features));
        ShapeSetFiles files{};
        ASSERT_TRUE(OpenShapeSetFiles(path.c_str(), &files));
        // The walk runs over exact-size copies of the files, while the index and the attributes
        // below are read through the opened files' own windows.
        ShapeFiles copy{Whole(&files.shp), Whole(&files.shx)};
        WalkResult r = ReadAll(copy);
        EXPECT_EQ(r.walkStatus, kShapeWalkDone);
        EXPECT_EQ(r.types, std::vector<int32_t>(layer.parts.size(), layer.type));
        // The coordinates are compared exactly: the decimal text in the GeoJSON and the literal
        // here must give the same double after the trip through the file.
        EXPECT_EQ(r.parts, layer.parts);

        ShapeIndex index{};
        ASSERT_EQ(ReadShapeIndex(&files.shp, &files.shx, &index), kShapeReadOk);
        AttributeLayout layout{};
        // The number of records comes from the .shx, so the index has to be read before the
        // attribute fields are located.
        ASSERT_TRUE(LocateAttributeFields(&files.dbf, index.recordCount, &layout));
        AttributeField population{};
        ASSERT_TRUE(FindAttributeField(&files.dbf, "POP", &population));
        for (int32_t i = 0; i < index.recordCount; ++i) {
            RecordAttributes attributes{};
            ASSERT_TRUE(ReadRecordAttributes(layout, &files.dbf, i, 1, &attributes));
            // ogr2ogr pads text fields with blanks and right-aligns numbers.
            std::string label = attributes.label;
            // For a label of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the whole string is erased.
            label.erase(label.find_last_not_of(' ') + 1);
            EXPECT_EQ(label, layer.names[i]);
            // One char more than the length asked for, to hold the terminating zero.
            char number[kClassTextLength + 1];
            ASSERT_TRUE(
                ReadAttributeText(layout, &files.dbf, i, population, kClassTextLength, number));
            std::string text = number;
            // Numbers are padded on the left, so here the blanks are cut from the front: a field
            // holding blanks and then -345 leaves \"-345\".
            text.erase(0, text.find_first_not_of(' '));
            EXPECT_EQ(text, layer.populations[i]);
        }
        CloseShapeSetFiles(&files);
    }
}

TEST_F(OgrShapefileTest, ReadsClassFieldsLatin1LabelsAndNullShapes) {
    const std::string shp = Convert("classes", R"(
        {"type":"Feature","properties":{"NAME":"Anna Salai","F_CODE_DES":"Road",
         "RTT_DESCRI":"Primary Route"},
         "geometry":{"type":"LineString","coordinates":[[80.25,13.05],[80.27,13.07]]}},
        {"type":"Feature","properties":{"NAME":"UNKNOWN ROAD","F_CODE_DES":"Railroad",
         "RTT_DESCRI":"Secondary Route"},
         "geometry":{"type":"LineString","coordinates":[[80.2,13.0],[80.21,13.01]]}},
        {"type":"Feature","properties":{"NAME":"Caf\u00e9 \u00c0 Z","F_CODE_DES":"Water Tank",
         "RTT_DESCRI":"Unknown"},"geometry":null})",
                                    "-lco ENCODING=ISO-8859-1");
    ShapeSetFiles files{};
    ASSERT_TRUE(OpenShapeSetFiles(Wide(shp).c_str(), &files));
    WalkResult r = ReadAll({Whole(&files.shp), Whole(&files.shx)});
    EXPECT_EQ(r.walkStatus, kShapeWalkDone);
    // A feature without geometry still gets a record of type null, which keeps the shape records
    // and the attribute rows in step.
    EXPECT_EQ(r.types, (std::vector<int32_t>{kShapePolyLine, kShapePolyLine, kShapeNull}));
    ShapeIndex index{};
    ASSERT_EQ(ReadShapeIndex(&files.shp, &files.shx, &index), kShapeReadOk);
    AttributeLayout layout{};
    ASSERT_TRUE(LocateAttributeFields(&files.dbf, index.recordCount, &layout));
    struct Expected {
        std::u16string label;
        std::string featureClass;
        std::string roadClass;
    };
    // Labels keep the blanks that fill them to 12 characters: \"Anna Salai\" has 10 and gets two,
    // the accented name has 8 and gets four. The name UNKNOWN ROAD comes back as an empty label.
    const Expected expected[] = {{u"Anna Salai  ", "Road", "Primary Route"},
                                 {u"", "Railroad", "Secondary Route"},
                                 {u"Caf\u00e9 \u00c0 Z    ", "Water Tank", "Unknown"}};
    for (int32_t i = 0; i < 3; ++i) {
        RecordAttributes a{};
        ASSERT_TRUE(ReadRecordAttributes(layout, &files.dbf, i, 1, &a));
        EXPECT_EQ(std::u16string(a.labelText), expected[i].label) << i;
        std::string featureClass = a.classText;
        std::string roadClass = a.roadClassText;
        // The class texts are padded too, but only their words matter here; the labels above are
        // compared with their padding.
        featureClass.erase(featureClass.find_last_not_of(' ') + 1);
        roadClass.erase(roadClass.find_last_not_of(' ') + 1);
        EXPECT_EQ(featureClass, expected[i].featureClass) << i;
        EXPECT_EQ(roadClass, expected[i].roadClass) << i;
    }
    CloseShapeSetFiles(&files);
}

TEST_F(OgrShapefileTest, FindsTheIndexAndAttributeFilesBesideAnUpperCaseMainFile) {
    const std::string shp = Convert("places", R"({"type":"Feature","properties":{"NAME":"A"},
        "geometry":{"type":"Point","coordinates":[80.25,13.0]}})");
    // Only the main file is renamed. On a case-sensitive file system the other two must then be
    // found under their lower-case extensions.
    const std::string upper = shp.substr(0, shp.size() - 3) + "SHP";
    std::filesystem::rename(shp, upper);
    ShapeSetFiles files{};
    ASSERT_TRUE(OpenShapeSetFiles(Wide(upper).c_str(), &files));
    // The dot stays on the base, so an extension can be appended directly.
    const std::string base = shp.substr(0, shp.size() - 3);
    EXPECT_EQ(files.shp.size, static_cast<int64_t>(std::filesystem::file_size(upper)));
    EXPECT_EQ(files.shx.size, static_cast<int64_t>(std::filesystem::file_size(base + "shx")));
    EXPECT_EQ(files.dbf.size, static_cast<int64_t>(std::filesystem::file_size(base + "dbf")));
    std::ifstream dbf(base + "dbf", std::ios::binary);
    // The contents are compared as well as the size, which shows that the window is on the right
    // file.
    EXPECT_EQ(Whole(&files.dbf), Bytes(std::istreambuf_iterator<char>(dbf), {}));
    CloseShapeSetFiles(&files);
    std::filesystem::remove(base + "dbf");
    // The set opens as a whole or not at all: the .shp is still there, yet its file pointer must
    // be null after the failed call.
    EXPECT_FALSE(OpenShapeSetFiles(Wide(upper).c_str(), &files));
    EXPECT_EQ(files.shp.file, nullptr);
}

// Another program cuts one file of a set to a third of its length after the index was read
// and the attribute fields located, before the records are walked (a sync client, or ogr2ogr
// -overwrite, rewriting the set). The walk reads a run of records from the start, each as it
// was written, and is then refused; a cut attribute file leaves every shape and refuses the
// attributes past the cut. Each file is larger than two windows, so that the cut lies past what
// the window read before it, and is cut at a page's edge, where a mapped file faults at the first
// byte past its new end.
TEST(ShapeReaderTest, ASetCutShortAfterItsIndexWasReadIsReadAsFarAsItIsWhole) {
    // The smallest amount a record takes in any of the files is its 8-byte index entry, so 2 *
    // kWindowLength / 8 entries alone fill two windows of the .shx. The extra 1000 records put it
    // beyond that, and the other two files are larger still.
    const auto kRecords = static_cast<int32_t>(2 * kWindowLength / 8 + 1000);
    std::vector<Bytes> records;
    std::vector<std::vector<std::string>> names;
    for (int32_t i = 0; i < kRecords; ++i) {
        // Each coordinate follows from the record's number, so the walk can check a record by
        // computing it again, and data from another record or zeros would be noticed.
        records.push_back(PointContents({80.0 + i * 1e-5, 13.0 + (i % 97) * 1e-3}));
        names.push_back({std::to_string(i)});
    }
    const ShapeFiles set = BuildSet(records);
    const Bytes dbf = BuildDbf({{"NAME", 12}}, names);

    const std::filesystem::path folder =
        std::filesystem::path(TEST_BINARY_DIR) / "shape_reader_cut_sets";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Each round writes all three files anew, because the round before left one of them short.
    for (const char* cut : {"shp", "shx", "dbf"}) {
        SCOPED_TRACE(cut);
        const std::string base = (folder / "set.").string();
        const std::pair<const char*, const Bytes*> files[] = {
            {"shp", &set.shp}, {"shx", &set.shx}, {"dbf", &dbf}};
        int64_t held = 0;  // the bytes the cut file keeps
        for (const auto& [extension, bytes] : files) {
            std::ofstream(base + extension, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes->data()),
                       static_cast<std::streamsize>(bytes->size()));
            if (std::strcmp(extension, cut) == 0) {
                // Rounds a third of the size down to a multiple of 4096: 100000 bytes give 33333,
                // then 8 pages, 32768 bytes.
                held = static_cast<int64_t>(bytes->size()) / 3 / 4096 * 4096;
            }
        }
        ShapeSetFiles opened{};
        ASSERT_TRUE(OpenShapeSetFiles(Wide(base + "shp").c_str(), &opened));
        ShapeIndex index{};
        ASSERT_EQ(ReadShapeIndex(&opened.shp, &opened.shx, &index), kShapeReadOk);
        AttributeLayout layout{};
        ASSERT_TRUE(LocateAttributeFields(&opened.dbf, index.recordCount, &layout));
        // The cut comes after the index and the attribute layout were read and before the walk
        // starts, so both still describe the set at its full length.
        std::filesystem::resize_file(base + cut, static_cast<uintmax_t>(held));

        ShapeWalk walk{};
        StartShapeWalk(&opened.shp, &opened.shx, index, &walk);
        ShapeRecord record{};
        int32_t status = kShapeReadOk;
        int32_t walked = 0;
        int32_t named = 0;     // records whose attributes were read
        bool namesRun = true;  // and those form a run from the first record
        while ((status = NextShapeRecord(&walk, &record)) == kShapeReadOk) {
            ShapeVertex v{};
            ASSERT_TRUE(ReadShapeVertex(record, 0, &v));
            // Exact equality holds because this is the same expression that wrote the value.
            ASSERT_EQ(v.x, 80.0 + walked * 1e-5) << walked;
            ASSERT_EQ(v.y, 13.0 + (walked % 97) * 1e-3) << walked;
            RecordAttributes attributes{};
            // A refused attribute read is not an error of the walk; the record is simply not
            // counted in named.
            if (ReadRecordAttributes(layout, &opened.dbf, walked, 0, &attributes)) {
                // named equals walked only while no earlier record was refused. If record 5 is
                // refused and record 6 is read, named is 5 and walked is 6, and the run is marked
                // as broken.
                namesRun = namesRun && named == walked;
                std::string name = std::to_string(walked);
                name.resize(12, ' ');  // as the file pads it
                ASSERT_EQ(std::string(attributes.label), name);
                ++named;
            }
            ++walked;
        }
        // What the cut file still holds whole is read in any case; what it lost, never.
        const int32_t heldRecords =
            std::strcmp(cut, "shp") == 0 ? static_cast<int32_t>((held - 100) / 28)
            : std::strcmp(cut, "shx") == 0
                ? static_cast<int32_t>((held - 100) / 8)
                : static_cast<int32_t>((held - layout.headerLength) / layout.recordLength);
        // A point takes 28 bytes in the .shp, an 8-byte header and 20 bytes of contents, and 8 in
        // the .shx. With 32768 bytes held that is 1166 whole records or 4083 whole entries. These
        // are lower bounds; the upper bound is that some record must be missing.
        if (std::strcmp(cut, "dbf") == 0) {
            EXPECT_EQ(status, kShapeWalkDone);
            EXPECT_EQ(walked, kRecords);
            EXPECT_TRUE(namesRun);
            EXPECT_GE(named, heldRecords);
            EXPECT_LT(named, kRecords);
        } else {
            EXPECT_EQ(status, kShapeSetWrong);
            // The attribute file is whole in these rounds, so each record the walk delivers must
            // have its name.
            EXPECT_EQ(named, walked);
            EXPECT_GE(walked, heldRecords);
            EXPECT_LT(walked, kRecords);
        }
        // Closed before the next round writes the same paths again.
        CloseShapeSetFiles(&opened);
    }
    std::filesystem::remove_all(folder);
}
