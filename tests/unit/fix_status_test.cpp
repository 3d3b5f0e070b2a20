// The status decoded beside the poll's frame: every checked sentence of the block, any talker,
// with its age on the clock the front end installs.
#include "gps/fix_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/program_entry.h"
#include "app/status_strip.h"
#include "base/app_state.h"
#include "gps/nmea_reader.h"
#include "platform/frontend.h"
#include "platform/platform.h"
#include "tests/unit/comma_locale.h"
#include "tests/unit/nmea_sentence.h"

namespace {

// These tests push NMEA text through `Poll`, which fills `appState.receiveBlock` and runs
// `DecodeFixStatus`, then read the result from `appState.status`. The status builds up over
// successive polls until `ResetAppState` clears it, so a test that wants one block's effect has to
// reset first. Ages are measured against `clockMs`, which the fixture installs as the tick source
// and tests advance by hand instead of waiting. The strip formatter is checked on the same status,
// while the scale bar tests need neither status nor clock.
uint64_t clockMs = 0;

using testing_support::Sentence;

class FixStatusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetAppState();
        clockMs = 100000;
        // The lambda needs no capture because `clockMs` has static storage, so a test that changes
        // the variable moves the time seen by the next reading of the clock.
        platform::SetTickSource([] { return clockMs; });
    }
    void TearDown() override { platform::SetTickSource(nullptr); }

    // One poll's block: the bytes, cut at the block's size as a read would.
    void Poll(const std::string& bytes) {
        // Zeroing the whole block first keeps the tail of a longer earlier poll from being decoded
        // again behind a shorter one.
        std::memset(appState.receiveBlock, 0, sizeof appState.receiveBlock);
        std::memcpy(appState.receiveBlock, bytes.data(),
                    bytes.size() < sizeof appState.receiveBlock ? bytes.size()
                                                                : sizeof appState.receiveBlock);
        DecodeFixStatus();
    }
};

// A u-blox second in its order, GN talkers for the combined fix, GP and GL for the sky.
const std::string kRmc =
    Sentence("GNRMC,083559.00,A,4717.11437,N,00833.91522,E,12.345,77.52,091202,,,A");
// The two speeds agree: 12.345 knots times 1.852 is 22.863 km/h. The expected value is the one in
// knots.
const std::string kVtg = Sentence("GNVTG,77.52,T,,M,12.345,N,22.863,K,A");
const std::string kGga =
    Sentence("GNGGA,083559.00,4717.11399,N,00833.91590,E,1,08,1.01,499.6,M,48.0,M,,");
// Fix mode 3, then PDOP 1.94, HDOP 1.18 and VDOP 1.54 at the end. The table expects no HDOP from
// this sentence; only GGA's 1.01 fills that field.
const std::string kGsa = Sentence("GNGSA,A,3,23,29,07,08,09,18,26,28,,,,,1.94,1.18,1.54");
// The third field, 10, is the talker's total and is repeated in all three parts. The total
// therefore doesn't depend on counting the satellites listed: the last part alone lists two and
// still gives 10.
const std::string kGsv1 =
    Sentence("GPGSV,3,1,10,23,38,230,44,29,71,156,47,07,29,116,41,08,09,081,36");
const std::string kGsv2 = Sentence("GPGSV,3,2,10,10,07,189,,05,05,220,,09,34,274,42,18,25,309,44");
const std::string kGsv3 = Sentence("GPGSV,3,3,10,26,82,187,47,28,43,056,46");
const std::string kGlgsv = Sentence("GLGSV,1,1,03,65,30,100,40,66,50,200,41,72,10,300,");
const std::string kGll = Sentence("GNGLL,4717.11364,N,00833.91565,E,083559.00,A,A");

struct Case {
    const char* name;
    std::string block;
    // Expected after the block; NAN-free: -1 means "not known".
    double speedKnots, courseDegrees, altitudeMetres, satellitesUsed, hdop, fixMode;
    int32_t inView;
};

// Folds the known flag and the value into one number, so a table row can state both. This works
// because no row expects a real value of -1.
double Known(const StatusValue& value) {
    return value.known != 0 ? value.value : -1.0;
}

