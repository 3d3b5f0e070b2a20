// The .ndx reader, and loading a chosen calibration file with its failure message.
#include "map/calibration_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "map/calibration_dialog.h"
#include "platform/frontend.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/scratch_files.h"

namespace {

// Fields stand in the order x1, y1, lon1, lat1, x2, y2, lon2, lat2. The initialisers of
// MapCalibration below run differently: lat1, lon1, lat2, lon2, x1, y1, x2, y2.
const std::string kDefaultsLine = "151,794,80.220582,12.980398,1190,113,80.264992,13.008697";

// A calibration unlike the defaults and unlike anything the files below hold, so that a test
// sees which fields a read replaced.
constexpr MapCalibration kPrevious = {-1.5, -2.5, -3.5, -4.5, -6, -7, -8, -9};

// Resets the whole of appState, not just the calibration, and returns a copy, so the result
// outlives later changes to the global.
MapCalibration Defaults() {
    ResetAppState();
    return appState.calibration;
}

// Compares field by field in the order of the text. The comparison is exact, so a parsed decimal
// must give the very same double as the default. EXPECT rather than ASSERT lets one call report
// all the fields that differ, with what naming the case.
void ExpectCalibration(const MapCalibration& got, const MapCalibration& want,
                       const std::string& what) {
    EXPECT_EQ(got.x1, want.x1) << what;
    EXPECT_EQ(got.y1, want.y1) << what;
    EXPECT_EQ(got.lon1, want.lon1) << what;
    EXPECT_EQ(got.lat1, want.lat1) << what;
    EXPECT_EQ(got.x2, want.x2) << what;
    EXPECT_EQ(got.y2, want.y2) << what;
    EXPECT_EQ(got.lon2, want.lon2) << what;
    EXPECT_EQ(got.lat2, want.lat2) << what;
}

struct ParseCase {
    const char* what;
    std::string text;
    // The count the parser should return: fields stored, not fields present in the text.
    int32_t stored;
    MapCalibration want;  // fields not stored keep kPrevious
};

TEST(CalibrationText, Fields) {
    const MapCalibration defaults = Defaults();
    MapCalibration defaultsButLat2 = defaults;
    // The eighth field is lat2, so a text with seven fields leaves just this one at its previous
    // value.
    defaultsButLat2.lat2 = kPrevious.lat2;
    // In the joined case "12.980398\n1190" is one field that reads as 12.980398, so 1190 is lost
    // and the rest move up: 113 lands in x2, 80.264992 in the integer y2 as 80, 13.008697 in lon2,
    // and lat2 is kept. In the saturating case 2147483648 is one too many and becomes INT32_MAX,
    // while -2147483648 just fits.
    const ParseCase cases[] = {
        {"the defaults line", kDefaultsLine, 8, defaults},
        {"a line break after the last field", kDefaultsLine + "\r\n", 8, defaults},
        {"leading and repeated commas",
         ",,151,,794,80.220582,12.980398,1190,113,80.264992,13.008697", 8, defaults},
        {"text after the eighth field is not read", kDefaultsLine + ",junk,,7\n9", 8, defaults},
        {"seven fields", "151,794,80.220582,12.980398,1190,113,80.264992", 7, defaultsButLat2},
        {"a line break in place of the fourth comma joins two fields",
         "151,794,80.220582,12.980398\n1190,113,80.264992,13.008697\n",
         7,
         {12.980398, 80.220582, kPrevious.lat2, 13.008697, 151, 794, 113, 80}},
        {"spaces and line breaks before a number, junk after it",
         " 151px,\t794,\n80.220582deg, +12.980398 ,1190 ,113,80.264992N,13.008697", 8, defaults},
        {"a field without a number reads as 0",
         "x,794,N,12.980398,1190,113,80.264992,13.008697",
         8,
         {12.980398, 0.0, 13.008697, 80.264992, 0, 794, 1190, 113}},
        {"fields longer than 19 characters are read whole",
         "0000000000000000000000151,794,000000000000000000000080.220582,"
         "12.98039800000000000000000001,1190,113,80.264992,13.008697",
         8, defaults},
        {"signs",
         "-151,-794,-80.220582,-12.980398,1190,113,80.264992,13.008697",
         8,
         {-12.980398, -80.220582, 13.008697, 80.264992, -151, -794, 1190, 113}},
        {"integers beyond 32 bits saturate",
         "99999999999999999999,-4294967297,1,2,2147483648,-2147483648,3,4",
         8,
         {2.0, 1.0, 4.0, 3.0, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
    };
    for (const ParseCase& c : cases) {
        // A fresh copy for each case, so that a field left over from the case before cannot pass
        // for one that was read.
        MapCalibration calibration = kPrevious;
        EXPECT_EQ(ParseCalibrationText(c.text.c_str(), calibration), c.stored) << c.what;
        ExpectCalibration(calibration, c.want, c.what);
    }
}

TEST(CalibrationText, NothingToRead) {
    // The last literal is split after the NUL because "\0151" would be read as the octal escape
    // \015 followed by a 1. As a C string it ends at once, so 151 and 794 must not be stored.
    for (const char* text : {"", ",", ",,,,,,,,,,",
                             "\0"
                             "151,794"}) {
        MapCalibration calibration = kPrevious;
        EXPECT_EQ(ParseCalibrationText(text, calibration), 0) << '"' << text << '"';
        ExpectCalibration(calibration, kPrevious, text);
    }
}

// The Qt front end sets the user's locale; a German one writes "80,5" and reads "80.5" as 80.
TEST(CalibrationText, DecimalPointIsAlwaysAPoint) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/calibration-locale-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string build =
        std::string("localedef -i de_DE -f ISO-8859-1 ") + folder + "/de_DE >/dev/null 2>&1";
    bool built = std::system(build.c_str()) == 0;
    // The C library looks in LOCPATH for compiled locales, so it has to be set before setlocale is
    // asked for de_DE.
    setenv("LOCPATH", folder, 1);
    bool german = built && std::setlocale(LC_ALL, "de_DE") != nullptr;

    MapCalibration calibration = kPrevious;
    int32_t stored = 0;
    if (german) stored = ParseCalibrationText(kDefaultsLine.c_str(), calibration);

    // The locale, the variable and the folder are put back before anything is checked: GTEST_SKIP
    // returns from the test, and later tests in this process would otherwise run with a decimal
    // comma.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::system((std::string("rm -rf ") + folder).c_str());
    if (!german) GTEST_SKIP() << "no German locale can be built here";
    EXPECT_EQ(stored, 8);
    ExpectCalibration(calibration, Defaults(), "under a German locale");
}

class CalibrationFile : public ::testing::Test, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        // Comes first, so that the window below is created against this test's front end and a
        // reset state.
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
        MakeFolder("calibration-file");
        // Planted after the window is up, so that the tests start from values that no file here
        // holds.
        appState.calibration = kPrevious;
    }
    void TearDown() override {
        platform::ResetPlatform();
        RemoveFolder();
    }

