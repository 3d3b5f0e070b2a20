// Start-up, the main window's dispatch and its closing poll.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/frontend.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakePortData;

// Starts the program against a fake front end and fake ports, sends single messages to the window
// it created and compares the front end's serial read counter before and after to see when the GPS
// is polled. SetUp installs the ports before the start, so a test begins with a running window and
// the driving warning already shown. Tests that expect polls call RunGps first, which opens the
// port and sets the running flag. The last test drops that start and goes through AppMain from
// start to exit.
class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        testing_support::ResetAll(frontEnd);
        ports[1] = std::make_shared<FakePortData>();
        testing_support::InstallFakePorts(ports);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without a
        // window.
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Opens COM1 and sets the GPS running, as a successful Go leaves it.
    void RunGps() {
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        // CreateFileW reports failure by this value, not by null. The check leaves only this
        // helper: the test would go on with gpsRunning unset.
        ASSERT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
        appState.gpsRunning = 1;
    }

    int PollsDuring(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        int before = frontEnd.serialReads;
        SendMessageW(window, message, wParam, lParam);
        return frontEnd.serialReads - before;
    }

    testing_support::FakeFrontEnd frontEnd;
    std::map<int, std::shared_ptr<FakePortData>> ports;
    HWND window = nullptr;
};

TEST_F(MainWindow, StartsFullScreenWithHiddenMenuBarAndTheDrivingWarning) {
    EXPECT_EQ(frontEnd.BoxTexts(),
              (std::vector<std::string>{"Warning!: Do not operate this program while driving!"}));
    const platform::ShellState& shell = platform::Shell();
    EXPECT_FALSE(shell.taskBarVisible);
    EXPECT_FALSE(shell.sipButtonVisible);
    EXPECT_TRUE(shell.menuBarExists);
    EXPECT_FALSE(shell.menuBarVisible);
    EXPECT_NE(appState.menuBarHandle, nullptr);
    EXPECT_EQ(appState.activateInfo.cbSize, sizeof(SHACTIVATEINFO));
    EXPECT_EQ(std::u16string_view(appState.windowClassName), u"VELA5");
    EXPECT_EQ(std::u16string_view(appState.windowTitle), u"vela5");
}

// SetUp has made the first start, so the one call here is the second.
TEST_F(MainWindow, ASecondStartFindsTheRunningWindowAndCreatesNone) {
    EXPECT_FALSE(InitMainWindow(&editionResources, SW_SHOW));
    EXPECT_EQ(appState.mainWindow, window);
    EXPECT_EQ(frontEnd.boxes.size(), 1u);  // no second warning
}

TEST_F(MainWindow, EveryHandledMessageEndsWithOnePollWhileTheGpsRuns) {
    RunGps();
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        int polls;
    };
    // The poll follows handling, not the kind of message: 40026 and 40999 are both WM_COMMAND, but
    // only the one with a handler polls.
    const Case cases[] = {
        {"paint", WM_PAINT, 0, 1},
        {"arrow key", WM_KEYDOWN, VK_LEFT, 1},
        {"other key", WM_KEYDOWN, 'X', 1},
        {"stylus down", WM_LBUTTONDOWN, 0, 1},
        {"stylus move", WM_MOUSEMOVE, 0, 1},
        {"stylus up", WM_LBUTTONUP, 0, 1},
        {"activation", WM_ACTIVATE, 1, 1},
        {"setting change", WM_SETTINGCHANGE, 0, 1},
        {"known command", WM_COMMAND, 40026, 1},
        {"unknown command", WM_COMMAND, 40999, 0},
        {"unhandled message", WM_CHAR, 'a', 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PollsDuring(c.message, c.wParam), c.polls) << c.what;
    }
}

TEST_F(MainWindow, NothingPollsWhileTheGpsIsStopped) {
    RunGps();
    // The port stays open, so it is the flag alone that stops the polling.
    appState.gpsRunning = 0;
    EXPECT_EQ(PollsDuring(WM_PAINT), 0);
    EXPECT_EQ(PollsDuring(WM_KEYDOWN, VK_UP), 0);
    EXPECT_EQ(PollsDuring(WM_COMMAND, 40026), 0);
}

TEST_F(MainWindow, ArrowKeyRepaintsInsideTheHandlerSoItCanPollTwice) {
    RunGps();
    appState.mapLoaded = 1;  // the view never validates: UpdateWindow always paints
    InvalidateRect(window, nullptr, FALSE);
    // One poll comes from the paint inside the key handler and one from the end of the key
    // message, which makes 2.
    EXPECT_EQ(PollsDuring(WM_KEYDOWN, VK_RIGHT), 2);
    EXPECT_EQ(appState.view.viewCenterX, 30);
}

TEST_F(MainWindow, DestroyPollsOnceMoreAndEndsTheLoopWithZero) {
    RunGps();
    EXPECT_EQ(PollsDuring(WM_DESTROY), 1);
    EXPECT_TRUE(platform::Shell().taskBarVisible);
    EXPECT_FALSE(platform::Shell().menuBarExists);
    MSG message;
    // GetMessageW returns 0 for WM_QUIT, whose wParam is the exit code.
    EXPECT_FALSE(GetMessageW(&message, nullptr, 0, 0));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(MainWindow, CtrlQThroughTheAcceleratorsEndsTheProgramWithZero) {
    // Without this reset AppMain would find the window made by SetUp and count as a second start.
    platform::ResetPlatform();
    ResetAppState();
    class CtrlQ : public testing_support::FakeFrontEnd {
      public:
        platform::IdleAction Idle(bool paintPending) override {
            // The key is posted once, when the main window exists and no modal loop is running
            // that could take it.
            if (!sent && platform::MainWindow() != nullptr && platform::ModalDepth() == 0) {
                sent = true;
                platform::PostKeyMessage(platform::MainWindow(), WM_KEYDOWN, 'Q', MOD_CONTROL);
                return platform::IdleAction::Continue;
            }
            return FakeFrontEnd::Idle(paintPending);
        }
        bool sent = false;
    } ctrlQ;
    platform::SetFrontEnd(&ctrlQ);
    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_TRUE(ctrlQ.sent);
    EXPECT_EQ(platform::MainWindow(), nullptr);
    EXPECT_TRUE(platform::Shell().taskBarVisible);
}

}  // namespace