// Rows that expect -1 often carry plausible numbers on purpose: the V-status RMC has 3.0 knots and
// the mode N VTG has 12.345, so a decoder that ignored the status would fail. Totals in view add
// up over talkers, as in 10 + 3 = 13 for GP with GL and 4 + 2 = 6 for BD with GA.
const Case cases[] = {
    {"RMC VTG GGA", kRmc + kVtg + kGga, 12.345, 77.52, 499.6, 8, 1.01, -1, -1},
    {"GSA and the three GSV", kGsa + kGsv1 + kGsv2 + kGsv3, -1, -1, -1, -1, -1, 3, 10},
    {"GP and GL skies add up", kGsv3 + kGlgsv, -1, -1, -1, -1, -1, -1, 13},
    {"GLL gives the time only", kGll, -1, -1, -1, -1, -1, -1, -1},
    {"GP talkers",
     Sentence("GPRMC,083559.00,A,4717.1,N,00833.9,E,0.5,10.0,091202,,,A") +
         Sentence("GPGGA,083559.00,4717.1,N,00833.9,E,2,11,0.8,12.0,M,,,,"),
     0.5, 10.0, 12.0, 11, 0.8, -1, -1},
    {"BeiDou and Galileo talkers",
     Sentence("BDGSV,1,1,04,201,30,100,40,202,31,101,41") +
         Sentence("GAGSV,1,1,02,301,30,100,40,302,31,101,41"),
     -1, -1, -1, -1, -1, -1, 6},
    {"a bad checksum is no sentence",
     "$GNRMC,083559.00,A,4717.1,N,00833.9,E,9.9,99.9,091202,,,A*00\r\n", -1, -1, -1, -1, -1, -1,
     -1},
    {"empty fields give nothing",
     Sentence("GNRMC,083559.00,A,4717.1,N,00833.9,E,,,091202,,,A") +
         Sentence("GNGGA,083559.00,4717.1,N,00833.9,E,1,,,,M,,,,"),
     -1, -1, -1, -1, -1, -1, -1},
    {"RMC V and GGA 0 describe no fix",
     Sentence("GNRMC,083559.00,V,,,,,3.0,40.0,091202,,,N") +
         Sentence("GNGGA,083559.00,,,,,0,04,9.9,100.0,M,,,,"),
     -1, -1, -1, -1, -1, -1, -1},
    {"VTG of mode N is no fix", Sentence("GNVTG,77.52,T,,M,12.345,N,22.863,K,N"), -1, -1, -1, -1,
     -1, -1, -1},
    {"a sentence cut by the block end", kRmc.substr(0, 40), -1, -1, -1, -1, -1, -1, -1},
    {"proprietary sentences are skipped", Sentence("PUBX,00,083559.00,4717.1,N") + kVtg, 12.345,
     77.52, -1, -1, -1, -1, -1},
};

TEST_F(FixStatusTest, EachSentenceGivesItsFieldsFromAnyTalkerOnlyWhenChecked) {
    for (const Case& c : cases) {
        // `SetUp` runs once for the whole table, so without this reset a value from one row would
        // still be known in the next.
        ResetAppState();
        Poll(c.block);
        const FixStatus& s = appState.status;
        EXPECT_DOUBLE_EQ(Known(s.speedKnots), c.speedKnots) << c.name;
        EXPECT_DOUBLE_EQ(Known(s.courseDegrees), c.courseDegrees) << c.name;
        EXPECT_DOUBLE_EQ(Known(s.altitudeMetres), c.altitudeMetres) << c.name;
        EXPECT_DOUBLE_EQ(Known(s.satellitesUsed), c.satellitesUsed) << c.name;
        EXPECT_DOUBLE_EQ(Known(s.hdop), c.hdop) << c.name;
        EXPECT_DOUBLE_EQ(Known(s.fixMode), c.fixMode) << c.name;
        EXPECT_EQ(SatellitesInView(s, clockMs), c.inView) << c.name;
    }
}

TEST_F(FixStatusTest, PollsOfAUbloxSecondBuildTheStatusAndLeaveTheFrameAlone) {
    // 200-byte blocks of one second in u-blox order, as successive polls read them.
    const std::string second = kRmc + kVtg + kGga + kGsa + kGsv1 + kGsv2 + kGsv3 + kGll;
    // Steps of 100 bytes with blocks of 200 make neighbouring polls overlap by half. A sentence
    // cut at the end of one block is then whole in the next, and one that is read twice must not
    // change the result: the satellites in view stay 10.
    for (size_t at = 0; at < second.size(); at += 100) Poll(second.substr(at));
    const FixStatus& s = appState.status;
    EXPECT_DOUBLE_EQ(Known(s.speedKnots), 12.345);
    EXPECT_DOUBLE_EQ(Known(s.altitudeMetres), 499.6);
    EXPECT_DOUBLE_EQ(Known(s.pdop), 1.94);
    EXPECT_DOUBLE_EQ(Known(s.vdop), 1.54);
    // The date is the field 091202 read as a plain number, which drops its leading zero.
    EXPECT_DOUBLE_EQ(Known(s.date), 91202);
    EXPECT_DOUBLE_EQ(Known(s.utcSeconds), 8 * 3600 + 35 * 60 + 59);
    EXPECT_EQ(SatellitesInView(s, clockMs), 10);
    // The poll's own decoding is untouched.
    EXPECT_EQ(appState.fixValid, 0);
    EXPECT_EQ(appState.sentenceText[0], 0);
}

