// The autolog file: its text both ways, and saving and loading through files, a failed save
// leaving the previous file whole.
#include "logs/autolog_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_sampling.h"
#include "logs/autolog_save_load.h"
#include "platform/frontend.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/comma_locale.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/log_store.h"
#include "tests/unit/scratch_files.h"

namespace {

// The three samples of the worked example, as latitude, longitude and time.
const std::vector<Sample> kThree = {
    {12.980398f, 80.220582f, 123519.0f},
    {12.9810f, 80.2210f, 123529.0f},
    {12.9815f, 80.2216f, 123539.0f},
};
// The header is the count plus one, here 4 for three samples. Each record runs time, longitude,
// latitude, the reverse of the order in Sample.
const std::string kThreeText =
    "4:123519,80.220581,12.980398,123529,80.221001,12.981000,123539,80.221603,12.981500,";
// The same store as the older writer saved it: the first sample left out.
const std::string kThreeOldText = "3:123529,80.221001,12.981000,123539,80.221603,12.981500,";

std::string Repeated(const std::string& text, int32_t times) {
    std::string out;
    for (int32_t i = 0; i < times; ++i) out += text;
    return out;
}

// Runs the writer on the current store with a buffer of exactly the budgeted size, and returns the
// text without its closing zero. A refusal fails the test and gives an empty string, since a
// negative length must not be used as an index.
std::string Write() {
    // The filler is not zero, so the check for a closing zero below passes only if the writer put
    // one there.
    std::vector<char> text(static_cast<size_t>(AutologTextBudget(appState.logCount)), 'x');
    int32_t length = WriteAutologFile(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_GE(length, 0);
    if (length < 0) return "";
    EXPECT_EQ(text[static_cast<size_t>(length)], 0);
    return std::string(text.data(), static_cast<size_t>(length));
}

// Slots 0 to the end of `want` hold these samples and every slot after them is zero.
void ExpectSlots(const std::vector<Sample>& want) {
    // Walks all the slots, not just the wanted ones, so samples left over from an earlier store
    // are caught. The comparison is by value: -0 equals 0, and a NaN would match nothing. A
    // mismatch ends this function only; the calling test goes on.
    for (int32_t i = 0; i < kLogSlots; ++i) {
        Sample expected = i < static_cast<int32_t>(want.size()) ? want[i] : Sample{0, 0, 0};
        ASSERT_TRUE(appState.logLatitude[i] == expected.lat &&
                    appState.logLongitude[i] == expected.lon &&
                    appState.logTime[i] == expected.time)
            << "slot " << i << ": " << appState.logLatitude[i] << ", " << appState.logLongitude[i]
            << ", " << appState.logTime[i];
    }
}

// Gives each test a freshly reset state and a main window on a fake front end, whose recorded
// message boxes the tests compare. The startup box is dropped, so a test sees only the boxes it
// causes.
class AutologText : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
    }
    // Runs while frontEnd still exists, since members are destroyed after TearDown.
    void TearDown() override { platform::ResetPlatform(); }

    testing_support::FakeFrontEnd frontEnd;
};

