// GGA decoding: the six field texts by position, the fix flag, the position line, the degrees.
#include "gps/gga_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "platform/text/text_encoding.h"

namespace {

// Feeds GGA sentences to the decoder and checks the texts, fix flag, position line and degrees
// that come out. Input and output both pass through the global appState: Decode copies a sentence
// into appState.sentenceText and calls DecodeGga, and the tests then read appState.fix and
// appState.fixValid. A sentence without a fix leaves the earlier position line standing, so a test
// with several cases resets the state itself where a case must not see the one before. The degree
// conversions take their texts as arguments, so some tests call them without decoding anything.
const char kWorkedExample[] =
    "$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18";
// The seconds lose their fraction, .487 here, and the closing space belongs to the text.
const char kWorkedExampleLine[] = "16h12m29s, 37deg23.2475min N, 121deg58.3416min W. ";

class GgaDecoder : public ::testing::Test {
  protected:
    void SetUp() override { ResetAppState(); }

    static void Decode(const std::string& sentence) {
        // One byte must stay free for the terminator, hence less than and not equal. A failed
        // ASSERT leaves Decode alone; the calling test runs on with the state it had.
        ASSERT_LT(sentence.size(), sizeof appState.sentenceText);
        // Clears the tail of a longer earlier sentence, which would otherwise follow the shorter
        // one copied next, and supplies the terminator.
        std::memset(appState.sentenceText, 0, sizeof appState.sentenceText);
        std::memcpy(appState.sentenceText, sentence.data(), sentence.size());
        DecodeGga();
    }