    // Records the message boxes the tests look at. TearDown resets the platform before this member
    // is destroyed.
    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(CalibrationFile, LoadsTheDefaultsLineSilently) {
    std::u16string path = Write("home.ndx", kDefaultsLine + "\n");
    EXPECT_TRUE(LoadCalibrationOrReport(path.c_str()));
    ExpectCalibration(appState.calibration, Defaults(), "home.ndx");
    EXPECT_TRUE(frontEnd.boxes.empty());
}

TEST_F(CalibrationFile, FailuresShowCantRead) {
    MapCalibration sevenFields = Defaults();
    sevenFields.lat2 = kPrevious.lat2;
    // Parsing stops at the NUL byte after two fields. These stay stored although the load as a
    // whole fails: a failed load does not roll back.
    MapCalibration cutByNul = kPrevious;
    cutByNul.x1 = 151;
    cutByNul.y1 = 794;
    struct Case {
        const char* what;
        std::u16string path;
        MapCalibration want;
    };
    // The files are written while this array is built, before the loop runs. The NUL case passes
    // its length, 52, because a std::string made from the bare literal would end at the NUL and
    // the file would lack the bytes after it.
    const Case cases[] = {
        {"seven fields", Write("seven.ndx", "151,794,80.220582,12.980398,1190,113,80.264992\n"),
         sevenFields},
        {"empty file", Write("empty.ndx", ""), kPrevious},
        {"text ends at a NUL byte",
         Write("nul.ndx", std::string("151,794\0,80.220582,12.980398,1190,113,80.264992,13.0", 52)),
         cutByNul},
        {"missing file", Path("missing.ndx"), kPrevious},
        {"a folder, not a file", Path(""), kPrevious},
    };
    for (const Case& c : cases) {
        // Both the calibration and the recorded boxes carry over between cases, so they are set
        // back before each load.
        appState.calibration = kPrevious;
        frontEnd.boxes.clear();
        EXPECT_FALSE(LoadCalibrationOrReport(c.path.c_str())) << c.what;
        ExpectCalibration(appState.calibration, c.want, c.what);
        // Comparing the whole list also catches a second box, not just a missing one.
        EXPECT_EQ(frontEnd.BoxTexts(), (std::vector<std::string>{"Error: can't read ndx file"}))
            << c.what;
    }
}

// Covers both ways to fail, no file and too few fields: the plain loader reports through its
// return value and leaves the message to LoadCalibrationOrReport.
TEST_F(CalibrationFile, LoadCalibrationItselfShowsNothing) {
    std::u16string missing = Path("missing.ndx");
    EXPECT_FALSE(LoadCalibration(missing.c_str()));
    std::u16string seven = Write("seven.ndx", "151,794,80.220582,12.980398,1190,113,80.264992");
    EXPECT_FALSE(LoadCalibration(seven.c_str()));
    EXPECT_TRUE(frontEnd.boxes.empty());
}

}  // namespace
