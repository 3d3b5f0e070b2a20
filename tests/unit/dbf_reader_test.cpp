// The .dbf reader, the layer classes and the application of an attribute record to MapSurface,
// over hand-built attribute files.
#include "shape/dbf_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "shape/layer_classes.h"
#include "shape/record_attributes.h"
#include "tests/unit/shape_fixtures.h"

namespace {

using namespace shape_fixtures;

// Offsets count from the first field and leave out the deletion flag byte that starts a record:
// behind an ID of 4 bytes, NAME is at 4, not 5.
struct Placed {
    int32_t present;
    int32_t offset;
    int32_t length;
};

Placed Of(const AttributeField& f) {
    return {f.present, f.offset, f.length};
}

// Two absent fields are equal whatever their offset and length hold, so the tests do not fix what
// the reader leaves there.
bool operator==(const Placed& a, const Placed& b) {
    return a.present == b.present && (!a.present || (a.offset == b.offset && a.length == b.length));
}

std::ostream& operator<<(std::ostream& os, const Placed& p) {
    return os << (p.present
                      ? "at " + std::to_string(p.offset) + " length " + std::to_string(p.length)
                      : std::string("absent"));
}

// Each expected offset is the sum of the lengths in front. In lower_case, rtt_descri takes bytes 0
// to 8 and f_code_des 9 to 15, so nam starts at 16. In last_match_wins, NAM and name fill 5 + 6
// bytes, so the NAME that counts is at 11.
TEST(DbfReaderTest, LocatesTheThreeRolesByExactName) {
    struct Case {
        const char* name;
        std::vector<Field> fields;
        Placed label;
        Placed featureClass;
        Placed roadClass;
    };
    const Placed absent{0, 0, 0};
    const std::vector<Case> cases = {
        {"upper_case_after_a_number",
         {{"ID", 4}, {"NAME", 30}, {"F_CODE_DES", 20}, {"RTT_DESCRI", 15}},
         {1, 4, 30},
         {1, 34, 20},
         {1, 54, 15}},
        {"lower_case",
         {{"rtt_descri", 9}, {"f_code_des", 7}, {"nam", 12}},
         {1, 16, 12},
         {1, 9, 7},
         {1, 0, 9}},
        {"mixed_case_and_longer_names_unknown",
         {{"Name", 10}, {"NAMES", 10}, {"F_Code_Des", 5}, {"NAME_2", 3}},
         absent,
         absent,
         absent},
        {"last_match_wins",
         {{"NAM", 5}, {"name", 6}, {"NAME", 7}, {"F_CODE_DES", 2}},
         {1, 11, 7},
         {1, 18, 2},
         absent},
    };
    for (const Case& c : cases) {
        ExactBuffer dbf(BuildDbf(c.fields, {{}, {}}));
        AttributeLayout layout{};
        ASSERT_TRUE(LocateAttributeFields(&dbf.window, 2, &layout)) << c.name;
        EXPECT_EQ(Of(layout.labelField), c.label) << c.name;
        EXPECT_EQ(Of(layout.classField), c.featureClass) << c.name;
        EXPECT_EQ(Of(layout.roadClassField), c.roadClass) << c.name;
    }
}

// One field needs 32 bytes of file header, 32 of descriptor and a terminator, 65 in all. With 64
// the 11-byte record still fits in the 77-byte file, so the call succeeds and just reports the
// label absent.
TEST(DbfReaderTest, AHeaderLengthBelow65DescribesNoFields) {
    Bytes b = BuildDbf({{"NAME", 10}}, {{"Adyar"}});
    b[8] = 64;  // the descriptor is still there, but the header does not count it
    ExactBuffer dbf(b);
    AttributeLayout layout{};
    ASSERT_TRUE(LocateAttributeFields(&dbf.window, 1, &layout));
    EXPECT_FALSE(layout.labelField.present);
}

// Each refused with "ERROR! DBF record size does not match!".
struct MalformedDbf {
    const char* name;
    std::function<void(Bytes&)> breakFile;
    // The count passed as the index's, which has to equal the one in the file header.
    int32_t indexRecords;
};

// Names the case in test output; GoogleTest would otherwise dump the raw bytes of the struct.
void PrintTo(const MalformedDbf& c, std::ostream* os) {
    *os << c.name;
}

class MalformedDbfTest : public testing::TestWithParam<MalformedDbf> {};

// Two records of 1 + 10 + 20 bytes after a 97-byte header.
Bytes GoodDbf() {
    return BuildDbf({{"NAME", 10}, {"F_CODE_DES", 20}}, {{"Adyar", "River"}, {"Guindy", "Road"}});
}

TEST_P(MalformedDbfTest, IsRefused) {
    Bytes b = GoodDbf();
    // The header is 32 + 2 * 32 + 1 bytes, and one byte follows the records. The faults below rely
    // on this total of 160.
    ASSERT_EQ(b.size(), 97u + 2 * 31 + 1);
    GetParam().breakFile(b);
    ExactBuffer dbf(b);
    AttributeLayout layout{};
    // No successful call can leave a negative count, so a write on the failing path would show.
    layout.recordCount = -5;
    EXPECT_FALSE(LocateAttributeFields(&dbf.window, GetParam().indexRecords, &layout));
    EXPECT_EQ(layout.recordCount, -5);  // left alone
}

// Several faults sit right at a limit. The records end at 159 of 160 bytes, so cutting 2 bytes
// takes one from the last record. A record length of 32 would end at 97 + 64 = 161, past the file;
// 30 ends at 157 and fits, but is less than the 31 bytes that flag and fields take. In
// index_count_negative both counts are -1, so comparing them alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    Faults, MalformedDbfTest,
    testing::Values(
        MalformedDbf{"record_count_below_index", [](Bytes&) {}, 3},
        MalformedDbf{"record_count_above_index", [](Bytes&) {}, 1},
        MalformedDbf{"index_count_negative",
                     [](Bytes& b) { std::fill(b.begin() + 4, b.begin() + 8, 0xFF); }, -1},
        MalformedDbf{"header_shorter_than_its_lengths", [](Bytes& b) { b.resize(11); }, 2},
        MalformedDbf{"empty_file", [](Bytes& b) { b.clear(); }, 0},
        MalformedDbf{"header_length_past_end_of_file",
                     [](Bytes& b) {
                         b[8] = 0xFF;
                         b[9] = 0xFF;
                     },
                     2},
        MalformedDbf{"last_record_past_end_of_file", [](Bytes& b) { b.resize(b.size() - 2); }, 2},
        MalformedDbf{"record_length_past_end_of_file", [](Bytes& b) { b[10] = 32; }, 2},
        MalformedDbf{"record_length_shorter_than_its_fields", [](Bytes& b) { b[10] = 30; }, 2}),
    [](const testing::TestParamInfo<MalformedDbf>& info) { return std::string(info.param.name); });

