// The autolog's sampling of placed fixes, its commands, the erase, and the stamping of the
// samples onto the map image.
#include "logs/autolog_sampling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/map_view.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "base/map_surface.h"
#include "gps/nmea_reader.h"
#include "logs/autolog_commands.h"
#include "logs/autolog_display.h"
#include "map/fix_placement.h"
#include "platform/drawing/drawing_objects.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"
#include "tests/unit/nmea_sentence.h"

namespace {

// Inside and outside the 4000 x 4000 image of the start-up calibration.
constexpr float kInsideLat = 13.0f, kInsideLon = 80.24f;
constexpr float kOutsideLat = 37.4f, kOutsideLon = -121.97f;

// One action of a script: a fix placed on or off the image, the autolog switched off or on, or its
// interval set to one of three lengths.
enum class Step { In, Out, Off, On, High, Std, Low };

struct Steps {
    Step step;
    int times;
};

// Plays a script in order against the current state and does not reset it, so the caller must do
// that first.
void RunSteps(const std::vector<Steps>& script) {
    for (const Steps& s : script) {
        for (int i = 0; i < s.times; ++i) {
            switch (s.step) {
                case Step::In:
                    PlaceFix(kInsideLat, kInsideLon);
                    break;
                case Step::Out:
                    PlaceFix(kOutsideLat, kOutsideLon);
                    break;
                case Step::Off:
                    SetAutologOn(0);
                    break;
                case Step::On:
                    SetAutologOn(1);
                    break;
                case Step::High:
                    SetAutologInterval(kAutologHighInterval);
                    break;
                case Step::Std:
                    SetAutologInterval(kAutologStdInterval);
                    break;
                case Step::Low:
                    SetAutologInterval(kAutologLowInterval);
                    break;
            }
        }
    }
}

// A script, and the number of samples and of fixes counted since the last sample that it must
// leave.
struct SamplingCase {
    const char* name;
    std::vector<Steps> script;
    int32_t logCount;
    int32_t autologTick;
};

TEST(AutologSampling, CountsPlacedFixesTowardsTheInterval) {
    using enum Step;
    // The tick rises with each counted fix and returns to 0 when a sample is stored: 39 fixes at
    // an interval of 10 give 3 samples and leave 9. A change of interval keeps the tick, and a
    // sample is due once the tick has reached the interval or passed it. After 500 fixes on Low,
    // the next fix on High therefore stores at once, while 7 on High followed by 993 on Low make
    // the full thousand.
    const SamplingCase cases[] = {
        {"NineFixesStoreNothing", {{In, 9}}, 0, 9},
        {"TheTenthFixIsTheFirstSample", {{In, 10}}, 1, 0},
        {"ThenEveryTenth", {{In, 39}}, 3, 9},
        {"FixesOffTheImageAreNotCounted", {{In, 5}, {Out, 20}, {In, 4}}, 0, 9},
        {"TheTenthPlacedFixAmongDroppedOnes", {{Out, 3}, {In, 5}, {Out, 3}, {In, 5}}, 1, 0},
        {"StdKeepsEveryHundredth", {{Std, 1}, {In, 99}}, 0, 99},
        {"StdHundredthFix", {{Std, 1}, {In, 100}}, 1, 0},
        {"LowKeepsEveryThousandth", {{Low, 1}, {In, 999}}, 0, 999},
        {"LowToHighAfter500StoresAtTheNextFix", {{Low, 1}, {In, 500}, {High, 1}, {In, 1}}, 1, 0},
        {"AndThenEveryTenth", {{Low, 1}, {In, 500}, {High, 1}, {In, 11}}, 2, 0},
        {"HighToLowKeepsTheTicks", {{In, 7}, {Low, 1}, {In, 992}}, 0, 999},
        {"HighToLowThousandthTick", {{In, 7}, {Low, 1}, {In, 993}}, 1, 0},
        {"OffCountsNothing", {{Off, 1}, {In, 50}}, 0, 0},
        {"OffThenOnResumesWhereItStopped", {{In, 4}, {Off, 1}, {In, 20}, {On, 1}, {In, 5}}, 0, 9},
        {"OffThenOnTenthCountedFix", {{In, 4}, {Off, 1}, {In, 20}, {On, 1}, {In, 6}}, 1, 0},
        {"OffKeepsTheSamples", {{In, 20}, {Off, 1}, {In, 15}}, 2, 0},
    };
    for (const SamplingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The start state has the autolog on at the interval of ten, which the scripts without On
        // or High rely on.
        ResetAppState();
        RunSteps(c.script);
        EXPECT_EQ(appState.logCount, c.logCount);
        EXPECT_EQ(appState.autologTick, c.autologTick);
    }
}

TEST(AutologSampling, ASampleKeepsThePositionAndTheGgaTimeAsANumber) {
    struct Case {
        const char* timeText;
        float time;
    };
    // The number is read from the front of the text, after any spaces, and ends at the first
    // character that does not belong to it: "12:35:19" gives 12, and a text without a number gives
    // 0.
    const Case cases[] = {
        {"123519", 123519.0f},       {"123519.50", 123519.5f}, {"  090000.25", 90000.25f},
        {"123519.123", 123519.123f}, {"No time", 0.0f},        {"", 0.0f},
        {"12:35:19", 12.0f},
    };
    ResetAppState();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].timeText);
        std::strcpy(appState.fix.timeText, cases[i].timeText);
        // The position moves a little with each case, so a sample that landed in the wrong slot
        // would show.
        const float lat = 13.0f + 0.001f * static_cast<float>(i);
        const float lon = 80.25f - 0.001f * static_cast<float>(i);
        // Ten fixes make exactly one sample. The state is not reset between cases, so case i fills
        // slot i.
        for (int fix = 0; fix < 10; ++fix) PlaceFix(lat, lon);
        ASSERT_EQ(appState.logCount, static_cast<int32_t>(i) + 1);
        EXPECT_EQ(appState.logLatitude[i], lat);
        EXPECT_EQ(appState.logLongitude[i], lon);
        EXPECT_EQ(appState.logTime[i], cases[i].time);
    }
}

