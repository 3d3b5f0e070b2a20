// The command table: every identifier of the menu and the accelerators reaches its handler and
// ends with the closing poll; every other identifier goes to the default handling unpolled.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/program_entry.h"
#include "base/app_state.h"
#include "platform/frontend.h"
#include "resources/command_ids.h"
#include "tests/unit/fake_frontend.h"

namespace {

using testing_support::FakeFrontEnd;
using testing_support::FakePortData;

// One command and what it should do. The test starts the program afresh, runs prepare, sends the
// identifier while counting serial reads, compares the count with polls, and hands the front end
// to check. The functions reach the program through the global appState, so a row can be built
// before any program runs.
struct Row {
    int identifier;
    const char* what;
    int polls;  // while the GPS runs: 1 for the closing poll, more when the handler paints
    // Many rows use this to plant a value that the command must replace, so that the check cannot
    // pass on the state the program started with.
    std::function<void()> prepare;
    std::function<void(const FakeFrontEnd&)> check;
};

// Looks for an exact match with caption and text joined as "Error: can't open file". Other boxes
// may be present too; with none recorded the answer is false.
bool HasBox(const FakeFrontEnd& frontEnd, const std::string& captionAndText) {
    for (const std::string& box : frontEnd.BoxTexts()) {
        if (box == captionAndText) return true;
    }
    return false;
}

// Gives -1 both for no dialog and for more than one, so a comparison with the expected identifier
// fails in either case.
int OnlyDialog(const FakeFrontEnd& frontEnd) {
    return frontEnd.dialogs.size() == 1 ? static_cast<int>(frontEnd.dialogs[0].id) : -1;
}

// Stands in for a missing preparation: calling an empty std::function would throw.
void Nothing() {}

// The program as a command finds it: started, the warning answered, COM1 open and polled, the
// window valid (so that a handler's UpdateWindow paints only after a modal window closed).
class CommandTable : public ::testing::Test {
  protected:
    void SetUp() override { Start(); }
    void TearDown() override { platform::ResetPlatform(); }