// The buffer is gone when this returns, so the result must carry its own copies of the texts.
// EXPECT is used because GoogleTest's ASSERT macros cannot stand in a function that returns a
// value.
RecordAttributes ReadRecord(const Bytes& b, int32_t count, int32_t i, int32_t readClasses = 1) {
    ExactBuffer dbf(b);
    AttributeLayout layout{};
    EXPECT_TRUE(LocateAttributeFields(&dbf.window, count, &layout));
    RecordAttributes attributes{};
    EXPECT_TRUE(ReadRecordAttributes(layout, &dbf.window, i, readClasses, &attributes));
    return attributes;
}

// The label takes the smaller of 12 and the field length, padding blanks included. Mylapore has 8
// letters and gets 4 blanks; the 8-byte field gives 8 characters, with no X from OTHER.
TEST(DbfReaderTest, TheLabelIsTheFieldsFirstTwelveBytesAndNeverTheNextField) {
    const Bytes wide = BuildDbf({{"NAME", 30}}, {{"Mylapore"}, {"Tiruvanmiyur"}, {"Kotturpuram"}});
    EXPECT_EQ(std::string(ReadRecord(wide, 3, 0).label), "Mylapore    ");
    EXPECT_EQ(std::string(ReadRecord(wide, 3, 1).label), "Tiruvanmiyur");
    EXPECT_EQ(std::string(ReadRecord(wide, 3, 2).label), "Kotturpuram ");
    const Bytes narrow = BuildDbf({{"NAME", 8}, {"OTHER", 10}}, {{"Adyar", "XXXXXXXXXX"}});
    const RecordAttributes a = ReadRecord(narrow, 1, 0);
    EXPECT_EQ(std::string(a.label), "Adyar   ");
    EXPECT_EQ(std::u16string(a.labelText), u"Adyar   ");
}