TEST_F(AutologText, TheWriterWritesEverySampleUnderTheCountPlusOne) {
    struct Case {
        const char* name;
        std::vector<Sample> store;
        std::string text;
    };
    // In the usual form a time is a whole number and a coordinate has six decimals. A coordinate
    // of up to 19 characters keeps it: -99999997952.000000 is a sign, 11 digits, a point and 6
    // decimals, exactly 19. 1e30 would take 38 and turns exact, as does the time 3e9, which no
    // int32_t holds. In the last case each field fits by itself, but the record would take 8 + 20
    // + 20 = 48 bytes with its commas, over 45, so both coordinates are shortened.
    const Case cases[] = {
        {"ThreeSamplesSaveAsFourAndThreeRecords", kThree, kThreeText},
        {"OneSample", {kThree[0]}, "2:123519,80.220581,12.980398,"},
        {"AnEmptyStoreIsTheHeaderAlone", {}, "1:"},
        {"TimesLoseTheirFractionTowardZero",
         {{-33.5f, -70.25f, 123519.9f}, {0.0f, -0.0f, -5.5f}},
         "3:123519,-70.250000,-33.500000,-5,-0.000000,0.000000,"},
        {"NineteenCharactersStillTakeTheUsualForm",
         {{-1.5f, -99999997952.0f, 1.0f}},
         "2:1,-99999997952.000000,-1.500000,"},
        {"LongerValuesTakeTheExactForm",
         {{NAN, 1e30f, 3e9f}, {12.5f, -INFINITY, INFINITY}},
         "3:3e9,1e30,nan,inf,-inf,12.500000,"},
        {"ARecordBeyond45BytesIsWrittenExactWhole",
         {{-99999997952.0f, -99999997952.0f, 1234567.0f}},
         "2:1234567,-1e11,-1e11,"},
    };
    // The reset empties the store first, so a case does not inherit samples from the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAppState();
        Store(c.store);
        EXPECT_EQ(Write(), c.text);
    }
}

// The refusal goes by the budget and not by the real length: these three samples need 2 + 3 x 27 =
// 83 characters, yet a buffer of 234 bytes is turned down because the budget is 235.
TEST_F(AutologText, TheWriterRefusesABufferBelowTheBudget) {
    Store(kThree);
    const int32_t budget = AutologTextBudget(3);
    EXPECT_EQ(budget, 3 * 45 + 100);
    std::vector<char> text(static_cast<size_t>(budget));
    EXPECT_EQ(WriteAutologFile(text.data(), budget - 1), -1);
    EXPECT_GT(WriteAutologFile(text.data(), budget), 0);
}

