// The trip statistics of the autolog store, as the "info" message shows them.
#include "logs/trip_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "logs/autolog_sampling.h"
#include "platform/frontend.h"
#include "tests/unit/comma_locale.h"
#include "tests/unit/fake_frontend.h"

namespace {

// One autolog position in degrees. The cases below write an empty sample as latitude and longitude
// both 0; a zero in just one of them still counts as a position.
struct Sample {
    float lat, lon;
};

// Each test fills the autolog slots in appState directly, lets ShowTripStats run against the fake
// front end, and compares the text of the message box it raises.
class TripStatsMessage : public ::testing::Test {
  protected:
    // A failed assertion here makes googletest skip the test body, though TearDown still runs.
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        frontEnd.boxes.clear();  // the driving warning
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Overwrites slots from 0 up and then sets the count. Slots above the new count keep what they
    // held, which the test of the count relies on.
    void Store(const std::vector<Sample>& samples) {
        for (size_t i = 0; i < samples.size(); ++i) {
            appState.logLatitude[i] = samples[i].lat;
            appState.logLongitude[i] = samples[i].lon;
        }
        appState.logCount = static_cast<int32_t>(samples.size());
    }
    // Clears the boxes first, so the count of one covers this call alone. The check is an EXPECT
    // because ASSERT macros need a void function; the empty return then avoids indexing a list
    // with no box.
    std::string Shown() {
        frontEnd.boxes.clear();
        ShowTripStats(appState.mainWindow);
        EXPECT_EQ(frontEnd.boxes.size(), 1u);
        return frontEnd.boxes.empty() ? "" : frontEnd.BoxTexts()[0];
    }

    testing_support::FakeFrontEnd frontEnd;
};

// Takes the numbers as text so that rounding and the three decimals are compared too. The wording
// must match the program's message exactly, down to the double colon and the trailing space.
std::string Message(const std::string& travelled, const std::string& distance,
                    const std::string& bearing) {
    return "Distance to Start:: Travelled dist., Dist., Bearing= " + travelled + "km, " + distance +
           "km, " + bearing + "deg. ";
}

TEST_F(TripStatsMessage, WorkedValues) {
    struct Case {
        const char* name;
        std::vector<Sample> samples;
        std::string message;
    };
    // Travelled adds up the segments, while distance and bearing run straight from the latest
    // sample back to the first. In StartSouthWest, 1.085 km east plus 1.106 km north gives 2.191
    // travelled, but the start lies 1.550 km away at 224.445 degrees. In
    // StartNorthWestBelow0Adds360, a bearing of -44.443 becomes 315.557.
    const Case cases[] = {
        {"EmptyStore", {}, Message("0.000", "0.000", "0.000")},
        {"OneSampleIsStartAndLatest", {{13.0f, 80.2f}}, Message("0.000", "0.000", "0.000")},
        // Along a parallel the great circle leaves a little poleward of due west or east.
        {"StartDueWestJustPast270",
         {{13.0f, 80.2f}, {13.0f, 80.21f}},
         Message("1.085", "1.085", "270.001")},
        {"StartDueEastJustBelow90",
         {{13.0f, 80.21f}, {13.0f, 80.2f}},
         Message("1.085", "1.085", "89.999")},
        {"EqualPointsAt0", {{13.0f, 80.2f}, {13.0f, 80.2f}}, Message("0.000", "0.000", "0.000")},
        {"StartSouthWest",
         {{13.0f, 80.2f}, {13.0f, 80.21f}, {13.01f, 80.21f}},
         Message("2.191", "1.550", "224.445")},
        {"StartNorthEast",
         {{13.01f, 80.21f}, {13.0f, 80.21f}, {13.0f, 80.2f}},
         Message("2.191", "1.550", "44.443")},
        {"AnEmptySampleBreaksBothItsSegments",
         {{13.0f, 80.2f}, {0.0f, 0.0f}, {13.01f, 80.2f}},
         Message("0.000", "1.106", "180.000")},
        {"StartDueNorthAt0", {{13.01f, 80.2f}, {13.0f, 80.2f}}, Message("1.106", "1.106", "0.000")},
        {"StartNorthWestBelow0Adds360",
         {{13.01f, 80.2f}, {13.0f, 80.21f}},
         Message("1.550", "1.550", "315.557")},
        {"AnEmptyFirstSampleGivesNoDistance",
         {{0.0f, 0.0f}, {13.0f, 80.2f}, {13.0f, 80.21f}},
         Message("1.085", "0.000", "0.000")},
        {"AnEmptyLatestSampleGivesNoDistance",
         {{13.0f, 80.2f}, {13.0f, 80.21f}, {0.0f, 0.0f}},
         Message("1.085", "0.000", "0.000")},
        {"OnlyTheLongitudeNearZeroIsNotEmpty",
         {{13.0f, 0.0f}, {13.0f, 0.01f}},
         Message("1.085", "1.085", "270.001")},
        {"OnlyTheLatitudeNearZeroIsNotEmpty",
         {{0.0f, 80.2f}, {0.0f, 80.21f}},
         Message("1.113", "1.113", "270.000")},
        {"LongDistancesKeepThreeDecimals",
         {{13.0f, 80.2f}, {-13.0f, -80.2f}},
         Message("17910.001", "17910.001", "87.843")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so SetUp does not run between them and the state is reset
        // here.
        ResetAppState();
        Store(c.samples);
        EXPECT_EQ(Shown(), c.message);
    }
}

TEST_F(TripStatsMessage, OnlySlotsBelowTheCountAreMeasured) {
    // After a restart the old samples stay in the slots above the count.
    Store({{13.0f, 80.2f}, {13.0f, 80.21f}, {13.01f, 80.21f}, {14.0f, 81.0f}});
    // Leaves only the first segment, 1.085 km. Counting the third slot as well would give 2.191
    // travelled.
    appState.logCount = 2;
    EXPECT_EQ(Shown(), Message("1.085", "1.085", "270.001"));
}

TEST_F(TripStatsMessage, TheDecimalPointIsAPointUnderAnyLocale) {
    Store({{13.0f, 80.2f}, {13.0f, 80.21f}, {13.01f, 80.21f}});
    std::string shown;
    {
        // The inner block limits the locale object to the building of the message; the comparison
        // comes after its destructor.
        testing_support::CommaLocale german;
        if (!german.active) GTEST_SKIP() << "no German locale can be built here";
        shown = Shown();
    }
    EXPECT_EQ(shown, Message("2.191", "1.550", "224.445"));
}

}  // namespace