// The words are looked for in the label with the field's padding blanks.
TEST(DbfReaderTest, BlanksUnknownLabelsCaseSensitively) {
    struct Case {
        const char* label;
        int fieldLength;
        bool blanked;
    };
    // The short form needs a blank behind it, which padding can supply: UNK is blanked in 12 bytes
    // but not in 3, and Punk in 12 bytes counts because it ends in unk and a blank. The full word
    // needs none, as unknown filling its 7 bytes shows.
    for (Case c :
         {Case{"UNKNOWN ROAD", 12, true}, Case{"unk creek", 12, true},
          Case{"Old UNK pond", 12, true}, Case{"unknown", 7, true}, Case{"Unknown", 12, false},
          Case{"Unk creek", 12, false}, Case{"UNK", 3, false}, Case{"UNK", 12, true},
          Case{"Punk", 12, true}, Case{"Punk", 4, false}, Case{"Adyar", 12, false}}) {
        const RecordAttributes a =
            ReadRecord(BuildDbf({{"NAM", c.fieldLength}}, {{c.label}}), 1, 0);
        EXPECT_EQ(a.label[0] == 0, c.blanked) << c.label << " in " << c.fieldLength;
        EXPECT_EQ(a.labelText[0] == 0, c.blanked) << c.label << " in " << c.fieldLength;
    }
}

// Each byte becomes the UTF-16 unit of the same value. 0x80 tells this from a Windows-1252
// conversion, which would give the euro sign U+20AC.
TEST(DbfReaderTest, WidensLabelBytesAbove127OneByOne) {
    const RecordAttributes a = ReadRecord(BuildDbf({{"name", 8}}, {{"Caf\xE9\x80\xFF"}}), 1, 0);
    EXPECT_EQ(std::u16string(a.labelText), std::u16string(u"Caf\u00E9\u0080\u00FF  "));
}

// 255 is the most a one-byte field length can hold and one more than the class text keeps, so the
// last W is dropped. With readClasses 0 both texts stay empty although their fields were located.
TEST(DbfReaderTest, ClassTextsAreReadOnlyWhenAskedAndCutAt254Bytes) {
    const std::string longClass(255, 'W');
    const Bytes b =
        BuildDbf({{"F_CODE_DES", 255}, {"RTT_DESCRI", 20}}, {{longClass, "Primary Route"}});
    const RecordAttributes on = ReadRecord(b, 1, 0, 1);
    EXPECT_EQ(std::string(on.classText), longClass.substr(0, 254));
    EXPECT_EQ(std::string(on.roadClassText), "Primary Route       ");
    const RecordAttributes off = ReadRecord(b, 1, 0, 0);
    EXPECT_EQ(off.classText[0], 0);
    EXPECT_EQ(off.roadClassText[0], 0);
}

TEST(DbfReaderTest, RefusesARecordTheFileDoesNotHave) {
    ExactBuffer dbf(GoodDbf());
    AttributeLayout layout{};
    ASSERT_TRUE(LocateAttributeFields(&dbf.window, 2, &layout));
    RecordAttributes a{};
    EXPECT_FALSE(ReadRecordAttributes(layout, &dbf.window, 2, 1, &a));
    EXPECT_FALSE(ReadRecordAttributes(layout, &dbf.window, -1, 1, &a));
    EXPECT_EQ(a.label[0], 0);
}