TEST_F(AutologText, TheReaderFillsTheSlotsFromTheRecords) {
    // What the store holds before each read. Cases that end with these two samples show that a
    // refused text changed nothing.
    const std::vector<Sample> kPrevious = {{1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}};
    const std::vector<Sample> kThreeRead = {
        {12.980398f, 80.220581f, 123519.0f},
        {12.981f, 80.221001f, 123529.0f},
        {12.9815f, 80.221603f, 123539.0f},
    };
    // One text, what the reader returns and shows for it, and the store it must leave behind. An
    // empty box list means that the reader itself stays silent on a refusal.
    struct Case {
        const char* name;
        std::string text;
        BOOL result;
        std::vector<std::string> boxes;
        int32_t logCount;
        std::vector<Sample> slots;
    };
    // A header of n announces n - 1 records, and a field counts once a comma closes it, so a
    // record needs three closed fields. "3:1,2,3,4" thus gives one sample, with latitude 3,
    // longitude 2 and time 1. Accepted headers run from 1 to 5001, the full store plus one. A text
    // with no header at all returns FALSE but still empties the store, unlike a bad header, which
    // keeps it. Within a field the number is read as far as it goes: "6 7" is 6, "5:6" is 5 and
    // "abc" is 0.
    const Case cases[] = {
        {"TheNewFormReadsWhole", kThreeText, TRUE, {"points read: 3"}, 3, kThreeRead},
        {"TheOldFormReadsAsBefore",
         kThreeOldText,
         TRUE,
         {"points read: 2"},
         2,
         {kThreeRead[1], kThreeRead[2]}},
        // Cut short, as a power cut or a full disk leaves a file: only whole records count.
        {"HeaderThreeWithOneRecordGivesThatRecord",
         "3:123529,80.221001,12.981000,",
         TRUE,
         {"points read: 1"},
         1,
         {kThreeRead[1]}},
        {"AHeaderSevenAheadGivesTheWholeRecords",
         "   37:" + Repeated("123529,80.221001,12.981000,", 29),
         TRUE,
         {"points read: 29"},
         29,
         std::vector<Sample>(29, kThreeRead[1])},
        {"ARecordCutAfterAComma",
         "4:123529,80.221001,12.981000,123539,80.221603,",
         TRUE,
         {"points read: 1"},
         1,
         {kThreeRead[1]}},
        {"ANumberCutShort",
         "4:123529,80.221001,12.981000,123539,80.221603,12.98",
         TRUE,
         {"points read: 1"},
         1,
         {kThreeRead[1]}},
        {"ARecordCutInsideItsFirstField", "3:1,2,3,4", TRUE, {"points read: 1"}, 1, {{3, 2, 1}}},
        {"NoWholeRecordIsRefused", "3:123529,80.22", FALSE, {}, 2, kPrevious},
        {"WithoutAColonTheWholeTextIsTheHeader", "2,5,6,7", FALSE, {}, 2, kPrevious},
        {"Header5001WithOneRecord", "5001:1,2,3,", TRUE, {"points read: 1"}, 1, {{3, 2, 1}}},
        {"HeaderOneIsAnEmptyStore", "1:", TRUE, {"points read: 0"}, 0, {}},
        {"AnEmptyFileEmptiesTheStore", "", FALSE, {}, 0, {}},
        {"OnlyColonsHaveNoHeader", ":::", FALSE, {}, 0, {}},
        {"ColonsBeforeTheHeaderAreSkipped", "::2:5,6,7,", TRUE, {"points read: 1"}, 1, {{7, 6, 5}}},
        {"ARunOfCommasIsOneSeparator",
         "3:,,5,,,6,7,,8,9,10,,",
         TRUE,
         {"points read: 2"},
         2,
         {{7, 6, 5}, {10, 9, 8}}},
        {"SpacesAndLineBreaksStayInTheirField",
         "2: 5,6 7\n,\n8,\r\n",
         TRUE,
         {"points read: 1"},
         1,
         {{8, 6, 5}}},
        {"TextAfterTheLastRecordIsIgnored",
         "2:5,6,7,garbage:,,x",
         TRUE,
         {"points read: 1"},
         1,
         {{7, 6, 5}}},
        {"ALongFieldIsReadInFull",
         "2:0000000000000000123519.5,0000000000000000080.5,12.500000000000000000001,",
         TRUE,
         {"points read: 1"},
         1,
         {{12.5f, 80.5f, 123519.5f}}},
        {"ANonNumericFieldIsZero", "2:abc,-x,+.5e1,", TRUE, {"points read: 1"}, 1, {{5, 0, 0}}},
        {"ColonsInsideRecordsAreNoSeparators",
         "2:5:6,7,8,",
         TRUE,
         {"points read: 1"},
         1,
         {{8, 7, 5}}},
        {"HeaderAbove5001IsRefused", "5002:1,2,3,", FALSE, {}, 2, kPrevious},
        {"HeaderZeroIsRefused", "0:1,2,3,", FALSE, {}, 2, kPrevious},
        {"ANegativeHeaderIsRefused", "-1:1,2,3,", FALSE, {}, 2, kPrevious},
        {"AHugeHeaderIsRefused", "99999999999999999999:1,2,3,", FALSE, {}, 2, kPrevious},
        {"ANonNumericHeaderIsRefused", "autolog:1,2,3,", FALSE, {}, 2, kPrevious},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAppState();
        // The store starts with two samples, so a text that gives one must also bring slot 1 back
        // to zero.
        Store(kPrevious);
        frontEnd.boxes.clear();
        EXPECT_EQ(ReadAutologFile(appState.mainWindow, c.text.c_str()), c.result);
        EXPECT_EQ(frontEnd.BoxTexts(), c.boxes);
        EXPECT_EQ(appState.logCount, c.logCount);
        ExpectSlots(c.slots);
    }
}

// What a value of a record in the usual form reads back as: the value of its usual text.
// None when the value has no usual form.
std::optional<float> UsualValue(float value, bool time) {
    // Wide enough for the longest float in this form: 39 digits, a sign, a point and six decimals
    // make 47 characters.
    char text[80];
    if (time) {
        // Written as a negated range so that NaN fails it too. The test must come before the cast
        // below, which is undefined for a value outside int32_t.
        if (!(value >= -2147483648.0f && value < 2147483648.0f)) return std::nullopt;
        std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
    } else {
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
        // The same limit of 19 characters as in the writer's cases. "nan" and "inf" are short and
        // pass, and strtod reads them back.
        if (std::strlen(text) > 19) return std::nullopt;
    }
    return static_cast<float>(std::strtod(text, nullptr));
}

