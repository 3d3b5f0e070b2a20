// The Pocket PC shell and the dialog machinery: the menu bar and its description, the bar
// states after each event, the centring rule, About through the accelerators, and the Yes/No
// confirmations.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/frontend.h"
#include "platform/text/text_encoding.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakeFrontEnd;
using testing_support::FakePortData;

// Each test begins with the main window up on a 240 x 320 screen and COM1 open on a fake port. A
// test that needs another screen size or untouched state calls Start again in its own body.
class Shell : public ::testing::Test {
  protected:
    void SetUp() override { Start(240, 320); }
    void TearDown() override { platform::ResetPlatform(); }

    // May run several times in one test: each run replaces the front end, the port data and the
    // window, so recorded dialogs and boxes start from nothing. Pointers or references taken into
    // the old front end do not survive it.
    void Start(int screenWidth, int screenHeight) {
        frontEnd = std::make_unique<FakeFrontEnd>();
        testing_support::ResetAll(*frontEnd);
        platform::SetScreenSize(screenWidth, screenHeight);
        ports.clear();
        ports[1] = std::make_shared<FakePortData>();
        // The fakes have to be in place before CreateFileW below opens COM1, which is the entry
        // with key 1.
        testing_support::InstallFakePorts(ports);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        // Boxes raised while starting up are dropped, so a test that compares the box texts sees
        // only what its own commands raised.
        frontEnd->boxes.clear();
    }

    // SendMessageW returns only after the window procedure has handled the command, including any
    // modal dialog it runs. Answers for that dialog must therefore be queued before this call, and
    // results can be checked right after it.
    void Command(int identifier) {
        SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(identifier), 0);
    }

    std::unique_ptr<FakeFrontEnd> frontEnd;
    std::map<int, std::shared_ptr<FakePortData>> ports;
    HWND window = nullptr;
};

// What an event leaves of one bar: as it was, shown, hidden, or (the menu bar) destroyed.
enum class Bar { Same, Shown, Hidden, Gone };

// One row of the shell table: an event and what it leaves of the four bars. The event takes the
// window as a parameter because Start makes a new one for each run, long after the table was
// built.
struct BarEvent {
    const char* what;
    std::function<void(HWND)> happen;
    Bar taskBar;
    Bar sipButton;
    Bar menuBar;
    Bar inputPanel;
};

void Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    SendMessageW(window, message, wParam, lParam);
}

// The identifier is captured by value, since the returned function is called after this one has
// ended.
std::function<void(HWND)> CommandEvent(int identifier) {
    return [identifier](HWND window) { Send(window, WM_COMMAND, identifier); };
}

