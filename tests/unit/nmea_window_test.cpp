// The NMEA output window: one snapshot per opening, the 3000-character limit, Clear, and a
// window that closes only through "OK".
#include "gps/nmea_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/text/text_encoding.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakeFrontEnd;

// Drives the NMEA output window through the main window's menu command and checks the text shown
// and the running log. Each opening queues its answers in the fake front end, sends the command
// and reads back the recorded dialog. The log lives in appState.nmeaLogText and carries over from
// one opening to the next within a test, so the order of openings matters. SetWide, which fills
// those arrays, cuts a text to capacity - 1 units and ends it with a null; capacity must be at
// least 1.
void SetWide(WCHAR* field, size_t capacity, std::u16string_view text) {
    size_t n = std::min(text.size(), capacity - 1);
    text.copy(field, n);
    field[n] = 0;
}

class NmeaWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        // A box raised during start-up would otherwise be counted in the tests that expect none.
        frontEnd.boxes.clear();
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Opens the window with `sentence` as the last poll's text; the answers given close it.
    const FakeFrontEnd::Dialog& Open(std::u16string_view sentence,
                                     std::deque<FakeFrontEnd::DialogAnswer> answers = {{IDOK}}) {
        SetWide(appState.nmeaText, std::size(appState.nmeaText), sentence);
        return OpenAsItIs(std::move(answers));
    }

    const FakeFrontEnd::Dialog& OpenAsItIs(std::deque<FakeFrontEnd::DialogAnswer> answers = {
                                               {IDOK}}) {
        // The answers must be queued before the send: SendMessageW returns only once the window
        // has closed, and it is these answers that close it.
        frontEnd.dialogAnswers = std::move(answers);
        SendMessageW(appState.mainWindow, WM_COMMAND, IDM_NMEA, 0);
        EXPECT_EQ(frontEnd.refusedDialogAnswers, 0);
        EXPECT_FALSE(frontEnd.dialogs.empty());
        // The tests read this reference before the next opening, which records another dialog in
        // the same container.
        return frontEnd.dialogs.back();
    }

    static std::u16string Shown(const FakeFrontEnd::Dialog& dialog) {
        auto it = dialog.editTexts.find(IDC_NMEA_TEXT);
        // A missing edit box gives a text of its own, so it can't pass for an empty one.
        return it != dialog.editTexts.end() ? it->second : u"(no edit box)";
    }

    static std::u16string Log() { return appState.nmeaLogText; }

    FakeFrontEnd frontEnd;
};

const std::u16string kA = u"$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18";
const std::u16string kB = u"$GPGSA,A,3,07,02,26,27,09,04,15,,,,,,1.8,1.0,1.5*33";
const std::u16string kC = u"$GPRMC,161229.487,A,3723.2475,N,12158.3416,W,0.13,309.62,120598,,*10";

TEST_F(NmeaWindow, EachOpeningAppendsTheCurrentSentenceAndABlank) {
    EXPECT_EQ(Shown(Open(kA)), kA + u" ");
    EXPECT_EQ(Shown(Open(kB)), kA + u" " + kB + u" ");
    const FakeFrontEnd::Dialog& third = Open(kC);
    EXPECT_EQ(Shown(third), kA + u" " + kB + u" " + kC + u" ");
    EXPECT_EQ(Log(), kA + u" " + kB + u" " + kC + u" ");
    EXPECT_EQ(third.caption, "NMEA output");
    EXPECT_EQ(third.result, IDOK);
    EXPECT_TRUE(frontEnd.boxes.empty());
}

// An empty sentence still adds its blank: "no data available " plus nothing plus " " ends in two
// blanks.
TEST_F(NmeaWindow, BeforeAnyPollAndAfterAFailedFrameTheEntryIsWhatTheReaderLeft) {
    EXPECT_EQ(Shown(OpenAsItIs()), u"no data available ");  // as the program starts
    EXPECT_EQ(Shown(Open(u"")), u"no data available  ");    // a lone blank
}

// A log of 2999 takes 99 characters and a blank and ends at 3099, past the limit yet kept whole,
// while a log of exactly 3000 takes nothing.
TEST_F(NmeaWindow, TheLimitIsTestedOnTheLengthBeforeAppending) {
    struct Case {
        const char* what;
        size_t before;
        std::u16string sentence;
        bool appends;
    };
    const Case cases[] = {
        {"one below the limit", 2999, kA, true},
        {"the longest entry past the limit", 2999, std::u16string(99, u'x'), true},
        {"at the limit", 3000, kA, false},
        {"beyond it", 3099, kA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frontEnd.boxes.clear();
        std::u16string before(c.before, u'a');
        SetWide(appState.nmeaLogText, std::size(appState.nmeaLogText), before);
        const FakeFrontEnd::Dialog& shown = Open(c.sentence);
        if (c.appends) {
            EXPECT_EQ(Log(), before + c.sentence + u" ");
            EXPECT_EQ(Shown(shown), Log());
            EXPECT_TRUE(frontEnd.boxes.empty());
        } else {
            EXPECT_EQ(Log(), before);
            // A refused opening shows an empty edit box, though the log keeps its old text.
            EXPECT_EQ(Shown(shown), u"");
            EXPECT_EQ(frontEnd.BoxTexts(),
                      (std::vector<std::string>{"Error: Buffer full, Clear!"}));
            EXPECT_EQ(frontEnd.boxes[0].modalDepth, 1);  // owned by the window, before it shows
        }
        EXPECT_EQ(shown.result, IDOK);
    }
}

TEST_F(NmeaWindow, ClearEmptiesTheTextAndTheWindowStaysOpenUntilOk) {
    SetWide(appState.nmeaLogText, std::size(appState.nmeaLogText), std::u16string(3000, u'a'));
    const FakeFrontEnd::Dialog& full = Open(kA, {{IDC_NMEA_CLEAR}, {IDOK}});
    EXPECT_EQ(full.result, IDOK);
    // A full log opens with an empty box already, so the Log() check below is what shows that
    // Clear emptied the log itself.
    EXPECT_EQ(full.editTextsAtEnd.at(IDC_NMEA_TEXT), u"");
    EXPECT_EQ(Log(), u"");
    // The next opening starts again with the sentence of the moment.
    EXPECT_EQ(Shown(Open(kB)), kB + u" ");
}

TEST_F(NmeaWindow, TheSystemCancelDoesNothing) {
    const FakeFrontEnd::Dialog& shown = Open(kA, {{IDCANCEL}, {IDCANCEL}, {IDOK}});
    EXPECT_TRUE(frontEnd.dialogAnswers.empty());  // still open for the OK after both cancels
    EXPECT_EQ(shown.result, IDOK);
    EXPECT_EQ(shown.editTextsAtEnd.at(IDC_NMEA_TEXT), kA + u" ");
    EXPECT_EQ(Log(), kA + u" ");
}

}  // namespace