    // Also called by the test that walks the rows, once per row, so it must build everything anew
    // rather than rely on SetUp having run just before. It returns void because the ASSERT macros
    // in it need that.
    void Start() {
        frontEnd = std::make_unique<FakeFrontEnd>();
        testing_support::ResetAll(*frontEnd);
        ports.clear();
        // Ports 1 to 9 all exist, since the Com rows switch to each of them and the port has to be
        // there to be opened.
        for (int port = 1; port <= 9; ++port) ports[port] = std::make_shared<FakePortData>();
        // Has to come before the CreateFileW below, which opens COM1 from this set.
        testing_support::InstallFakePorts(ports);
        ASSERT_TRUE(InitMainWindow(&editionResources, SW_SHOW));
        window = appState.mainWindow;
        appState.portHandle = CreateFileW(u"COM1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
        // Does the outstanding paint now, while the GPS is not yet marked as running. Left
        // pending, it could happen during the command and add a poll to the count.
        UpdateWindow(window);
        appState.gpsRunning = 1;
        // Drops the boxes shown at startup, so that rows which count boxes, such as Force and
        // Autolog info, see just those of their command.
        frontEnd->boxes.clear();
    }

    // Takes the difference of the front end's read counter around the command. SendMessageW
    // returns after the window procedure has finished, so the closing poll and any paint inside
    // the handler are included. The identifier fills the low word of wParam; the high word stays
    // zero, as for a menu choice.
    int PollsDuringCommand(int identifier) {
        int before = frontEnd->serialReads;
        SendMessageW(window, WM_COMMAND, static_cast<WPARAM>(identifier), 0);
        return frontEnd->serialReads - before;
    }

    std::unique_ptr<FakeFrontEnd> frontEnd;
    std::map<int, std::shared_ptr<FakePortData>> ports;
    // A copy of appState.mainWindow, renewed by Start; a handle from an earlier start must not be
    // used.
    HWND window = nullptr;
};

// Lists the single commands first, then adds families that differ in one value by loops. Building
// the list sends nothing and changes no state, which is why two of the tests call it merely for
// the identifiers. A new menu item or accelerator needs a row here, or the comparison with the
// resources fails.
std::vector<Row> CommandRows() {
    std::vector<Row> rows = {
        {IDM_CLOSE, "Ctrl+Q", 2, Nothing,  // WM_DESTROY polls, then the command
         [](const FakeFrontEnd&) {
             EXPECT_EQ(platform::MainWindow(), nullptr);
             EXPECT_TRUE(platform::Shell().taskBarVisible);
         }},
        {IDM_ABOUT, "About", 1, Nothing,
         [](const FakeFrontEnd& f) { EXPECT_EQ(OnlyDialog(f), IDD_ABOUT); }},
        {IDM_LOAD, "Load", 2, Nothing,  // the repaint after the cancelled file dialog polls
         [](const FakeFrontEnd& f) {
             // The file dialog must have been shown once, and cancelling it is reported as a file
             // that can't be opened.
             EXPECT_EQ(f.fileDialogs.size(), 1u);
             EXPECT_TRUE(HasBox(f, "Error: can't open file"));
         }},
        {IDM_EXIT, "Exit", 2, Nothing,
         [](const FakeFrontEnd&) {
             EXPECT_EQ(platform::MainWindow(), nullptr);
             EXPECT_TRUE(platform::Shell().taskBarVisible);
         }},
        {IDM_OFF, "OFF", 0, Nothing,
         [](const FakeFrontEnd& f) {
             // No poll is expected for this row: the handler has stopped the GPS and given up the
             // port by the time the closing poll would read.
             EXPECT_EQ(appState.gpsRunning, 0);
             EXPECT_EQ(appState.portHandle, INVALID_HANDLE_VALUE);
             EXPECT_TRUE(HasBox(f, "Message: Power off GPS"));
         }},
        {IDM_FORCE, "Force", 1, Nothing,
         [](const FakeFrontEnd& f) {
             EXPECT_EQ(appState.serial.forceNmea, 1);
             EXPECT_EQ(f.boxes.size(), 4u);
         }},
        // Started from stopped: the GPS polls at once, then the closing poll.
        {IDM_GO, "Go", 2, [] { appState.gpsRunning = 0; },
         [](const FakeFrontEnd& f) {
             EXPECT_EQ(appState.gpsRunning, 1);
             EXPECT_TRUE(HasBox(f, "Message: Starting GPS"));
         }},
        {IDM_STOP, "Stop", 0, [] { appState.fixValid = 1; },
         [](const FakeFrontEnd& f) {
             // As with OFF, the GPS no longer runs when the command ends, hence zero polls. The
             // row sets fixValid to 1 first, so the 0 below is the handler's work.
             EXPECT_EQ(appState.gpsRunning, 0);
             EXPECT_EQ(appState.fixValid, 0);
             EXPECT_TRUE(HasBox(f, "Message: Stopping GPS com port"));
         }},
        {IDM_TRACK, "Track (menu bar)", 1, Nothing,
         [](const FakeFrontEnd&) {
             // The menu bar entry and Track > on must have the same effect: tracking starts and
             // the menu bar is hidden to make room. Track > off reverses both.
             EXPECT_EQ(appState.trackOn, 1);
             EXPECT_FALSE(platform::Shell().menuBarVisible);
         }},
        {IDM_TRACK_ON, "Track > on", 1, Nothing,
         [](const FakeFrontEnd&) {
             EXPECT_EQ(appState.trackOn, 1);
             EXPECT_FALSE(platform::Shell().menuBarVisible);
         }},
        {IDM_TRACK_OFF, "Track > off", 1, [] { appState.trackOn = 1; },
         [](const FakeFrontEnd&) {
             EXPECT_EQ(appState.trackOn, 0);
             EXPECT_TRUE(platform::Shell().menuBarVisible);
         }},
        {IDM_CLEAR, "Clear (menu bar)", 1, [] { appState.trackOn = 1; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.trackOn, 0); }},
        {IDM_TRACK_CLEAR, "Track > clear", 1, [] { appState.trackOn = 1; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.trackOn, 0); }},
        {IDM_KEEP_SETTINGS, "Keep settings", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.keepSettings, 1); }},
        {IDM_TRACK_CURSOR, "Track > cursor", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.smallCursor, 1); }},
        {IDM_TRACK_SHOW, "Track > show", 1, Nothing,
         [](const FakeFrontEnd& f) { EXPECT_EQ(f.fileDialogs.size(), 1u); }},
        {IDM_TRACK_HIDE, "Track > hide", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.shownTrack.count, 0); }},
        {IDM_STATUS_STRIP, "Strip", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.statusStripOn, 1); }},
        {IDM_UNITS_METRIC, "Units > metric", 1, [] { appState.statusUnits = kUnitsNautical; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.statusUnits, kUnitsMetric); }},
        {IDM_UNITS_IMPERIAL, "Units > imperial", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.statusUnits, kUnitsImperial); }},
        {IDM_UNITS_NAUTICAL, "Units > nautical", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.statusUnits, kUnitsNautical); }},
        {IDM_REC_PAUSE, "Track > rec > pause", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.paused, 1); }},
        {IDM_REC_RESUME, "Track > rec > resume", 1, [] { appState.track.paused = 1; },
         [](const FakeFrontEnd&) {
             EXPECT_EQ(appState.track.paused, 0);
             // Resuming also marks a break, besides clearing the pause.
             EXPECT_EQ(appState.track.segmentBreak, 1);
         }},
        {IDM_REC_EVERY_1S, "Track > rec > every 1 s", 1, [] { appState.track.intervalSeconds = 5; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.intervalSeconds, 1); }},
        {IDM_REC_EVERY_5S, "Track > rec > every 5 s", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.intervalSeconds, 5); }},
        {IDM_REC_EVERY_10S, "Track > rec > every 10 s", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.intervalSeconds, 10); }},
        {IDM_REC_MOVE_0M, "Track > rec > move 0 m", 1, [] { appState.track.minimumMetres = 10; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.minimumMetres, 0); }},
        {IDM_REC_MOVE_10M, "Track > rec > move 10 m", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.minimumMetres, 10); }},
        {IDM_REC_MOVE_50M, "Track > rec > move 50 m", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.minimumMetres, 50); }},
        {IDM_REC_HDOP_ANY, "Track > rec > hdop any", 1, [] { appState.track.hdopGate = 2.0; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.hdopGate, 0.0); }},
        {IDM_REC_HDOP_2, "Track > rec > hdop 2", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.hdopGate, 2.0); }},
        {IDM_REC_HDOP_5, "Track > rec > hdop 5", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.track.hdopGate, 5.0); }},
        {IDM_AUTOLOG_CURSOR, "Autolog > cursor", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.smallCursor, 1); }},
        {IDM_INVERT, "Invert", 1, [] { appState.clearScreenPending = 0; },
         [](const FakeFrontEnd&) {
             EXPECT_EQ(appState.view.invertView, 1);
             // Inverting leaves a request to clear the screen instead of painting inside the
             // command, so one poll is expected, against two for Night.
             EXPECT_EQ(appState.clearScreenPending, 1);
         }},
        // The screen is repainted at once, map or none, and the paint polls.
        {IDM_NIGHT, "Night", 2, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.view.nightView, 1); }},
        {IDM_TASKBAR_ON, "TBarON", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_TRUE(platform::Shell().taskBarVisible); }},
        {IDM_TASKBAR_OFF, "TBarOFF", 1,
         [] { SHFullScreen(appState.mainWindow, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON); },
         [](const FakeFrontEnd&) { EXPECT_FALSE(platform::Shell().taskBarVisible); }},
        {IDM_NMEA, "NMEA", 1, Nothing,
         [](const FakeFrontEnd& f) {
             EXPECT_EQ(OnlyDialog(f), IDD_NMEA);
             // The text shown before any sentence has come in; the trailing space is part of it.
             EXPECT_EQ(std::u16string_view(appState.nmeaLogText), u"no data available ");
         }},
        {IDM_MANUAL_LOG, "ManLog", 1, [] { appState.sentenceValid = 1; },
         [](const FakeFrontEnd&) { EXPECT_TRUE(platform::Shell().taskBarVisible); }},
        {IDM_AUTOLOG_ERASE, "Autolog > erase", 1, [] { appState.logCount = 3; },
         [](const FakeFrontEnd& f) {
             EXPECT_EQ(appState.logCount, 0);
             EXPECT_TRUE(HasBox(f, "Autolog: Erased current logged data"));
         }},
        {IDM_AUTOLOG_LOAD, "Autolog > load", 0, [] { appState.fixValid = 1; },
         [](const FakeFrontEnd& f) {
             // Loading an autolog stops the GPS before the dialog opens, so there is no closing
             // poll. Saving, below, clears the fix but leaves the GPS running and is polled once.
             EXPECT_EQ(appState.gpsRunning, 0);
             EXPECT_EQ(appState.fixValid, 0);
             EXPECT_TRUE(HasBox(f, "Message: Stopping GPS com port"));
             EXPECT_EQ(OnlyDialog(f), IDD_LOAD_AUTOLOG);
         }},
        {IDM_AUTOLOG_SAVE, "Autolog > save", 1, [] { appState.fixValid = 1; },
         [](const FakeFrontEnd& f) {
             EXPECT_EQ(appState.fixValid, 0);
             EXPECT_EQ(OnlyDialog(f), IDD_SAVE_AUTOLOG);
         }},
        {IDM_AUTOLOG_DISPLAY, "Autolog > display", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.autologShowPending, 1); }},
        {IDM_AUTOLOG_INFO, "Autolog > info", 1, Nothing,
         [](const FakeFrontEnd& f) {
             // ASSERT, because the next line indexes the first box and must not run on an empty
             // list.
             ASSERT_EQ(f.boxes.size(), 1u);
             EXPECT_EQ(f.boxes[0].caption, "Distance to Start:");
         }},
        {IDM_AUTOLOG_CLEAR, "Autolog > clear", 1, [] { appState.trackOn = 1; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.trackOn, 1); }},
        {IDM_AUTOLOG_ON, "Autolog > on", 1, [] { appState.autologOn = 0; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.autologOn, 1); }},
        {IDM_AUTOLOG_OFF, "Autolog > off", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.autologOn, 0); }},
        {IDM_SHAPE_LOAD, "Shape > load", 1, [] { appState.fixValid = 1; },
         [](const FakeFrontEnd& f) {
             // The fix is dropped as for Autolog > save, with the GPS still running, so the
             // closing poll takes place.
             EXPECT_EQ(appState.fixValid, 0);
             EXPECT_EQ(OnlyDialog(f), IDD_LOAD_SHAPE);
         }},
        {IDM_AUTO_COLOR_ON, "auto color > on", 1, [] { appState.autoColor = 0; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.autoColor, 1); }},
        {IDM_AUTO_COLOR_OFF, "auto color > off", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.autoColor, 0); }},
        {IDM_TEXT_ON, "text > on", 1, [] { appState.labelsOn = 0; },
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.labelsOn, 1); }},
        {IDM_TEXT_OFF, "text > off", 1, Nothing,
         [](const FakeFrontEnd&) { EXPECT_EQ(appState.labelsOn, 0); }},
    };

    for (int port = 1; port <= 9; ++port) {
        // The nine identifiers must be consecutive for this sum to work: port 3 is IDM_COM1 + 2.
        rows.push_back({IDM_COM1 + port - 1, "Com", 1, Nothing, [port](const FakeFrontEnd& f) {
                            EXPECT_NE(appState.portHandle, INVALID_HANDLE_VALUE);
                            // Reading back() of an empty vector is undefined, so the check stops
                            // here if nothing was read.
                            ASSERT_FALSE(f.serialReadPorts.empty());
                            // The closing poll is the last read, so its port shows which one the
                            // command left open: for port 3 it must be COM3, not the COM1 that
                            // Start opened.
                            EXPECT_EQ(f.serialReadPorts.back(), "COM" + std::to_string(port));
                        }});
    }
    struct Line {
        int identifier;
        int32_t dataBits;
        int32_t parity;
    };
    for (Line line :
         {Line{IDM_8N1, 8, NOPARITY}, Line{IDM_7N1, 7, NOPARITY}, Line{IDM_8E1, 8, EVENPARITY},
          Line{IDM_8O1, 8, ODDPARITY}, Line{IDM_7O1, 7, ODDPARITY}, Line{IDM_7E1, 7, EVENPARITY}}) {
        // None of the six rows expects 5 data bits, so a handler that does nothing fails the
        // check. The lambda captures line by value, because the check runs after this function has
        // returned.
        rows.push_back({line.identifier, "parity", 1, [] { appState.serial.dataBits = 5; },
                        [line](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.serial.dataBits, line.dataBits);
                            EXPECT_EQ(appState.serial.parity, line.parity);
                        }});
    }
    const std::pair<int, int32_t> bauds[] = {{IDM_BAUD4800, 4800},
                                             {IDM_BAUD9600, 9600},
                                             {IDM_BAUD19200, 19200},
                                             {IDM_BAUD57600, 57600},
                                             {IDM_BAUD115200, 115200}};
    // 1200 is not among the rates offered, so the expected rate must come from the handler. The
    // capture copies the structured binding into a variable of the lambda's own; the loops below
    // do the same.
    for (auto [identifier, baud] : bauds) {
        rows.push_back(
            {identifier, "baud", 1, [] { appState.serial.baudRate = 1200; },
             [baud = baud](const FakeFrontEnd&) { EXPECT_EQ(appState.serial.baudRate, baud); }});
    }
    // The stored factor runs against the name: X2 is 0.5 and half is 2.0, so a smaller number
    // means a closer view.
    const std::pair<int, float> zooms[] = {
        {IDM_ZOOM_X1, 1.0f}, {IDM_ZOOM_X2, 0.5f}, {IDM_ZOOM_HALF, 2.0f}};
    for (auto [identifier, zoom] : zooms) {
        rows.push_back({identifier, "zoom", 1,
                        [] {
                            // 3.0 is none of the three results, and the cleared flag shows that
                            // the handler itself asks for the screen to be cleared.
                            appState.view.zoom = 3.0f;
                            appState.clearScreenPending = 0;
                        },
                        [zoom = zoom](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.view.zoom, zoom);
                            EXPECT_EQ(appState.clearScreenPending, 1);
                        }});
    }
    // Without a tiled map a level step is the next zoom that way.
    const std::pair<int, float> levels[] = {{IDM_LEVEL_IN, 1.0f}, {IDM_LEVEL_OUT, 2.0f}};
    for (auto [identifier, zoom] : levels) {
        rows.push_back({identifier, "level", 1,
                        [identifier = identifier] {
                            // Each direction starts from the other's result, so that one step has
                            // somewhere to go: in takes 2.0 to 1.0, out takes 1.0 to 2.0.
                            appState.view.zoom = identifier == IDM_LEVEL_IN ? 2.0f : 1.0f;
                            appState.clearScreenPending = 0;
                        },
                        [zoom = zoom](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.view.zoom, zoom);
                            EXPECT_EQ(appState.clearScreenPending, 1);
                        }});
    }
    const std::pair<int, int32_t> intervals[] = {
        {IDM_AUTOLOG_HIGH, 10}, {IDM_AUTOLOG_STD, 100}, {IDM_AUTOLOG_LOW, 1000}};
    for (auto [identifier, interval] : intervals) {
        // 7 is not one of the three intervals, so it cannot be mistaken for a result.
        rows.push_back({identifier, "freq", 1, [] { appState.autologInterval = 7; },
                        [interval = interval](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.autologInterval, interval);
                        }});
    }
    // The scale is relative to the 1024 size: 2048 / 1024 = 2.0 and 512 / 1024 = 0.5.
    const std::pair<int, float> scales[] = {
        {IDM_SIZE_2048, 2.0f}, {IDM_SIZE_1024, 1.0f}, {IDM_SIZE_512, 0.5f}};
    for (auto [identifier, scale] : scales) {
        rows.push_back(
            {identifier, "size", 1, [] { appState.surfaceScale = 4.0f; },
             [scale = scale](const FakeFrontEnd&) { EXPECT_EQ(appState.surfaceScale, scale); }});
    }
    const std::pair<int, int32_t> penSizes[] = {{IDM_PEN_SIZE1, 1},
                                                {IDM_PEN_SIZE2, 2},
                                                {IDM_PEN_SIZE3, 3},
                                                {IDM_PEN_SIZE4, 4},
                                                {IDM_PEN_SIZE5, 5}};
    for (auto [identifier, size] : penSizes) {
        // 9 lies outside the sizes 1 to 5 that the rows expect.
        rows.push_back({identifier, "pen size", 1, [] { appState.penSize = 9; },
                        [size = size](const FakeFrontEnd&) { EXPECT_EQ(appState.penSize, size); }});
    }
    struct Colour {
        int identifier;
        int32_t red;
        int32_t green;
        int32_t blue;
    };
    for (Colour colour : {Colour{IDM_PEN_BLUE, 0, 0, 255}, Colour{IDM_PEN_RED, 255, 0, 0},
                          Colour{IDM_PEN_GREEN, 0, 255, 0}, Colour{IDM_PEN_CYAN, 0, 255, 255},
                          Colour{IDM_PEN_YELLOW, 255, 255, 0}, Colour{IDM_PEN_PINK, 255, 0, 255},
                          Colour{IDM_PEN_WHITE, 255, 255, 255}, Colour{IDM_PEN_BLACK, 0, 0, 0},
                          Colour{IDM_PEN_GREY, 100, 100, 100}}) {
        // All three channels start at 7, which no colour below uses, so a handler that forgets a
        // channel is caught. Black shows why zero would not do: its expected values are 0, 0, 0.
        rows.push_back({colour.identifier, "pen color", 1,
                        [] { appState.penRed = appState.penGreen = appState.penBlue = 7; },
                        [colour](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.penRed, colour.red);
                            EXPECT_EQ(appState.penGreen, colour.green);
                            EXPECT_EQ(appState.penBlue, colour.blue);
                        }});
    }
    const std::pair<int, float> intensities[] = {{IDM_BRIGHT, 1.0f}, {IDM_DIM, 1.5f}};
    for (auto [identifier, intensity] : intensities) {
        // Starts from 3.0, which is neither the bright nor the dim value.
        rows.push_back({identifier, "intensity", 1, [] { appState.penIntensity = 3.0f; },
                        [intensity = intensity](const FakeFrontEnd&) {
                            EXPECT_EQ(appState.penIntensity, intensity);
                        }});
    }
    return rows;
}