// Puts all four bars into one known state: one shell call covers the task bar and the input-panel
// button, while the menu bar and the input panel take a call each. It must follow Start, which
// creates the menu bar whose handle is used here.
void SetBars(HWND window, bool shown) {
    SHFullScreen(window, shown ? SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON
                               : SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
    ShowWindow(appState.menuBarHandle, shown ? SW_SHOW : SW_HIDE);
    SipShowIM(shown ? SIPF_ON : SIPF_OFF);
}

// Only Same looks at the state before the event, and only Gone looks at `exists`. Since `exists`
// defaults to true, Gone can pass only for a bar whose caller hands in its real existence, as is
// done for the menu bar.
void ExpectBar(const char* name, Bar expected, bool before, bool visible, bool exists = true) {
    switch (expected) {
        case Bar::Same:
            EXPECT_EQ(visible, before) << name;
            break;
        case Bar::Shown:
            EXPECT_TRUE(visible) << name;
            break;
        case Bar::Hidden:
            EXPECT_FALSE(visible) << name;
            break;
        case Bar::Gone:
            EXPECT_FALSE(exists) << name;
            break;
    }
}

TEST_F(Shell, EachEventLeavesTheBarsAsTheShellTableSays) {
    using enum Bar;
    // The four states in a row stand for the task bar, the input-panel button, the menu bar and
    // the input panel, in that order.
    const BarEvent events[] = {
        {"Go", CommandEvent(IDM_GO), Hidden, Hidden, Hidden, Same},
        {"Track on the menu bar", CommandEvent(IDM_TRACK), Hidden, Hidden, Hidden, Hidden},
        {"Tools > Track > on", CommandEvent(IDM_TRACK_ON), Hidden, Hidden, Hidden, Hidden},
        {"TBarOFF", CommandEvent(IDM_TASKBAR_OFF), Hidden, Hidden, Hidden, Same},
        {"TBarON", CommandEvent(IDM_TASKBAR_ON), Shown, Shown, Same, Same},
        {"ManLog",
         [](HWND w) {
             // Set inside the event because Start resets the program state before each run. The
             // flag decides the outcome: with 1 the task bar and the button appear, with 0 all
             // four bars stay as they were.
             appState.sentenceValid = 1;
             Send(w, WM_COMMAND, IDM_MANUAL_LOG);
         },
         Shown, Shown, Same, Same},
        {"ManLog without a valid sentence",
         [](HWND w) {
             appState.sentenceValid = 0;
             Send(w, WM_COMMAND, IDM_MANUAL_LOG);
         },
         Same, Same, Same, Same},
        {"Exit", CommandEvent(IDM_EXIT), Shown, Shown, Gone, Same},
        {"WM_DESTROY", [](HWND w) { Send(w, WM_DESTROY); }, Shown, Shown, Gone, Same},
        {"stylus down", [](HWND w) { Send(w, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10)); }, Same,
         Hidden, Shown, Same},
        {"stylus up", [](HWND w) { Send(w, WM_LBUTTONUP, 0, MAKELPARAM(10, 10)); }, Same, Hidden,
         Same, Same},
        {"Tools > Track > off", CommandEvent(IDM_TRACK_OFF), Same, Same, Shown, Same},
    };
    for (const BarEvent& event : events) {
        // One starting state would not tell the outcomes apart: from all shown, an event that does
        // nothing would pass for Shown, and from none it would pass for Hidden. Running both
        // separates Same from the two.
        for (bool before : {true, false}) {
            SCOPED_TRACE(std::string(event.what) + (before ? " from all shown" : " from none"));
            // A fresh start for each run, because Exit and WM_DESTROY take the menu bar away and
            // would spoil the rows after them.
            Start(240, 320);
            SetBars(window, before);
            event.happen(window);
            const platform::ShellState& shell = platform::Shell();
            ExpectBar("task bar", event.taskBar, before, shell.taskBarVisible);
            ExpectBar("input-panel button", event.sipButton, before, shell.sipButtonVisible);
            ExpectBar("menu bar", event.menuBar, before, shell.menuBarVisible, shell.menuBarExists);
            ExpectBar("input panel", event.inputPanel, before, shell.inputPanelOpen);
        }
    }
}

// The events of the table in sequence: the command brings the task bar, the stylus going down
// brings the menu bar, and neither may undo the other.
TEST_F(Shell, AfterTBarOnATapShowsTheMenuBarAndKeepsTheTaskBar) {
    Command(IDM_TASKBAR_ON);
    Send(window, WM_LBUTTONDOWN, 0, MAKELPARAM(50, 50));
    Send(window, WM_LBUTTONUP, 0, MAKELPARAM(50, 50));
    EXPECT_TRUE(platform::Shell().menuBarVisible);
    EXPECT_TRUE(platform::Shell().taskBarVisible);
}

TEST_F(Shell, TheMenuBarShowsItsSevenButtonsOverMenu102) {
    const platform::ShellState& shell = platform::Shell();
    ASSERT_NE(shell.menuBarButtons, nullptr);
    // The description names its menu by identifier, which is looked up in the same module that
    // supplied the bar.
    const MenuResource* menu = platform::FindMenu(shell.menuBarModule, shell.menuBarButtons->menu);
    ASSERT_NE(menu, nullptr);

    std::vector<std::string> captions;
    for (const MenuBarButton& button : shell.menuBarButtons->buttons) {
        WCHAR caption[100] = {};
        LoadStringW(shell.menuBarModule, button.caption, caption, 100);
        std::string text = platform::ToUtf8(caption);
        if (button.popup != MENUBAR_NO_POPUP) {
            // A drop-down opens the pop-up of the same name; a push button sends its command,
            // which is the menu's top-level item of that name.
            ASSERT_LT(button.popup, menu->items.size()) << text;
            // For a drop-down, `popup` is an index into the top-level items, so the bound is
            // asserted before it is used here.
            const MenuItem& item = menu->items[button.popup];
            EXPECT_FALSE(item.popup.empty()) << text;
            EXPECT_EQ(platform::ToUtf8(item.text), text);
            EXPECT_EQ(button.style, TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE) << text;
        } else {
            // Identifier and text must match on the same item; a match of one on one item and of
            // the other on another does not count.
            bool found = false;
            for (const MenuItem& item : menu->items) {
                found = found || (item.id == button.command && platform::ToUtf8(item.text) == text);
            }
            EXPECT_TRUE(found) << text;
            EXPECT_EQ(button.style, TBSTYLE_AUTOSIZE) << text;
        }
        captions.push_back(text);
    }
    // Comparing the whole list fixes the number of buttons and their order as well as their names.
    EXPECT_EQ(captions,
              (std::vector<std::string>{"File", "Set", "Go", "Stop", "Track", "Clear", "Tools"}));
}

