// The projection from degrees to image pixels, and the placing of a fix on the map.
#include "base/projection.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/app_state.h"
#include "map/fix_placement.h"

namespace {

// Rows and columns equal to the degrees: every integer position lands exactly on its pixel,
// so the tests below can sit on the bounds without rounding in the way.
constexpr MapCalibration kDegreesArePixels = {0.0, 0.0, 1.0, 1.0, 0, 0, 1, 1};

// Gives each test the default appState. The projection reads its calibration from that global and
// the tests overwrite it without putting it back, so this reset is what keeps one test's
// calibration out of the next.
class Projection : public ::testing::Test {
  protected:
    void SetUp() override { ResetAppState(); }
};

// Degrees are given latitude first but pixels column first, so the pairs cross: x follows the
// longitude and y the latitude.
struct ProjectionCase {
    const char* what;
    double latitude;
    double longitude;
    int32_t x;
    int32_t y;
};

// The reference points must come back as their own pixels, and the other positions lie on straight
// lines through them. Latitude 12.99 is 0.009602 of the 0.028299 degrees from point 1 to point 2,
// so its row is 794 - 681 * 0.3393, about 562.9, which truncates to 562. Rows grow southwards:
// point 2 is farther north and has the smaller row.
TEST_F(Projection, DefaultCalibrationInDouble) {
    const ProjectionCase cases[] = {
        {"inside the map", 12.99, 80.24, 605, 562},
        {"further north-east", 13.0, 80.25, 839, 322},
        {"reference point 1", 12.980398, 80.220582, 151, 794},
        {"reference point 2", 13.008697, 80.264992, 1190, 113},
        {"south-west of the map", 12.95, 80.2, -330, 1525},
    };
    for (const ProjectionCase& c : cases) {
        ImagePixel pixel = ProjectToPixel(c.latitude, c.longitude);
        EXPECT_EQ(pixel.x, c.x) << c.what;
        EXPECT_EQ(pixel.y, c.y) << c.what;
    }
}

// The expected values tell truncation from its neighbours: rounding down would give -3 and -4 in
// the second case, rounding to nearest 8 and 5 in the third.
TEST_F(Projection, TruncatesTowardZero) {
    appState.calibration = kDegreesArePixels;
    const ProjectionCase cases[] = {
        {"negative fractions rise to zero", -0.7, -0.5, 0, 0},
        {"negative values rise", -3.9, -2.2, -2, -3},
        {"positive values fall", 4.99, 7.5, 7, 4},
    };
    for (const ProjectionCase& c : cases) {
        ImagePixel pixel = ProjectToPixel(c.latitude, c.longitude);
        EXPECT_EQ(pixel.x, c.x) << c.what;
        EXPECT_EQ(pixel.y, c.y) << c.what;
    }
}

// One unusable axis spoils both: with a shared latitude the longitude could still give a column,
// yet x must be kOffImagePixel as well as y.
TEST_F(Projection, PositionsWithoutAPixelLandOffEveryImage) {
    struct Case {
        const char* what;
        MapCalibration calibration;
        double latitude;
        double longitude;
    };
    // In a straight-line interpolation a fix off the shared latitude divides by a zero span,
    // giving an infinity, while a fix on it divides zero by zero, giving a NaN; hence a case for
    // each.
    MapCalibration sameLatitude = appState.calibration;
    sameLatitude.lat2 = sameLatitude.lat1;
    MapCalibration sameLongitude = appState.calibration;
    sameLongitude.lon2 = sameLongitude.lon1;
    const Case cases[] = {
        {"points share a latitude, fix off it", sameLatitude, 12.99, 80.24},
        {"points share a latitude, fix on it", sameLatitude, sameLatitude.lat1, 80.24},
        {"points share a longitude", sameLongitude, 12.99, 80.24},
        {"latitude not a number", kDegreesArePixels, std::nan(""), 5.0},
        {"longitude not a number", kDegreesArePixels, 5.0, std::nan("")},
    };
    for (const Case& c : cases) {
        appState.calibration = c.calibration;
        ImagePixel pixel = ProjectToPixel(c.latitude, c.longitude);
        EXPECT_EQ(pixel.x, kOffImagePixel) << c.what;
        EXPECT_EQ(pixel.y, kOffImagePixel) << c.what;
        EXPECT_FALSE(ProjectToPixelWithin(c.latitude, c.longitude, &pixel)) << c.what;
    }
    static_assert(kOffImagePixel < 0, "left of and above every image");
}

// Pixels are clamped to 2^30 on each axis, so that callers may add a mark's or a label's size;
// only a pixel the clamp leaves as it was counts as within.
TEST_F(Projection, PixelsBeyondTheLimitAreClampedToIt) {
    constexpr double kInfinity = HUGE_VAL;
    struct Case {
        const char* what;
        MapCalibration calibration;
        double latitude;
        double longitude;
        ImagePixel pixel;
        bool within;
    };
    // The limit applies to the truncated value: 1073741824.5 becomes 2^30 and is still within,
    // 1073741825.0 is one too many. Each axis is clamped by itself, so the last case keeps column
    // 605 while its row goes to -kPixelLimit.
    const Case cases[] = {
        {"at the limits",
         kDegreesArePixels,
         1073741824.5,
         -1073741824.9,
         {-kPixelLimit, kPixelLimit},
         true},
        {"one past the upper limit", kDegreesArePixels, 1073741825.0, 5.0, {5, kPixelLimit}, false},
        {"one past the lower limit",
         kDegreesArePixels,
         5.0,
         -1073741825.0,
         {-kPixelLimit, 5},
         false},
        {"row past 32 bits", kDegreesArePixels, 2147483648.0, 5.0, {5, kPixelLimit}, false},
        {"column far past 32 bits",
         kDegreesArePixels,
         5.0,
         -4294967396.0,
         {-kPixelLimit, 5},
         false},
        {"infinite longitude", kDegreesArePixels, 5.0, kInfinity, {kPixelLimit, 5}, false},
        {"far from a small calibration",
         appState.calibration,
         1e6,
         80.24,
         {605, -kPixelLimit},
         false},
    };
    for (const Case& c : cases) {
        appState.calibration = c.calibration;
        ImagePixel pixel = ProjectToPixel(c.latitude, c.longitude);
        EXPECT_EQ(pixel.x, c.pixel.x) << c.what;
        EXPECT_EQ(pixel.y, c.pixel.y) << c.what;
        ImagePixel within{};
        EXPECT_EQ(ProjectToPixelWithin(c.latitude, c.longitude, &within) != FALSE, c.within)
            << c.what;
        // The output is compared only after a TRUE result; for a clamped pixel the test settles
        // the return value alone.
        if (c.within) {
            EXPECT_EQ(within.x, c.pixel.x) << c.what;
        }
    }
}

TEST_F(Projection, PixelSpanBeyond32BitsIsExact) {
    // x2 - x1 does not fit 32 bits; halfway between the extreme columns is column 0.
    appState.calibration = {0.0, 0.0, 1.0, 1.0, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // Half the span of 4294967295 columns is 2147483647.5; added to INT32_MIN it gives -0.5, which
    // truncates to 0. The rows work out the same.
    ImagePixel pixel = ProjectToPixel(0.5, 0.5);
    EXPECT_EQ(pixel.x, 0);
    EXPECT_EQ(pixel.y, 0);
}

// Watches where PlaceFix puts the view centre. It starts at (17, 23), where none of the fixes
// placed below land, so a centre still there means the fix was dropped.
class FixPlacement : public Projection {
  protected:
    void SetUp() override {
        // The reset has to come first, or it could wipe the starting centre that Moved compares
        // with.
        Projection::SetUp();
        appState.view.viewCenterX = kUnmovedX;
        appState.view.viewCenterY = kUnmovedY;
    }
    bool Moved() const {
        return appState.view.viewCenterX != kUnmovedX || appState.view.viewCenterY != kUnmovedY;
    }
    static constexpr int32_t kUnmovedX = 17;
    static constexpr int32_t kUnmovedY = 23;
};

TEST_F(FixPlacement, DefaultCalibrationThroughFloats) {
    // The nearest floats to reference point 1 lie a little west and north of it.
    PlaceFix(12.980398f, 80.220582f);
    // The float's shift is less than a pixel, but the exact point sits on a whole one, so
    // truncation costs a full pixel on each axis: just under 151 becomes 150, just under 794
    // becomes 793.
    EXPECT_EQ(appState.view.viewCenterX, 150);
    EXPECT_EQ(appState.view.viewCenterY, 793);

    PlaceFix(12.99f, 80.24f);
    EXPECT_EQ(appState.view.viewCenterX, 605);
    EXPECT_EQ(appState.view.viewCenterY, 562);
}

TEST_F(FixPlacement, FixOffTheImageIsDropped) {
    // The projection succeeds here with a real pixel, not kOffImagePixel, so it is the image's
    // bounds that drop the fix.
    ImagePixel pixel = ProjectToPixel(static_cast<double>(12.95f), static_cast<double>(80.2f));
    EXPECT_EQ(pixel.x, -330);
    EXPECT_EQ(pixel.y, 1525);
    PlaceFix(12.95f, 80.2f);
    EXPECT_FALSE(Moved());
}

TEST_F(FixPlacement, ImageBoundsIncludeTheSizeItself) {
    appState.calibration = kDegreesArePixels;
    appState.imageWidth = 640;
    appState.imageHeight = 480;
    struct Case {
        const char* what;
        float latitude;
        float longitude;
        bool placed;
        int32_t x;
        int32_t y;
    };
    // Both bounds are inclusive and apply to the truncated pixel: a width of 640 takes columns 0
    // to 640, and -0.5 counts as 0 while -1.0 is refused. The x and y of dropped cases are not
    // read.
    const Case cases[] = {
        {"top left corner", 0.0f, 0.0f, true, 0, 0},
        {"a column of -0.5 truncates to 0", 10.0f, -0.5f, true, 0, 10},
        {"a row of -0.5 truncates to 0", -0.5f, 10.0f, true, 10, 0},
        {"column at the width", 10.0f, 640.0f, true, 640, 10},
        {"row at the height", 480.0f, 10.0f, true, 10, 480},
        {"bottom right corner", 480.0f, 640.0f, true, 640, 480},
        {"column one past the width", 10.0f, 641.0f, false, 0, 0},
        {"row one past the height", 481.0f, 10.0f, false, 0, 0},
        {"column left of the image", 10.0f, -1.0f, false, 0, 0},
        {"row above the image", -1.0f, 10.0f, false, 0, 0},
        {"pixel beyond 32 bits", 3e9f, 10.0f, false, 0, 0},
    };
    for (const Case& c : cases) {
        // A placed case leaves the centre elsewhere; without this, Moved would answer for an
        // earlier case.
        appState.view.viewCenterX = kUnmovedX;
        appState.view.viewCenterY = kUnmovedY;
        PlaceFix(c.latitude, c.longitude);
        if (c.placed) {
            EXPECT_EQ(appState.view.viewCenterX, c.x) << c.what;
            EXPECT_EQ(appState.view.viewCenterY, c.y) << c.what;
        } else {
            EXPECT_FALSE(Moved()) << c.what;
        }
    }
}

// The first longitude is the shared one as closely as a float holds it, the second is clearly off
// it; neither fix may reach the view.
TEST_F(FixPlacement, DegenerateCalibrationDropsEveryFix) {
    appState.calibration.lon2 = appState.calibration.lon1;
    PlaceFix(12.99f, static_cast<float>(appState.calibration.lon1));
    PlaceFix(12.99f, 80.24f);
    EXPECT_FALSE(Moved());
}

}  // namespace