// Walks the menu tree depth first and adds to the caller's set, so a command offered in two places
// counts once.
void CollectMenuIdentifiers(std::span<const MenuItem> items, std::set<int>& identifiers) {
    for (const MenuItem& item : items) {
        // An item with a popup merely opens it, so its own identifier is left out and its children
        // are visited instead.
        if (item.popup.empty()) {
            identifiers.insert(static_cast<int>(item.id));
        } else {
            CollectMenuIdentifiers(item.popup, identifiers);
        }
    }
}

TEST_F(CommandTable, EveryRowRunsItsHandlerAndEndsWithTheClosingPoll) {
    for (const Row& row : CommandRows()) {
        // The check functions are shared code with no case name in their messages; the trace adds
        // the identifier and label to any failure inside this iteration.
        SCOPED_TRACE(std::to_string(row.identifier) + " " + row.what);
        // A row may close the window, stop the GPS or change the port, so the next needs a new
        // start. The preparation must follow it: it sets fields of the started program, and the
        // TBarOFF row passes the main window to SHFullScreen.
        Start();
        row.prepare();
        EXPECT_EQ(PollsDuringCommand(row.identifier), row.polls);
        // Runs after the command, against the front end that Start has just created for this row.
        row.check(*frontEnd);
    }
}

TEST_F(CommandTable, TheRowsAreExactlyTheMenuItemsAndTheAccelerators) {
    std::set<int> rowIdentifiers;
    for (const Row& row : CommandRows()) rowIdentifiers.insert(row.identifier);

    // Gathers what a user can reach: the leaves of the menu together with the commands of all
    // accelerator tables. Ctrl+Q, for one, is a key command with a row of its own.
    std::set<int> offered;
    const MenuResource* menu = platform::FindMenu(&editionResources, IDR_MENU);
    // The menu is dereferenced next, so a failed lookup has to end the test.
    ASSERT_NE(menu, nullptr);
    CollectMenuIdentifiers(menu->items, offered);
    for (const AcceleratorTable& table : editionResources.accelerators) {
        for (const ACCEL& key : table.entries) offered.insert(key.cmd);
    }
    // Equality of the sets works both ways: it fails for an offered command without a row and for
    // a row whose command is no longer offered.
    EXPECT_EQ(rowIdentifiers, offered);
}