TEST(AutologSampling, AFullStoreRestartsAtSlotZeroAFullIntervalLater) {
    ResetAppState();
    // Ten fixes a sample for every slot fill the store exactly. Slot n keeps the time of fix 10n +
    // 9: 9 in slot 0, 19 in slot 1 and 49999 in the last.
    for (int32_t fix = 0; fix < 10 * kLogSlots; ++fix) {
        // Each sample differs, so that the restart shows which slots were overwritten.
        std::snprintf(appState.fix.timeText, sizeof appState.fix.timeText, "%d", fix);
        PlaceFix(kInsideLat, kInsideLon);
    }
    ASSERT_EQ(appState.logCount, kLogSlots);
    EXPECT_EQ(appState.logTime[0], 9.0f);
    EXPECT_EQ(appState.logTime[kLogSlots - 1], static_cast<float>(10 * kLogSlots - 1));

    std::strcpy(appState.fix.timeText, "777777");
    PlaceFix(kInsideLat, kInsideLon);  // finds the store full: restarts, keeps nothing
    EXPECT_EQ(appState.logCount, 0);
    // The fix that finds the store full is not counted towards the next sample either, so ten more
    // are needed after it.
    EXPECT_EQ(appState.autologTick, 0);
    EXPECT_EQ(appState.logTime[0], 9.0f);

    for (int fix = 0; fix < 9; ++fix) PlaceFix(kInsideLat, kInsideLon);
    EXPECT_EQ(appState.logCount, 0);
    PlaceFix(kInsideLat, kInsideLon);
    EXPECT_EQ(appState.logCount, 1);
    // Only slot 0 is overwritten by the first sample after the restart.
    EXPECT_EQ(appState.logTime[0], 777777.0f);
    EXPECT_EQ(appState.logTime[1], 19.0f) << "the old samples stay in their slots";
    EXPECT_EQ(appState.logTime[kLogSlots - 1], static_cast<float>(10 * kLogSlots - 1));
}