// Matching is case-sensitive, and matching rows apply in table order. In River with Road, River
// takes penSize from 4 to 1 and sets the blue label colour; Road then makes a grey pen as wide as
// penSize, now 1, and leaves the label blue. The lower-case water tank matches nothing, so no pen
// is made and penSize stays 3.
TEST(LayerClassTest, LaterRowsOverrideEarlierOnes) {
    constexpr COLORREF kNone = 0xFFFFFFFF;
    struct Case {
        const char* classText;
        int32_t penSizeBefore;
        int32_t penMade;
        int32_t penWidth;
        COLORREF penColour;
        COLORREF labelColour;  // kNone: not set
        int32_t penSizeAfter;
    };
    for (Case c : {
             Case{"Water Tank", 4, 1, 2, RGB(0, 0, 255), RGB(0, 0, 255), 2},
             Case{"Railroad", 4, 1, 3, RGB(170, 0, 0), kNone, 3},
             Case{"River with Road", 4, 1, 1, RGB(170, 170, 170), RGB(0, 0, 255), 1},
             Case{"Road", 4, 1, 4, RGB(170, 170, 170), kNone, 4},
             Case{"Trees", 5, 1, 2, RGB(0, 170, 0), kNone, 2},
             Case{"Building", 3, 1, 1, RGB(255, 255, 0), RGB(255, 255, 0), 1},
             Case{"Pipeline Trail", 3, 1, 1, RGB(170, 170, 0), RGB(0, 0, 255), 1},
             Case{"Power Admin", 3, 1, 1, RGB(255, 255, 255), RGB(255, 255, 0), 1},
             Case{"Crop", 1, 1, 2, RGB(0, 200, 0), kNone, 2},
             Case{"water tank", 3, 0, 0, 0, kNone, 3},
             Case{"", 3, 0, 0, 0, kNone, 3},
         }) {
        int32_t penSize = c.penSizeBefore;
        const LayerClassStyle s = ApplyLayerClassTable(c.classText, &penSize);
        EXPECT_EQ(s.penMade, c.penMade) << c.classText;
        EXPECT_EQ(penSize, c.penSizeAfter) << c.classText;
        if (c.penMade) {
            EXPECT_EQ(s.penWidth, c.penWidth) << c.classText;
            EXPECT_EQ(s.penColour, c.penColour) << c.classText;
        }
        EXPECT_EQ(s.labelColourSet, c.labelColour != kNone) << c.classText;
        if (c.labelColour != kNone) {
            EXPECT_EQ(s.labelColour, c.labelColour) << c.classText;
        }
    }
}

// Primary overrides Secondary, giving 5, and Unknown overrides Primary, giving 2 again. A text
// without a match, such as the lower-case primary, gets 2 as well.
TEST(LayerClassTest, RoadClassesApplyInOrder) {
    struct Case {
        const char* text;
        int32_t penSize;
    };
    for (Case c :
         {Case{"", 2}, Case{"Secondary Route", 3}, Case{"Primary Route", 5},
          Case{"Primary or Secondary", 5}, Case{"Primary Unknown", 2}, Case{"primary", 2}}) {
        EXPECT_EQ(RoadClassPenSize(c.text), c.penSize) << c.text;
    }
}

// Applies records to a memory device context that starts with a known pen, and notes the selected
// pen after each. The tests that expect class pens rely on ResetAppState leaving autoColor on.
class ApplyRecordAttributesTest : public testing::Test {
  protected:
    void SetUp() override {
        ResetAppState();
        appState.mapSurfaceDc = CreateCompatibleDC(nullptr);
        ASSERT_NE(appState.mapSurfaceDc, nullptr);
        stylePen = CreatePen(PS_SOLID, 2, RGB(255, 255, 0));
        SelectObject(appState.mapSurfaceDc, stylePen);
    }
    void TearDown() override {
        ResetAppState();
        platform::ResetPlatform();
    }