// Any two NaNs count as equal, because the text "nan" does not keep their bits. Everything else
// must match bit for bit, so 0 and -0 differ here although == would call them equal.
bool SameFloat(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

TEST_F(AutologText, AFullStoreOfAnyValuesStaysInItsBudgetAndReadsBack) {
    // Random bit patterns: mostly values no fix gives, written in the exact form.
    std::mt19937 random(5000);
    // The generator has a fixed seed, so each run fills the store with the same values and a
    // failure can be repeated.
    std::vector<Sample> store(kLogSlots);
    for (int32_t i = 0; i < kLogSlots; ++i) {
        if (i % 4 == 0) {  // a plausible fix, which keeps the usual form
            // Latitudes run from -2.5 up to about 2.5, longitudes stay just above 80 and times are
            // whole numbers, so all three fields fit the usual form.
            store[i] = {static_cast<float>(i) * 0.001f - 2.5f,
                        80.0f + static_cast<float>(i) * 1e-5f, 123519.0f + static_cast<float>(i)};
        } else {
            uint32_t bits[3] = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random()),
                                static_cast<uint32_t>(random())};
            // Copies raw bits into the three floats of a sample, which can give NaN, infinities
            // and extreme exponents. Sample must stay three plain floats for this to hold.
            std::memcpy(&store[i], bits, sizeof bits);
        }
    }
    Store(store);
    const std::string text = Write();
    // Strictly less, because the closing zero needs a byte of the budget too.
    ASSERT_LT(text.size(), static_cast<size_t>(AutologTextBudget(kLogSlots)));
    ASSERT_EQ(text.substr(0, 5), "5001:");

    ResetAppState();
    ASSERT_TRUE(ReadAutologFile(appState.mainWindow, text.c_str()));
    ASSERT_EQ(appState.logCount, kLogSlots);
    // Counts the values that did not come back as their usual text would give them.
    int exact = 0;
    // Each value reads back as its usual text gives it, or, written exact, as itself.
    auto Check = [&](float got, float original, bool time, bool fix) {
        // The usual reading is tried first and accepted for any value. A value whose exact text
        // reads the same as its usual text therefore passes here and is not counted.
        std::optional<float> usual = UsualValue(original, time);
        if (usual && SameFloat(got, *usual)) return true;
        ++exact;
        // Past this point the value must equal the original bit for bit, and a plausible fix fails
        // outright, since it has to keep the usual form.
        return !fix && SameFloat(got, original);
    };
    for (int32_t i = 0; i < kLogSlots; ++i) {
        const Sample& s = store[i];
        const bool fix = i % 4 == 0;
        // The third argument picks the rule for times, which drops the fraction, over the one for
        // coordinates.
        ASSERT_TRUE(Check(appState.logTime[i], s.time, true, fix)) << "time of slot " << i;
        ASSERT_TRUE(Check(appState.logLongitude[i], s.lon, false, fix)) << "longitude " << i;
        ASSERT_TRUE(Check(appState.logLatitude[i], s.lat, false, fix)) << "latitude " << i;
    }
    EXPECT_GT(exact, kLogSlots / 2);  // the exact form is well exercised
}

TEST_F(AutologText, TheDecimalPointIsAPointUnderAnyLocale) {
    Store(kThree);
    std::string written;
    BOOL read = FALSE;
    {
        testing_support::CommaLocale german;
        // The skip leaves the test at once, so nothing below runs without the comma locale.
        if (!german.active) GTEST_SKIP() << "no German locale can be built here";
        written = Write();
        // Empties the store between writing and reading, so the longitude checked below can only
        // come from the text.
        ResetAppState();
        read = ReadAutologFile(appState.mainWindow, kThreeText.c_str());
    }
    // Checked after the block, when `german` is gone, so the expectations run outside its scope.
    EXPECT_EQ(written, kThreeText);
    EXPECT_TRUE(read);
    // A reader that expected a comma would stop at the point and give 80.
    EXPECT_EQ(appState.logLongitude[1], 80.221001f);
}