    // Each text read within its capacity, so a missing terminator shows as a wrong text.
    template <size_t N>
    static std::string Text(const char (&field)[N]) {
        return std::string(field, strnlen(field, N));
    }
    // The order is that of the fields in the sentence, so expected lists can be read straight off
    // the input.
    static std::vector<std::string> Fields() {
        const FixState& f = appState.fix;
        return {Text(f.timeText),      Text(f.latitudeText),      Text(f.latHemisphereText),
                Text(f.longitudeText), Text(f.lonHemisphereText), Text(f.qualityText)};
    }
    static std::string Line() { return platform::ToUtf8(appState.fix.positionText); }
};

TEST_F(GgaDecoder, WorkedExampleGivesFieldsLineAndDegrees) {
    Decode(kWorkedExample);
    EXPECT_EQ(Fields(),
              (std::vector<std::string>{"161229.487", "3723.2475", "N", "12158.3416", "W", "1"}));
    EXPECT_EQ(appState.fixValid, 1);
    EXPECT_EQ(Line(), kWorkedExampleLine);
    // 37 + 23.2475 / 60 gives 37.387459; the longitude below is 121 + 58.3416 / 60 = 121.97236,
    // negated for W. Both are compared as exact floats.
    EXPECT_EQ(LatitudeDegrees(appState.fix.latitudeText, appState.fix.latHemisphereText),
              37.387459f);
    EXPECT_EQ(LongitudeDegrees(appState.fix.longitudeText, appState.fix.lonHemisphereText),
              -121.97236f);
}

TEST_F(GgaDecoder, SentencesWithoutFixSetTheFieldsAndKeepTheLine) {
    struct Case {
        const char* what;
        const char* sentence;
        std::vector<std::string> fields;
    };
    // The last case ends its third field at the asterisk: N*01 yields N, and the three fields
    // never reached read as empty.
    const Case cases[] = {
        {"quality 0 with every field",
         "$GPGGA,235947.000,0000.0000,N,00000.0000,E,0,00,0.0,0.0,M,0.0,M,,0000*63",
         {"235947.000", "0000.0000", "N", "00000.0000", "E", "0"}},
        {"quality 0 with empty fields", "$GPGGA,,,,,,0,,,,,,,,*66", {"", "", "", "", "", "0"}},
        {"empty quality",
         "$GPGGA,161229.487,3723.2475,N,12158.3416,W,,07,1.0,9.0,M,,,,0000*29",
         {"161229.487", "3723.2475", "N", "12158.3416", "W", ""}},
        {"fewer than six fields",
         "$GPGGA,161229.487,3723.2475,N*01",
         {"161229.487", "3723.2475", "N", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // From start-up: "No time" gives way, the line stays "no fix ".
        ResetAppState();
        Decode(c.sentence);
        EXPECT_EQ(Fields(), c.fields);
        EXPECT_EQ(appState.fixValid, 0);
        EXPECT_EQ(Line(), "no fix ");

        // After a fix: the line of that fix stays.
        Decode(kWorkedExample);
        // The flag has to be 1 here, or the 0 expected after the next sentence would prove
        // nothing.
        ASSERT_EQ(appState.fixValid, 1);
        // This second pass shows that missing fields are emptied: the worked example has just
        // filled all six.
        Decode(c.sentence);
        EXPECT_EQ(Fields(), c.fields);
        EXPECT_EQ(appState.fixValid, 0);
        EXPECT_EQ(Line(), kWorkedExampleLine);
    }
}

TEST_F(GgaDecoder, AnEmptyFieldMovesNoLaterField) {
    Decode("$GPGGA,,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*02");
    EXPECT_EQ(Fields(), (std::vector<std::string>{"", "3723.2475", "N", "12158.3416", "W", "1"}));
    EXPECT_EQ(appState.fixValid, 1);
    // With no time digits only the letters h, m and s remain; the missing time does not cost the
    // fix.
    EXPECT_EQ(Line(), "hms, 37deg23.2475min N, 121deg58.3416min W. ");
}

TEST_F(GgaDecoder, NonZeroQualitiesCountAsFix) {
    struct Case {
        const char* quality;
        int32_t fix;
    };
    // 00 is no fix just like 0, and neither an empty text nor a letter counts as one.
    const Case cases[] = {
        {"1", 1}, {"2", 1}, {"6", 1}, {"0", 0}, {"00", 0}, {"", 0}, {"x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        // Without this reset the 0 that follows 6 would show the worked example's line and not the
        // start-up text.
        ResetAppState();
        // The decoder is handed sentences that passed their checksum; it does not look at it.
        Decode(std::string("$GPGGA,161229.487,3723.2475,N,12158.3416,W,") + c.quality +
               ",07,1.0,9.0,M,,,,0000");
        EXPECT_EQ(Text(appState.fix.qualityText), c.quality);
        EXPECT_EQ(appState.fixValid, c.fix);
        EXPECT_EQ(Line(), c.fix ? kWorkedExampleLine : "no fix ");
    }
}

TEST_F(GgaDecoder, OnlyUppercaseSouthAndWestNegate) {
    struct Case {
        const char* hemisphere;
        float latitude;
        float longitude;
    };
    // Each text goes to both conversions, which shows that S turns only the latitude and W only
    // the longitude. SW turns neither, so the first letter alone does not decide.
    const Case cases[] = {
        {"N", 37.387459f, 121.97236f},  {"E", 37.387459f, 121.97236f},
        {"S", -37.387459f, 121.97236f}, {"W", 37.387459f, -121.97236f},
        {"s", 37.387459f, 121.97236f},  {"w", 37.387459f, 121.97236f},
        {"", 37.387459f, 121.97236f},   {"SW", 37.387459f, 121.97236f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hemisphere);
        EXPECT_EQ(LatitudeDegrees("3723.2475", c.hemisphere), c.latitude);
        EXPECT_EQ(LongitudeDegrees("12158.3416", c.hemisphere), c.longitude);
    }
}

// Values where the stated precisions matter: the latitude's minutes taken in double, the
// longitude wholly in float. A uniform float or double computation is one unit off in each.
TEST_F(GgaDecoder, DegreesKeepTheirMixedPrecision) {
    // Hex literals name one exact float. Six hex digits hold 24 bits and a float keeps 23 after
    // the point, so neighbours differ by 2 in the last digit: 1c and 1e are adjacent. 3701.1166
    // stands for 37 + 1.1166 / 60, about 37.01861.
    EXPECT_EQ(LatitudeDegrees("3701.1166", "N"), 0x1.28261cp+5f);    // minutes in float: ...1ep+5
    EXPECT_EQ(LatitudeDegrees("3700.2528", "N"), 0x1.2808a0p+5f);    // all double: ...a2p+5
    EXPECT_EQ(LongitudeDegrees("12100.5056", "E"), 0x1.e408a0p+6f);  // double: ...a2p+6
    EXPECT_EQ(LongitudeDegrees("12101.3694", "E"), 0x1.e41760p+6f);  // double: ...5ep+6
}

TEST_F(GgaDecoder, FiveFractionDigitsShowFiveAndFourAndConvertFromFour) {
    Decode("$GPGGA,161229.487,3723.24751,N,12158.34169,W,1,07,1.0,9.0,M,,,,0000*10");
    EXPECT_EQ(appState.fixValid, 1);
    // The longitude's fifth digit is cut, not rounded: 58.34169 would round to 58.3417.
    EXPECT_EQ(Line(), "16h12m29s, 37deg23.24751min N, 121deg58.3416min W. ");
    EXPECT_EQ(LatitudeDegrees(appState.fix.latitudeText, appState.fix.latHemisphereText),
              37.387459f);
    EXPECT_EQ(LongitudeDegrees(appState.fix.longitudeText, appState.fix.lonHemisphereText),
              -121.97236f);
}

TEST_F(GgaDecoder, FewerFractionDigitsConvertToTheirTrueValue) {
    struct Case {
        const char* text;
        const char* fourDigits;
        double degrees;
    };
    // The fraction counts by its places: 4807.038 is 48 + 7.038 / 60 = 48.1173. Taking 038 as a
    // number of ten-thousandths would make it 7.0038 minutes.
    const Case latitudes[] = {
        {"4807.038", "4807.0380", 48.1173},
        {"4807.5", "4807.5000", 48.125},
        {"4807.", "4807.0000", 48.116667},
        {"4807", "4807.0000", 48.116667},
    };
    for (const Case& c : latitudes) {
        SCOPED_TRACE(c.text);
        // Exact equality ties the short text to its four-digit form; the looser check after it
        // ties the result to a value worked out independently, with room for float rounding.
        EXPECT_EQ(LatitudeDegrees(c.text, "N"), LatitudeDegrees(c.fourDigits, "N"));
        EXPECT_NEAR(LatitudeDegrees(c.text, "N"), c.degrees, 1e-5);
    }
    // Longitudes carry three degree digits, so 01131.000 is 11 degrees 31 minutes, or 11.516667.
    const Case longitudes[] = {
        {"01131.000", "01131.0000", 11.516667},
        {"01131.35", "01131.3500", 11.5225},
        {"12158.3", "12158.3000", 121.971667},
    };
    for (const Case& c : longitudes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LongitudeDegrees(c.text, "E"), LongitudeDegrees(c.fourDigits, "E"));
        EXPECT_NEAR(LongitudeDegrees(c.text, "E"), c.degrees, 1e-4);
    }
}

TEST_F(GgaDecoder, LongTokensAreCutToTheirFields) {
    Decode(
        "$GPGGA,161229.4870000000,3723.24750000,NORTH,12158.34160000,WEST,12345678901,07,1.0,"
        "9.0,M,,,,0000*6A");
    // Time, latitude and longitude keep 11 characters, the hemispheres 3 and the quality 7. The
    // line still shows a single N and W although the fields hold NOR and WES.
    EXPECT_EQ(Fields(), (std::vector<std::string>{"161229.4870", "3723.247500", "NOR",
                                                  "12158.34160", "WES", "1234567"}));
    EXPECT_EQ(appState.fixValid, 1);
    EXPECT_EQ(Line(), "16h12m29s, 37deg23.24750min N, 121deg58.3416min W. ");
}

}  // namespace