    // Applies every record of `b` in order; the label texts.
    std::vector<std::u16string> ApplyAll(const Bytes& b, int32_t count) {
        ExactBuffer dbf(b);
        AttributeLayout layout{};
        EXPECT_TRUE(LocateAttributeFields(&dbf.window, count, &layout));
        std::vector<std::u16string> labels;
        for (int32_t i = 0; i < count; ++i) {
            RecordAttributes a{};
            EXPECT_TRUE(ApplyRecordAttributes(layout, &dbf.window, i, &a));
            labels.push_back(a.labelText);
            // Appended and not cleared, so a second ApplyAll in one test goes on from the last
            // index.
            pens.push_back({Pen(), Pen() != nullptr ? Pen()->width : 0,
                            Pen() != nullptr ? Pen()->colour : 0u});
        }
        return labels;
    }

    PenObject* Pen() const { return appState.mapSurfaceDc->pen; }

    HPEN stylePen = nullptr;
    struct Selected {
        PenObject* handle;  // compared, never followed: the pen may be gone
        int width;
        uint32_t colour;
    };
    std::vector<Selected> pens;  // after each record
};

// The road class has to be applied before the class table, because the Road row takes its width
// from penSize: Primary Route raises it from 1 to 5, and the pen comes out 5 wide.
TEST_F(ApplyRecordAttributesTest, RoadClassWidthFeedsTheGreyRoadPenAndStaysAfterwards) {
    appState.penSize = 1;
    const Bytes b = BuildDbf({{"RTT_DESCRI", 16}, {"F_CODE_DES", 16}},
                             {{"Primary Route", "Road"}, {"Secondary", "Sand"}});
    ApplyAll(b, 2);
    ASSERT_NE(pens[0].handle, nullptr);
    EXPECT_EQ(pens[0].width, 5);
    EXPECT_EQ(pens[0].colour, RGB(170, 170, 170));
    // A class matching no row keeps the pen of the record before; the road class still sets
    // penSize.
    EXPECT_EQ(pens[1].handle, pens[0].handle);
    EXPECT_EQ(appState.penSize, 3);
}

TEST_F(ApplyRecordAttributesTest, EachClassPenReplacesAndReleasesTheOneBefore) {
    const Bytes b = BuildDbf({{"F_CODE_DES", 12}}, {{"Grass"}, {"Water Tank"}, {"Railroad"}});
    ApplyAll(b, 3);
    EXPECT_EQ(pens[0].colour, RGB(0, 100, 0));
    EXPECT_EQ(pens[1].width, 2);
    EXPECT_EQ(pens[1].colour, RGB(0, 0, 255));
    EXPECT_EQ(pens[2].width, 3);
    EXPECT_EQ(pens[2].colour, RGB(170, 0, 0));
    EXPECT_EQ(appState.penSize, 3);
    // The style pen (the caller's) and the selected pen live; the two replaced ones are gone.
    const auto& live = platform::Drawing().pens;
    EXPECT_EQ(live.count(stylePen), 1u);
    EXPECT_EQ(live.count(static_cast<HGDIOBJ>(pens[2].handle)), 1u);
    // One style pen and three class pens were made, and two were released on being replaced.
    EXPECT_EQ(live.size(), 2u);
}