// The road of a fix: a received GGA block, decoded and placed, reaches the sampling; sentences
// without a fix and fixes off the image do not count.
TEST(AutologSampling, OnlyDecodedFixesOnTheImageAreSampled) {
    using testing_support::Sentence;
    // Positions are degrees and minutes: 08014.4000 is 80 degrees and 14.4 minutes, and 14.4 / 60
    // = 0.24 gives 80.24.
    const std::string fix = Sentence("GPGGA,123519.5,1300.0000,N,08014.4000,E,1,08,0.9,5.4,M,,,,");
    // The 0 after the E is the fix quality, which means no fix, although the position fields are
    // filled in.
    const std::string noFix = Sentence("GPGGA,123520,1300.0000,N,08014.4000,E,0,00,,,M,,,,");
    const std::string offMap = Sentence("GPGGA,123521,3723.2475,N,12158.3416,W,1,07,1.0,9,M,,,,");
    auto Receive = [](const std::string& block) {
        ClearPollState();
        std::memcpy(appState.receiveBlock, block.data(), block.size());
        DecodeReceiveBlock();
    };
    ResetAppState();
    // Of these 27 sentences only the nine good fixes may count, which leaves the tick one short of
    // a sample.
    for (int i = 0; i < 9; ++i) {
        Receive(fix);
        Receive(noFix);
        Receive(offMap);
    }
    EXPECT_EQ(appState.logCount, 0);
    EXPECT_EQ(appState.autologTick, 9);
    Receive(fix);
    ASSERT_EQ(appState.logCount, 1);
    EXPECT_EQ(appState.logTime[0], 123519.5f);
    EXPECT_EQ(appState.logLatitude[0], 13.0f);
    // The minutes are divided by 60 on the way, so the result need not be the very float nearest
    // to 80.24.
    EXPECT_FLOAT_EQ(appState.logLongitude[0], 80.24f);
}

// A 200 x 160 map whose every pixel names its position, under a calibration that puts the
// sample (lat, lon) at pixel (lon * 100, 100 - lat * 100).
constexpr int kMapWidth = 200;
constexpr int kMapHeight = 160;
// Opaque green, with alpha in the top byte.
constexpr uint32_t kGreen = 0xFF00FF00u;
// x and y share no bits, as y stays below 1024 and x starts at bit 10, so each pixel has its own
// value: (25, 50) is 0xFF806432. The red byte is at least 0x80, so no map pixel can pass for a
// green mark.
constexpr uint32_t MapPixel(int x, int y) {
    return 0xFF800000u | static_cast<uint32_t>(x << 10) | static_cast<uint32_t>(y);
}
// Filled row by row, the order in which Differences reads the surface back.
const std::vector<uint32_t> kMapPixels = [] {
    std::vector<uint32_t> pixels(kMapWidth * kMapHeight);
    for (int y = 0; y < kMapHeight; ++y) {
        for (int x = 0; x < kMapWidth; ++x) pixels[y * kMapWidth + x] = MapPixel(x, y);
    }
    return pixels;
}();
constexpr UINT kMap = 1;
const BitmapResource mapBitmaps[] = {{kMap, kMapWidth, kMapHeight, kMapPixels}};
const ResourceModule mapModule = {{}, {}, mapBitmaps};

// Latitude first, then longitude; the display tests that need a time set it in the state
// themselves.
struct Sample {
    float lat, lon;
};