TEST_F(CommandTable, AnIdentifierWithoutARowGoesToTheDefaultHandlingUnpolled) {
    std::set<int> rowIdentifiers;
    for (const Row& row : CommandRows()) rowIdentifiers.insert(row.identifier);
    // Gaps inside the table's ranges and the bar's drop-down buttons among them.
    for (int identifier :
         {0, 2, 40005, 40009, 40016, 40032, 40035, 40043, 40051, 40093, 40095, 40120}) {
        // Confirms that the numbers picked above are still free. Giving one of them a row makes
        // this fail, and the list then has to be brought up to date.
        EXPECT_EQ(rowIdentifiers.count(identifier), 0u) << identifier;
    }

    // A copy of the raw bytes covers all fields of appState without naming them, including ones
    // added later. What its handles or pointers refer to is not compared.
    std::vector<unsigned char> before(sizeof appState);
    std::memcpy(before.data(), &appState, sizeof appState);
    // 0xFFFF is the largest identifier the low word of wParam can hold. The whole range goes to
    // one running program without a new Start, since none of these commands should change
    // anything.
    for (int identifier = 0; identifier <= 0xFFFF; ++identifier) {
        if (rowIdentifiers.count(identifier) != 0) continue;
        // ASSERT stops at the first identifier that polls; with EXPECT a general fault could print
        // tens of thousands of failures.
        ASSERT_EQ(PollsDuringCommand(identifier), 0) << identifier;
    }
    EXPECT_TRUE(frontEnd->boxes.empty());
    EXPECT_TRUE(frontEnd->dialogs.empty());
    EXPECT_TRUE(frontEnd->fileDialogs.empty());
    // Compared once, after the whole range has been sent, so a failure here tells that the state
    // changed but not which identifier did it.
    EXPECT_EQ(std::memcmp(before.data(), &appState, sizeof appState), 0);
}

}  // namespace
