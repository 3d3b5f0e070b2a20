// The state fields a script dumps and expects: numbers keep their point under any locale, as
// in play mode, where Qt sets the locale from the user's settings.
#include <gtest/gtest.h>

#include <string>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "tests/unit/comma_locale.h"

namespace {

TEST(StateDump, NumbersKeepTheirPointUnderAnyLocale) {
    ResetAppState();
    appState.view.zoom = 1.5f;
    appState.calibration.lat1 = 0.1;
    std::string zoom, lat1;
    {
        testing_support::CommaLocale german;
        if (!german.active) GTEST_SKIP() << "no German locale can be built here";
        ASSERT_TRUE(FormatAppStateField("zoom", zoom));
        ASSERT_TRUE(FormatAppStateField("lat1", lat1));
    }
    EXPECT_EQ(zoom, "1.5");
    EXPECT_EQ(lat1, "0.1");
    // Nine significant digits of the float, as "%.9g" gives them.
    appState.view.zoom = 0.1f;
    ASSERT_TRUE(FormatAppStateField("zoom", zoom));
    EXPECT_EQ(zoom, "0.100000001");
    ResetAppState();
}

}  // namespace