// Sets up a window and a simple calibration but no map, so that a test can choose when one is
// loaded.
class AutologDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));  // the first paint loads the marks
        window = appState.mainWindow;
        frontEnd.boxes.clear();  // the driving warning
        // One degree spans 100 pixels, and latitude runs upwards from y 100: the sample (0.5,
        // 0.25) falls on pixel (25, 50).
        appState.calibration = {0.0, 0.0, 1.0, 1.0, 0, 100, 100, 0};
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Puts the map back as it was drawn, so a second call in a test also takes earlier marks away.
    void LoadMap() { InstallMapSurface(LoadBitmapW(&mapModule, MAKEINTRESOURCEW(kMap))); }
    // Fills the first slots and sets the count to match. Times and later slots stay as they were.
    void Store(const std::vector<Sample>& samples) {
        for (size_t i = 0; i < samples.size(); ++i) {
            appState.logLatitude[i] = samples[i].lat;
            appState.logLongitude[i] = samples[i].lon;
        }
        appState.logCount = static_cast<int32_t>(samples.size());
    }
    // The map as it should be: untouched but for green squares of `size` at these corners.
    std::vector<std::string> Differences(const std::vector<std::array<int, 2>>& corners,
                                         int size) const {
        // Returns each pixel that is not as expected as "x,y", so an empty list means that the
        // whole map is right.
        const DrawingContext* map = appState.mapSurfaceDc;
        std::vector<std::string> wrong;
        for (int y = 0; y < kMapHeight; ++y) {
            for (int x = 0; x < kMapWidth; ++x) {
                bool marked = false;
                for (const auto& c : corners) {
                    // A corner may lie off the image: {-3, 97} with size 6 covers x 0 to 2 and y
                    // 97 to 102 of the map.
                    marked |= x >= c[0] && x < c[0] + size && y >= c[1] && y < c[1] + size;
                }
                const uint32_t want = marked ? kGreen : MapPixel(x, y);
                if ((*map->pixels)[static_cast<size_t>(y * kMapWidth + x)] != want) {
                    wrong.push_back(std::to_string(x) + "," + std::to_string(y));
                }
            }
        }
        return wrong;
    }

    testing_support::FakeFrontEnd frontEnd;
    HWND window = nullptr;
};

TEST_F(AutologDisplay, EachSampleBecomesAGreenMarkCentredOnItsPixel) {
    LoadMap();
    // Pixels (25, 50), (150, 10) and, half off the image, (0, 100); slot 3 is past the count.
    Store({{0.5f, 0.25f}, {0.9f, 1.5f}, {0.0f, 0.0f}, {0.3f, 0.3f}});
    // Store has set the count to 4; lowering it leaves the fourth sample in its slot but outside
    // the log.
    appState.logCount = 3;
    appState.autologShowPending = 1;
    ShowLog();
    EXPECT_EQ(appState.autologShowPending, 0);
    // A mark of 6 starts 3 pixels up and left of its sample, so pixel (25, 50) gives the corner
    // (22, 47).
    EXPECT_EQ(Differences({{22, 47}, {147, 7}, {-3, 97}}, 6), std::vector<std::string>{});

    // The large marks must go first, or they would show up as differences around the small ones.
    LoadMap();
    appState.smallCursor = 1;
    ShowLog();
    // With the small cursor a mark is 2 wide and starts 1 pixel up and left: (25, 50) gives (24,
    // 49).
    EXPECT_EQ(Differences({{24, 49}, {149, 9}, {-1, 99}}, 2), std::vector<std::string>{});
}

TEST_F(AutologDisplay, DisplayWithoutSamplesDrawsNothingAndClearsTheRequest) {
    LoadMap();
    RequestLogDisplay();
    // The request alone draws nothing; the paint that follows carries it out and clears it.
    PaintMapView(window);
    EXPECT_EQ(appState.autologShowPending, 0);
    EXPECT_EQ(Differences({}, 0), std::vector<std::string>{});
}