// SetUp has already built a window with the full resources, so it is discarded and the program
// started again by hand.
TEST_F(Shell, WithoutAMenuBarDescriptionTheProgramRunsWithoutABar) {
    platform::ResetPlatform();
    ResetAppState();
    platform::SetFrontEnd(frontEnd.get());
    // A copy is changed, so that the shared resources keep their menu bars for the other tests.
    ResourceModule bare = editionResources;
    bare.menuBars = {};
    ASSERT_TRUE(InitMainWindow(&bare, SW_SHOW));
    EXPECT_EQ(appState.menuBarHandle, nullptr);
    EXPECT_FALSE(platform::Shell().menuBarExists);
    // A tap that would show it and Track off change nothing else and fail nowhere.
    Send(appState.mainWindow, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    Send(appState.mainWindow, WM_COMMAND, IDM_TRACK_OFF);
    EXPECT_FALSE(platform::Shell().menuBarExists);
    EXPECT_EQ(appState.trackOn, 0);
}

TEST_F(Shell, DialogsOpenCentredOnTheScreenExceptAbout) {
    struct Case {
        const char* what;
        int command;
        UINT dialog;
        RECT rect;  // template sizes at 1.5 pixels a dialog unit
    };
    // Centring halves the free space and drops the fraction. NMEA is 200 x 201, so its left is
    // (240 - 200) / 2 = 20 and its top (320 - 201) / 2 = 59.5, cut to 59; right and bottom follow
    // as 220 and 260.
    const Case cases[] = {
        {"About stays at the template's place", IDM_ABOUT, IDD_ABOUT, {0, 0, 197, 84}},
        {"NMEA output", IDM_NMEA, IDD_NMEA, {20, 59, 220, 260}},
        {"save autolog", IDM_AUTOLOG_SAVE, IDD_SAVE_AUTOLOG, {51, 118, 188, 201}},
        {"load autolog", IDM_AUTOLOG_LOAD, IDD_LOAD_AUTOLOG, {51, 111, 188, 209}},
        {"load shape", IDM_SHAPE_LOAD, IDD_LOAD_SHAPE, {52, 112, 187, 207}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(240, 320);
        Command(c.command);
        ASSERT_EQ(frontEnd->dialogs.size(), 1u);
        const FakeFrontEnd::Dialog& shown = frontEnd->dialogs[0];
        EXPECT_EQ(shown.id, c.dialog);
        // A depth of 1 means the dialog opened straight over the main window, not over another
        // dialog.
        EXPECT_EQ(shown.modalDepth, 1);
        EXPECT_EQ(shown.rect.left, c.rect.left);
        EXPECT_EQ(shown.rect.top, c.rect.top);
        EXPECT_EQ(shown.rect.right, c.rect.right);
        EXPECT_EQ(shown.rect.bottom, c.rect.bottom);
    }
}

TEST_F(Shell, ADialogLargerThanTheScreenIsPlacedAtZeroOnThatAxis) {
    // The NMEA window is 200 x 201 pixels.
    struct Case {
        int width;
        int height;
        LONG left;
        LONG top;
    };
    // On 160 x 160 both differences are negative, which gives 0 and not -20. The last two sizes
    // test the edge: 199 is one pixel too narrow and 202 - 201 = 1 halves to 0, while 203 and 204
    // leave 3 pixels on each axis, which halve to 1.
    const Case cases[] = {
        {160, 160, 0, 0}, {320, 160, 60, 0}, {160, 320, 0, 59}, {199, 202, 0, 0}, {203, 204, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Start(c.width, c.height);
        Command(IDM_NMEA);
        ASSERT_EQ(frontEnd->dialogs.size(), 1u);
        EXPECT_EQ(frontEnd->dialogs[0].rect.left, c.left);
        EXPECT_EQ(frontEnd->dialogs[0].rect.top, c.top);
        // The dialog is moved but not shrunk: it stays 200 wide even on a screen of 160.
        EXPECT_EQ(frontEnd->dialogs[0].rect.right - frontEnd->dialogs[0].rect.left, 200);
    }
}

// AppMain creates its own window and runs the message loop, so what SetUp started is cleared away
// first.
TEST_F(Shell, CtrlAOpensAboutUntilItsOkAndCtrlQEndsTheProgram) {
    platform::ResetPlatform();
    ResetAppState();
    // Types the two keys from inside the message loop. With `next` at 0 it posts Ctrl+A; while
    // About is open the modal depth is not 0, so the base class takes over; once it has closed,
    // Ctrl+Q follows and `next` reaches 2. Without the depth test, Ctrl+Q could arrive while About
    // is still open.
    class Keys : public FakeFrontEnd {
      public:
        platform::IdleAction Idle(bool paintPending) override {
            HWND main = platform::MainWindow();
            // There may be no main window to post to, so its handle is checked before the key is
            // sent.
            if (main != nullptr && platform::ModalDepth() == 0 && next < 2) {
                platform::PostKeyMessage(main, WM_KEYDOWN, next++ == 0 ? 'A' : 'Q', MOD_CONTROL);
                return platform::IdleAction::Continue;
            }
            return FakeFrontEnd::Idle(paintPending);
        }
        int next = 0;
    } keys;
    keys.dialogAnswers = {{IDOK}};
    platform::SetFrontEnd(&keys);

    EXPECT_EQ(AppMain(&editionResources, SW_SHOW), 0);
    EXPECT_EQ(keys.next, 2);
    ASSERT_EQ(keys.dialogs.size(), 1u);
    EXPECT_EQ(keys.dialogs[0].id, static_cast<UINT>(IDD_ABOUT));
    EXPECT_EQ(keys.dialogs[0].caption, "About vela5");
    EXPECT_TRUE(keys.dialogs[0].ended);
    EXPECT_EQ(keys.dialogs[0].result, IDOK);
    EXPECT_EQ(keys.refusedDialogAnswers, 0);
    EXPECT_EQ(platform::MainWindow(), nullptr);
}

// The confirmations: "No" leaves only what the command did before the dialog opened.
TEST_F(Shell, NoInAConfirmationChangesNothingBeyondThePreLaunchStep) {
    struct Case {
        const char* what;
        int command;
        UINT dialog;
        int32_t gpsRunningAfter;
        std::vector<std::string> boxes;
    };
    // Loading an autolog stops the GPS and says so before it asks, so even "No" leaves gpsRunning
    // at 0 and one box. The other two commands leave the GPS running and raise no box.
    const Case cases[] = {
        {"save autolog", IDM_AUTOLOG_SAVE, IDD_SAVE_AUTOLOG, 1, {}},
        {"load autolog", IDM_AUTOLOG_LOAD, IDD_LOAD_AUTOLOG, 0, {"Message: Stopping GPS com port"}},
        {"load shape", IDM_SHAPE_LOAD, IDD_LOAD_SHAPE, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(240, 320);
        // Set after Start, which would otherwise clear it. The log values are there to show that a
        // refused load or save leaves the store alone.
        appState.gpsRunning = 1;
        appState.fixValid = 1;
        appState.logCount = 2;
        appState.logLatitude[1] = 12.5f;
        frontEnd->dialogAnswers = {{IDNO}};
        Command(c.command);

        ASSERT_EQ(frontEnd->dialogs.size(), 1u);
        EXPECT_EQ(frontEnd->dialogs[0].id, c.dialog);
        EXPECT_EQ(frontEnd->dialogs[0].result, IDNO);
        EXPECT_EQ(frontEnd->refusedDialogAnswers, 0);
        EXPECT_EQ(frontEnd->BoxTexts(), c.boxes);
        // The file dialog belongs to the "Yes" path, so a refusal must not reach it, and the path
        // checked below keeps its initial name.
        EXPECT_TRUE(frontEnd->fileDialogs.empty());
        EXPECT_EQ(appState.fixValid, 0);
        EXPECT_EQ(appState.gpsRunning, c.gpsRunningAfter);
        EXPECT_EQ(appState.logCount, 2);
        EXPECT_EQ(appState.logLatitude[1], 12.5f);
        EXPECT_EQ(std::u16string_view(appState.autologPath), u"autolog.txt");
    }
}

TEST_F(Shell, YesRunsTheOperationOverTheDialogAndEndsWithSixWhateverItAnswers) {
    const std::string path = std::string(TEST_BINARY_DIR) + "/confirmation_autolog.txt";
    // A run that stopped at a failed assertion may have left the file behind; it must not be there
    // when the save begins.
    std::remove(path.c_str());
    appState.logCount = 3;
    appState.logTime[1] = 123529.0f;
    // These values are exact in a float: 80.25 and 12.5 are binary fractions, and the times are
    // whole numbers below 2^24. That lets the checks after loading compare with plain equality.
    appState.logLongitude[1] = 80.25f;
    appState.logLatitude[1] = 12.5f;
    appState.logTime[2] = 123539.0f;

    // Save: the file dialog belongs to the confirmation and the store goes to the file chosen.
    frontEnd->dialogAnswers = {{IDYES}};
    frontEnd->fileAnswers = {platform::FromUtf8(path)};
    Command(IDM_AUTOLOG_SAVE);
    ASSERT_EQ(frontEnd->dialogs.size(), 1u);
    ASSERT_EQ(frontEnd->fileDialogs.size(), 1u);
    // The owner being the confirmation's handle shows that the file dialog opens while the
    // confirmation is still up.
    EXPECT_EQ(frontEnd->fileDialogs[0].owner, frontEnd->dialogs[0].handle);
    EXPECT_EQ(frontEnd->fileDialogs[0].title, u"Open File");
    EXPECT_EQ(frontEnd->fileDialogs[0].name, u"autolog.txt");
    EXPECT_EQ(frontEnd->fileDialogs[0].flags, OFN_EXPLORER | OFN_CREATEPROMPT);
    ASSERT_EQ(frontEnd->fileDialogs[0].filters.size(), 3u);
    EXPECT_EQ(frontEnd->fileDialogs[0].filters[0].pattern, u"*.txt");
    EXPECT_EQ(frontEnd->fileDialogs[0].filters[1].pattern, u"*.gpx");
    EXPECT_EQ(frontEnd->fileDialogs[0].filters[2].pattern, u"*");
    EXPECT_EQ(frontEnd->dialogs[0].result, IDYES);
    EXPECT_TRUE(frontEnd->boxes.empty());
    EXPECT_EQ(platform::ToUtf8(appState.autologPath), path);

    // Load: it offers the name just chosen and reads the store back as it was saved.
    appState.logCount = 0;
    // Cleared together with the count, so that the values checked after the load have to come from
    // the file.
    appState.logLatitude[1] = 0.0f;
    frontEnd->dialogAnswers = {{IDYES}};
    frontEnd->fileAnswers = {platform::FromUtf8(path)};
    Command(IDM_AUTOLOG_LOAD);
    ASSERT_EQ(frontEnd->dialogs.size(), 2u);
    ASSERT_EQ(frontEnd->fileDialogs.size(), 2u);
    EXPECT_EQ(frontEnd->fileDialogs[1].owner, frontEnd->dialogs[1].handle);
    EXPECT_EQ(platform::ToUtf8(frontEnd->fileDialogs[1].name), path);
    EXPECT_EQ(frontEnd->dialogs[1].result, IDYES);
    EXPECT_EQ(appState.logCount, 3);
    EXPECT_EQ(appState.logLatitude[1], 12.5f);
    EXPECT_EQ(appState.logTime[2], 123539.0f);

    // A cancelled file dialog is reported and the confirmation still ends with 6.
    frontEnd->boxes.clear();
    // No file answer is queued this time, which is what makes the file dialog come back cancelled.
    frontEnd->dialogAnswers = {{IDYES}};
    Command(IDM_AUTOLOG_SAVE);
    ASSERT_EQ(frontEnd->dialogs.size(), 3u);
    EXPECT_EQ(frontEnd->dialogs[2].result, IDYES);
    EXPECT_EQ(frontEnd->BoxTexts(), (std::vector<std::string>{"Error: can't open autolog file"}));

    frontEnd->dialogAnswers = {{IDYES}};
    Command(IDM_SHAPE_LOAD);
    ASSERT_EQ(frontEnd->dialogs.size(), 4u);
    EXPECT_EQ(frontEnd->dialogs[3].result, IDYES);
    EXPECT_EQ(frontEnd->refusedDialogAnswers, 0);
    std::remove(path.c_str());
}

TEST_F(Shell, AConfirmationTakesOnlyItsTwoButtons) {
    // The system's cancel and the caption's OK are not its buttons: it stays open for "No".
    frontEnd->dialogAnswers = {{IDCANCEL}, {IDOK}, {IDNO}};
    Command(IDM_SHAPE_LOAD);
    ASSERT_EQ(frontEnd->dialogs.size(), 1u);
    EXPECT_EQ(frontEnd->dialogs[0].result, IDNO);
    EXPECT_EQ(frontEnd->refusedDialogAnswers, 0);
    // All three answers were used up by the single dialog; had it closed on the first, two would
    // still be queued.
    EXPECT_TRUE(frontEnd->dialogAnswers.empty());
}

}  // namespace