// Saving and loading through real files in a scratch folder.
class AutologFiles : public AutologText, protected testing_support::ScratchFolder {
  protected:
    void SetUp() override {
        // The window and state come first, then the folder; the ASSERT inside the base SetUp
        // returns from that function only, so the folder is made in either case.
        AutologText::SetUp();
        MakeFolder("autolog-file");
    }
    void TearDown() override {
        AutologText::TearDown();
        RemoveFolder();
    }
};

TEST_F(AutologFiles, ASavedStoreLoadsBackWhole) {
    Store(kThree);
    WriteBytes("autolog.txt", "an older file, longer than the new text will be ............");
    ASSERT_TRUE(SaveAutolog(appState.mainWindow, Path("autolog.txt").c_str()));
    EXPECT_TRUE(frontEnd.boxes.empty());
    EXPECT_EQ(ReadBytes("autolog.txt"), kThreeText);
    // The saved file is the only entry, so a save leaves no temporary file beside it.
    EXPECT_EQ(Entries(), std::set<std::string>{"autolog.txt"});

    // Without the reset the slots would still hold the saved samples, and a load that did nothing
    // could go unnoticed.
    ResetAppState();
    ASSERT_TRUE(LoadAutolog(appState.mainWindow, Path("autolog.txt").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"points read: 3"});
    ExpectSlots({{12.980398f, 80.220581f, 123519.0f},
                 {12.981f, 80.221001f, 123529.0f},
                 {12.9815f, 80.221603f, 123539.0f}});
}