TEST_F(AutologDisplay, ARequestBeforeAnyMapWaitsForTheFirstPaintOfALoadedMap) {
    Store({{0.5f, 0.25f}});
    RequestLogDisplay();
    PaintMapView(window);  // no map: the white screen and the red mark only
    // A paint without a map must not use the request up, or the marks would be missing once the
    // map arrives.
    EXPECT_EQ(appState.autologShowPending, 1);
    LoadMap();
    PaintMapView(window);
    EXPECT_EQ(appState.autologShowPending, 0);
    EXPECT_EQ(Differences({{22, 47}}, 6), std::vector<std::string>{});
    PaintMapView(window);  // one-shot: a mark drawn over is not drawn again
    HDC map = appState.mapSurfaceDc;
    // Whitens the mark just drawn; this operation needs no source, so none is passed.
    BitBlt(map, 22, 47, 6, 6, nullptr, 0, 0, WHITENESS);
    PaintMapView(window);
    // All 36 pixels of the 6 x 6 square are still white, so the last paint did not stamp the mark
    // again.
    EXPECT_EQ(Differences({{22, 47}}, 6).size(), 36u);
}

TEST_F(AutologDisplay, EraseEmptiesEverySlotAndSaysSo) {
    Store({{0.5f, 0.25f}, {0.9f, 1.5f}});
    appState.logTime[0] = 123519.0f;
    appState.logLatitude[kLogSlots - 1] = 5.0f;  // beyond the count: erased all the same
    appState.autologTick = 7;
    EraseLog(window);
    EXPECT_EQ(appState.logCount, 0);
    // Erasing does not touch the tick, so the count towards the next sample goes on from 7.
    EXPECT_EQ(appState.autologTick, 7);
    for (int32_t i = 0; i < kLogSlots; ++i) {
        ASSERT_TRUE(appState.logLatitude[i] == 0.0f && appState.logLongitude[i] == 0.0f &&
                    appState.logTime[i] == 0.0f)
            << "slot " << i;
    }
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Autolog: Erased current logged data"});
}

// A map loaded from a file: "clear" and "erase" read it again, which takes the marks away.
TEST_F(AutologDisplay, ClearAndEraseRestoreTheImageFromItsFile) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char folder[] = "/tmp/autolog-map-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/map.bmp";
    QImage image(kMapWidth, kMapHeight, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    // ClearLogMarks and EraseLog are given only the window, so the path of the image has to be in
    // the state for them.
    const std::u16string widePath = platform::FromUtf8(path);
    std::copy(widePath.begin(), widePath.end() + 1, appState.mapImagePath);
    InstallMapSurface(SHLoadImageFile(appState.mapImagePath));
    ASSERT_NE(appState.mapSurfaceDc, nullptr);
    auto At = [](int x, int y) {
        // Fetched from the state on each call, because reloading the image may put another surface
        // in place.
        const DrawingContext* map = appState.mapSurfaceDc;
        return (*map->pixels)[static_cast<size_t>(y * map->width + x)];
    };
    // The fill colour 10, 20, 30 in hex, with full alpha.
    const uint32_t plain = 0xFF0A141Eu;
    ASSERT_EQ(At(25, 50), plain);

    Store({{0.5f, 0.25f}});
    ShowLog();
    EXPECT_EQ(At(25, 50), kGreen);
    ClearLogMarks(window);
    EXPECT_EQ(At(25, 50), plain);
    EXPECT_EQ(appState.logCount, 1);

    // The sample is still stored after the clear, so the same mark can be drawn again without
    // storing anything.
    ShowLog();
    EXPECT_EQ(At(25, 50), kGreen);
    EraseLog(window);
    EXPECT_EQ(At(25, 50), plain);
    EXPECT_EQ(appState.logCount, 0);
    EXPECT_EQ(frontEnd.BoxTexts(), std::vector<std::string>{"Autolog: Erased current logged data"});
    // The file goes first, since rmdir removes only an empty folder.
    unlink(path.c_str());
    rmdir(folder);
}

TEST_F(AutologDisplay, ClearLeavesTheSamplesInTheStore) {
    Store({{0.5f, 0.25f}, {0.9f, 1.5f}});
    // No map is loaded here, so this also covers a clear that has no image to restore.
    ClearLogMarks(window);
    EXPECT_EQ(appState.logCount, 2);
    EXPECT_EQ(appState.logLongitude[1], 1.5f);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

}  // namespace