TEST_F(FixStatusTest, ValuesGoStaleAfterFiveSecondsOnTheInstalledClock) {
    Poll(kRmc + kGga + kGsv3);
    EXPECT_EQ(StatusAgeMs(appState.status, clockMs), 0);
    StripItem items[kStripItems];
    FormatStripItems(clockMs, kUnitsNautical, items);
    EXPECT_EQ(std::u16string(items[0].text), u"12.3 kn");
    EXPECT_EQ(items[0].current, 1);
    EXPECT_EQ(std::u16string(items[4].text), u"8/10 sat");

    // Lands exactly on the limit, which still counts as current; the single millisecond added
    // further down crosses it.
    clockMs += kStatusStaleMs;
    FormatStripItems(clockMs, kUnitsMetric, items);
    EXPECT_EQ(items[0].current, 1) << "five seconds old is still current";
    // 12.345 knots is 22.863 km/h here and 14.206 mph below, each rounded to one decimal.
    EXPECT_EQ(std::u16string(items[0].text), u"22.9 km/h");

    clockMs += 1;
    EXPECT_EQ(StatusAgeMs(appState.status, clockMs), 5001);
    FormatStripItems(clockMs, kUnitsImperial, items);
    for (const StripItem& item : items) EXPECT_EQ(item.current, 0) << "older is stale";
    EXPECT_EQ(std::u16string(items[0].text), u"14.2 mph") << "a stale value keeps its text";
    // Unlike the strip's text, which survives going stale, the count itself turns back to "not
    // known".
    EXPECT_EQ(SatellitesInView(appState.status, clockMs), -1);

    // A new GGA makes its own fields current again, and only those.
    Poll(kGga);
    FormatStripItems(clockMs, kUnitsMetric, items);
    // Speed came from the RMC of the first poll and stays stale, because ages are kept by value
    // and not for the status as a whole.
    EXPECT_EQ(items[0].current, 0);
    EXPECT_EQ(items[2].current, 1);
    EXPECT_EQ(std::u16string(items[2].text), u"500 m");
}

// The Qt front end takes the user's locale; the strip keeps its decimal point.
TEST_F(FixStatusTest, TheStripsNumbersKeepTheirPointUnderAnyLocale) {
    Poll(kRmc + kGga);
    StripItem items[kStripItems];
    ScaleBar bar{};
    {
        testing_support::CommaLocale german;
        // The skip returns from the test, and the inner scope ends the locale before the
        // comparisons below.
        if (!german.active) GTEST_SKIP() << "no German locale can be built here";
        FormatStripItems(clockMs, kUnitsNautical, items);
        ASSERT_TRUE(ChooseScaleBar(10.0, 40, kUnitsNautical, &bar));
    }
    EXPECT_EQ(std::u16string(items[0].text), u"12.3 kn");
    EXPECT_EQ(std::u16string(items[5].text), u"fix 1.0");
    EXPECT_EQ(std::u16string(bar.label), u"0.2 nmi");
}

TEST_F(FixStatusTest, NothingReceivedShowsDashesAndNoAge) {
    // -1 keeps "never received" apart from 0, which means received at this very moment.
    EXPECT_EQ(StatusAgeMs(appState.status, clockMs), -1);
    StripItem items[kStripItems];
    FormatStripItems(clockMs, kUnitsMetric, items);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(std::u16string(items[i].text), u"--");
        EXPECT_EQ(items[i].current, 0);
    }
}

struct ScaleCase {
    double metresPerPixel;
    int32_t mostPixels;
    int32_t units;
    int32_t pixels;
    const char16_t* label;
};

TEST(ScaleBar, TheLongestRoundLengthThatFits) {
    // The first row allows 80 m, so 50 m fits and 100 m would not. At 15 m a pixel, 1 km takes
    // 66.7 pixels, rounded to 67. Nautical bars may be labelled in metres or miles: with 40 pixels
    // of 10 m, 0.2 nmi is 370.4 m, hence 37 pixels.
    const ScaleCase scales[] = {
        {1.0, 80, kUnitsMetric, 50, u"50 m"},     {10.0, 80, kUnitsMetric, 50, u"500 m"},
        {15.0, 80, kUnitsMetric, 67, u"1 km"},    {100.0, 80, kUnitsMetric, 50, u"5 km"},
        {1.0, 80, kUnitsImperial, 61, u"200 ft"}, {30.0, 80, kUnitsImperial, 54, u"1 mi"},
        {10.0, 80, kUnitsNautical, 50, u"500 m"}, {10.0, 40, kUnitsNautical, 37, u"0.2 nmi"},
        {50.0, 80, kUnitsNautical, 74, u"2 nmi"},
    };
    for (const ScaleCase& c : scales) {
        ScaleBar bar{};
        ASSERT_TRUE(ChooseScaleBar(c.metresPerPixel, c.mostPixels, c.units, &bar));
        EXPECT_EQ(bar.pixels, c.pixels) << c.metresPerPixel;
        EXPECT_EQ(std::u16string(bar.label), c.label) << c.metresPerPixel;
    }
    ScaleBar bar{};
    EXPECT_FALSE(ChooseScaleBar(0.0, 80, kUnitsMetric, &bar));  // no calibration
}

}  // namespace