TEST_F(AutologFiles, SavingAnEmptyStoreTouchesNoFile) {
    WriteBytes("kept.txt", kThreeOldText);
    struct stat before {};
    ASSERT_EQ(stat((folder + "/kept.txt").c_str(), &before), 0);
    // A save of nothing shows both boxes, in this order: the reason first, then the general
    // failure.
    const std::vector<std::string> messages = {"autolog: no data to save!",
                                               "Error: can't write autolog file"};
    EXPECT_FALSE(SaveAutolog(appState.mainWindow, Path("kept.txt").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), messages);
    frontEnd.boxes.clear();
    EXPECT_FALSE(SaveAutolog(appState.mainWindow, Path("new.txt").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), messages);

    EXPECT_EQ(Entries(), std::set<std::string>{"kept.txt"});
    EXPECT_EQ(ReadBytes("kept.txt"), kThreeOldText);
    struct stat after {};
    ASSERT_EQ(stat((folder + "/kept.txt").c_str(), &after), 0);
    // Equal bytes alone would not reveal a file rewritten with the same text. The inode shows that
    // it was not replaced, and the time that it was not written.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(AutologFiles, AFailedSaveLeavesThePreviousFileWhole) {
    const std::string previous = kThreeOldText;
    // A hundred records of 27 characters and the header "101:" make 2704 bytes, far over the limit
    // of 64 set below.
    Store(std::vector<Sample>(100, kThree[1]));
    WriteBytes("autolog.txt", previous);
    {
        testing_support::FileSizeLimit limit(
            64);  // the write stops part-way: the text is about 3 KB
        ASSERT_TRUE(limit.active);
        EXPECT_FALSE(SaveAutolog(appState.mainWindow, Path("autolog.txt").c_str()));
    }
    // The limit object ends with the block above, so the files written later in this test are not
    // cut short by it.
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't write autolog file"});
    EXPECT_EQ(ReadBytes("autolog.txt"), previous);
    EXPECT_EQ(Entries(), std::set<std::string>{"autolog.txt"}) << "the temporary file is gone";

    // A target that cannot be replaced: a folder of that name.
    ASSERT_EQ(mkdir((folder + "/taken").c_str(), 0755), 0);
    // The file inside shows that a failed save leaves the folder's contents alone as well.
    WriteBytes("taken/inside.txt", previous);
    frontEnd.boxes.clear();
    EXPECT_FALSE(SaveAutolog(appState.mainWindow, Path("taken").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't write autolog file"});
    EXPECT_EQ(ReadBytes("taken/inside.txt"), previous);
    EXPECT_EQ(Entries(), (std::set<std::string>{"autolog.txt", "taken"}));

    // A folder that does not exist.
    frontEnd.boxes.clear();
    EXPECT_FALSE(SaveAutolog(appState.mainWindow, Path("missing/autolog.txt").c_str()));
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Error: can't write autolog file"});
    // Neither the missing folder nor a stray temporary file may appear.
    EXPECT_EQ(Entries(), (std::set<std::string>{"autolog.txt", "taken"}));
}

TEST_F(AutologFiles, AReplacedFileKeepsItsPermissions) {
    WriteBytes("autolog.txt", kThreeOldText);
    // Readable and writable by the owner alone. A new file put in the old one's place would
    // otherwise take its mode from the process defaults.
    ASSERT_EQ(chmod((folder + "/autolog.txt").c_str(), 0600), 0);
    Store(kThree);
    ASSERT_TRUE(SaveAutolog(appState.mainWindow, Path("autolog.txt").c_str()));
    struct stat info {};
    ASSERT_EQ(stat((folder + "/autolog.txt").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadBytes("autolog.txt"), kThreeText);
}

TEST_F(AutologFiles, LoadFailuresAndWhatTheyLeave) {
    const std::vector<Sample> previous = {{1.0f, 2.0f, 3.0f}};
    struct Case {
        const char* name;
        const char* file;  // null: no such file
        std::vector<std::string> boxes;
        int32_t logCount;
        std::vector<Sample> slots;
    };
    // Loading adds its own error box where the reader is silent. An empty file is the one failure
    // here that also empties the store; a wrong header or a text without a whole record keeps the
    // previous sample.
    const Case cases[] = {
        {"NoSuchFileKeepsTheStore", nullptr, {"Error: can't read autolog file"}, 1, previous},
        {"AForeignHeaderKeepsTheStore",
         "%PDF-1.4:1,2,3,",
         {"Error: can't read autolog file"},
         1,
         previous},
        {"AnEmptyFileEmptiesTheStore", "", {"Error: can't read autolog file"}, 0, {}},
        {"ATornFileLoadsItsWholeRecords",
         "3:123529,80.221001,12.981000,123539,80.2",
         {"points read: 1"},
         1,
         {{12.981f, 80.221001f, 123529.0f}}},
        {"ATornFileWithoutAWholeRecordKeepsTheStore",
         "3:123529,80.221001,12.98",
         {"Error: can't read autolog file"},
         1,
         previous},
        {"AnOldFormFileLoads",
         "3:123529,80.221001,12.981000,123539,80.221603,12.981500,\r\n",
         {"points read: 2"},
         2,
         {{12.981f, 80.221001f, 123529.0f}, {12.9815f, 80.221603f, 123539.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetAppState();
        Store(previous);
        frontEnd.boxes.clear();
        // Removes the file of the case before, so the case with a null file finds none wherever it
        // stands in the table.
        std::remove((folder + "/load.txt").c_str());
        if (c.file != nullptr) WriteBytes("load.txt", c.file);
        BOOL loaded = LoadAutolog(appState.mainWindow, Path("load.txt").c_str());
        // The expected result comes from the last box: one that starts with "Error" means FALSE.
        // Each case must therefore list at least one box.
        EXPECT_EQ(loaded, c.boxes.back().rfind("Error", 0) == 0 ? FALSE : TRUE);
        EXPECT_EQ(frontEnd.BoxTexts(), c.boxes);
        EXPECT_EQ(appState.logCount, c.logCount);
        ExpectSlots(c.slots);
    }
}

}  // namespace