// A pen is kept while width and colour stay the same. Without an RTT_DESCRI field penSize is not
// put back to 2, though RoadClassPenSize gives 2 for an empty text, so the first two roads are 2
// wide and the last is 1 wide.
TEST_F(ApplyRecordAttributesTest, RecordsAskingForTheSamePenShareOne) {
    const Bytes b =
        BuildDbf({{"F_CODE_DES", 12}}, {{"Road"}, {"Road"}, {"Stream"}, {"Stream"}, {"Road"}});
    appState.penSize = 2;
    ApplyAll(b, 5);
    EXPECT_EQ(pens[1].handle, pens[0].handle);
    EXPECT_NE(pens[2].handle, pens[1].handle);
    EXPECT_EQ(pens[3].handle, pens[2].handle);
    // A stream leaves penSize at 1, which the next road takes: a pen of its own.
    EXPECT_EQ(pens[4].width, 1);
    EXPECT_EQ(pens[4].colour, RGB(170, 170, 170));
    // The style pen and the one selected; each replaced pen went.
    EXPECT_EQ(platform::Drawing().pens.size(), 2u);
    // A pen selected again after another load selected its style pen.
    SelectObject(appState.mapSurfaceDc, stylePen);
    // This road asks for grey at width 1 again and gets the pen made for the fifth record. That
    // pen has to be remembered apart from the device context, where the style pen had taken its
    // place.
    ApplyAll(BuildDbf({{"F_CODE_DES", 12}}, {{"Road"}}), 1);
    EXPECT_EQ(pens[5].handle, pens[4].handle);
    EXPECT_EQ(Pen(), pens[4].handle);
}

// Primary Route would set penSize to 5 and River would replace the pen, so the unchanged 4 and
// style pen show that both steps are skipped.
TEST_F(ApplyRecordAttributesTest, WithoutAutoColourOnlyTheLabelIsApplied) {
    appState.autoColor = 0;
    appState.penSize = 4;
    const Bytes b = BuildDbf({{"NAME", 12}, {"RTT_DESCRI", 16}, {"F_CODE_DES", 16}},
                             {{"Adyar", "Primary Route", "River"}});
    EXPECT_EQ(ApplyAll(b, 1), std::vector<std::u16string>{u"Adyar       "});
    EXPECT_EQ(appState.penSize, 4);
    EXPECT_EQ(Pen(), static_cast<PenObject*>(stylePen));
}

// Records are applied one by one because the text colour must be seen after each. Road sets no
// label colour, so the user's 10, 20, 30 is used; River then sets blue.
TEST_F(ApplyRecordAttributesTest, LabelsAreTransparentInTheUserColourUnlessAClassSetsOne) {
    appState.penRed = 10;
    appState.penGreen = 20;
    appState.penBlue = 30;
    appState.penIntensity = 1.5f;  // not applied to label colours
    const Bytes b =
        BuildDbf({{"NAME", 12}, {"F_CODE_DES", 16}}, {{"Adyar", "Road"}, {"Cooum", "River"}});
    ExactBuffer dbf(b);
    AttributeLayout layout{};
    ASSERT_TRUE(LocateAttributeFields(&dbf.window, 2, &layout));
    // Reused for both records without clearing, so the second call has to overwrite the first
    // label.
    RecordAttributes a{};
    ASSERT_TRUE(ApplyRecordAttributes(layout, &dbf.window, 0, &a));
    EXPECT_EQ(appState.mapSurfaceDc->backgroundMode, TRANSPARENT);
    EXPECT_EQ(appState.mapSurfaceDc->textColour, RGB(10, 20, 30));
    ASSERT_TRUE(ApplyRecordAttributes(layout, &dbf.window, 1, &a));
    EXPECT_EQ(appState.mapSurfaceDc->textColour, RGB(0, 0, 255));
    EXPECT_EQ(std::u16string(a.labelText), u"Cooum       ");
}

// Background mode and text colour are set for the sake of labels, so a file without that field
// must leave the caller's values. Sand matches no class row and asks for no label colour either.
TEST_F(ApplyRecordAttributesTest, WithoutALabelFieldTheTextStateStays) {
    SetBkMode(appState.mapSurfaceDc, OPAQUE);
    SetTextColor(appState.mapSurfaceDc, RGB(1, 2, 3));
    const std::vector<std::u16string> labels =
        ApplyAll(BuildDbf({{"F_CODE_DES", 8}}, {{"Sand"}}), 1);
    EXPECT_EQ(labels, std::vector<std::u16string>{u""});
    EXPECT_EQ(appState.mapSurfaceDc->backgroundMode, OPAQUE);
    EXPECT_EQ(appState.mapSurfaceDc->textColour, RGB(1, 2, 3));
}

}  // namespace
