// The script front end playing scripts against the program: the transcript, the failures that
// end a run with what appeared, no run without an end, and screenshots.
#include "frontends/scripting/script_runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QString>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "app/program_entry.h"
#include "frontends/scripting/script_parser.h"
#include "frontends/scripting/stage.h"
#include "platform/frontend.h"
#include "platform/platform.h"

namespace {

using ProgramEntry = int (*)();

// Gives AppMain the ProgramEntry signature, so that RunScript can call the real program and the
// small test programs below in the same way.
int Vela5() {
    return AppMain(&editionResources, SW_SHOW);
}

// Filled only when a run comes back to its caller. A failing run ends the process inside
// RunScript, so neither its code nor its transcript arrives here.
struct RunResult {
    int exitCode;
    std::string transcript;
};

// Runs `text` as vela5-script does, in this process; failures write to stderr and end the
// process, so the failing cases run in death tests.
RunResult RunScript(std::string_view text, ProgramEntry program = Vela5,
                    script::Stage* stage = nullptr, std::chrono::milliseconds pace = {}) {
    std::vector<script::ScriptError> errors;
    script::Script parsed = script::ParseScript(text, errors);
    // The message operand is evaluated only when the expectation fails, so errors[0] is not
    // touched while the vector is empty.
    EXPECT_TRUE(errors.empty()) << errors[0].message;
    // Platform and app state are global to the process, and several runs share one process (the
    // pace test makes four). Both are reset before the program starts, and the script's screen
    // size is set after the reset.
    platform::ResetPlatform();
    ResetAppState();
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    std::ostringstream transcript;
    script::RunnerOptions options;
    options.programName = "vela5-script";
    options.scriptName = "test.script";
    options.formatField = FormatAppStateField;
    options.transcript = &transcript;
    // The death tests match their regular expressions against stderr, so the runner's errors have
    // to go there and not into the transcript, which is lost when the process exits.
    options.errors = &std::cerr;
    options.stage = stage;
    options.pace = pace;
    int code = 0;
    {
        // The script is moved into the runner, so its screen size had to be read before this
        // point. The inner block destroys the runner before the platform is reset below it.
        script::ScriptRunner runner(std::move(parsed), options);
        runner.Start();
        // The program runs here, while the argument is evaluated: Start comes first, then the
        // program's whole message loop plays the script, and Finish receives the program's exit
        // code.
        code = runner.Finish(program());
    }
    platform::ResetPlatform();
    return {code, transcript.str()};
}

constexpr const char* kGoOnCom1 =
    "port 1 bytes \"$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18\\r\\n\" "
    "repeat\n"
    "answer ok\n"
    "command 40017\n"
    "command 40026\n"
    "command 40036\n"
    "command 40042\n";

TEST(ScriptRunner, TranscriptShowsEveryModalInOrderAndOneLinePerPoll) {
    std::string text =
        std::string(kGoOnCom1) +
        "answer ok\n"
        "key space\n"
        "dump fixValid timeText\n"
        "expect positionText=\"16h12m29s, 37deg23.2475min N, 121deg58.3416min W. \"\n"
        "command 40045\n"
        "answer ok\n";
    RunResult run = RunScript(text);
    EXPECT_EQ(run.exitCode, 0);
    // Inputs and answers are echoed with "> " when the script reaches them. The dump shows only
    // its results, and the expect, which holds, leaves no line. Go polls twice: once by itself and
    // once as the command closes, while the space key brings a single poll.
    EXPECT_EQ(run.transcript,
              "> port 1 bytes \"$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,"
              "0000*18\\r\\n\" repeat\n"
              "box \"Warning!\" \"Do not operate this program while driving!\"\n"
              "> answer ok\n"
              "> command 40017\n"
              "> command 40026\n"
              "> command 40036\n"
              "> command 40042\n"
              "box \"Message\" \"Starting GPS\"\n"
              "> answer ok\n"
              "poll COM1 200\n"  // Go's own poll
              "poll COM1 200\n"  // the command's closing poll
              "> key space\n"
              "poll COM1 200\n"
              "fixValid=1\n"
              "timeText=161229.487\n"
              "> command 40045\n"
              "box \"Message\" \"Stopping GPS com port\"\n"
              "> answer ok\n"
              "script ended\n");
}

// Command 40061 ends the program while script lines remain. The two expects after it must still be
// evaluated against the state left behind, and the run must count as a success.
TEST(ScriptRunner, ProgramThatEndsByItselfLeavesTheRestOfTheScriptToLookAtItsState) {
    RunResult run = RunScript("answer ok\ncommand 40061\nexpect gpsRunning=0\nexpect ended\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.transcript.find("> command 40061\nprogram ended\n"), std::string::npos)
        << run.transcript;
}

// A test program: one window that ignores WM_CLOSE and never quits.
LRESULT StubbornProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Swallowing the message keeps DefWindowProcW from destroying the window, so closing it at the
    // end of a script has no effect.
    if (message == WM_CLOSE) return 0;
    if (message == WM_COMMAND && LOWORD(wParam) == 7) {
        // pause returns once a signal handler has run, so the loop is needed to stay stuck.
        // Control does not come back to the message loop, which leaves the script's timeout as the
        // way out.
        for (;;) pause();  // hangs, as a program stuck in a call would
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Nothing in this program posts WM_QUIT, so its message loop keeps waiting after the script has
// run out. The two death tests at the end of the file rely on that.
int StubbornProgram() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = StubbornProc;
    windowClass.lpszClassName = u"STUBBORN";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, u"STUBBORN", u"stubborn", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                    nullptr, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    return 0;
}

// A test program with a dialog on command 1 and a file dialog on command 2, whose outcome it
// shows in a message box captioned "File".
constexpr int kClear = 1008;
// The kinds are mixed on purpose for the failure table: 1004 is read-only and refuses text, 1005
// takes text, and pressing 1004 fails because it is no button. The transcript lists the text of
// the two edit controls, but not the buttons or the label.
constexpr DialogControl kDialogControls[] = {
    {DialogControlKind::Button, IDOK, u"OK", 7, 113, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, kClear, u"Clear", 102, 113, 24, 14},
    {DialogControlKind::Edit, 1004, nullptr, 7, 7, 119, 50, ES_MULTILINE | ES_READONLY},
    {DialogControlKind::Edit, 1005, nullptr, 7, 60, 119, 50, ES_MULTILINE},
    {DialogControlKind::Static, 1009, u"Label", 7, 102, 50, 8},
};
// The number 104 and the caption are what the transcript and the error messages use to name this
// dialog, so changing either breaks the expected texts.
constexpr DialogTemplate kDialog = {104, u"NMEA output", 0, 0, 133, 134, WS_POPUP | WS_CAPTION,
                                    0,   kDialogControls};

// The initial text is set while the dialog is being created, so the transcript's opening line
// already shows 1004="A ". Clear empties that control and leaves the dialog open. OK ends it with
// IDOK, which is the 1 in "dialog 104 ended 1".
BOOL DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) SetDlgItemTextW(dialog, 1004, u"A ");
    if (message != WM_COMMAND) return FALSE;
    if (LOWORD(wParam) == kClear) SetDlgItemTextW(dialog, 1004, u"");
    if (LOWORD(wParam) == IDOK) EndDialog(dialog, IDOK);
    return TRUE;
}

// Serves as both the offered name and the result of the file dialog. Being global, it carries a
// confirmed name over to the next command 2, and also into the next run in the same process.
WCHAR chosenName[260];

// Both commands are modal: the dialog call returns only after the script has answered, and the
// message box for command 2 opens after the file dialog has closed. This fixes the order of the
// transcript lines.
LRESULT DialogProgramProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
        DialogBoxIndirectParamW(nullptr, &kDialog, window, DialogProc, 0);
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 2) {
        OPENFILENAMEW request{};
        request.lStructSize = 76;
        request.hwndOwner = window;
        // The filter is a list of strings that ends at an empty one. The written \0 closes "*.ndx"
        // and the literal's own terminator supplies the second zero that ends the list.
        request.lpstrFilter = u"(*.ndx)\0*.ndx\0";
        request.lpstrFile = chosenName;
        request.nMaxFile = 260;
        request.lpstrTitle = u"Open File";
        request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
        BOOL confirmed = GetOpenFileNameW(&request);
        // Shows the outcome in a box, so that the transcript proves which name reached the
        // program, or that the cancel did.
        MessageBoxW(window, confirmed ? chosenName : u"cancelled", u"File", MB_OK);
        return 0;
    }
    // DefWindowProcW destroys the window on WM_CLOSE, and this turns the destruction into the end
    // of the message loop. Without it the program would outlast its script, as StubbornProgram
    // does.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Restores the offered name at each start, because an earlier run may have left a confirmed path
// in chosenName. The tests that expect "home.ndx" first would otherwise depend on their order.
int DialogProgram() {
    std::u16string_view offered = u"home.ndx";
    offered.copy(chosenName, offered.size());
    // copy writes the eight characters without a terminator, so the rest of a longer name from an
    // earlier run would still follow them.
    chosenName[offered.size()] = 0;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DialogProgramProc;
    windowClass.lpszClassName = u"DIALOGS";
    RegisterClassW(&windowClass);
    CreateWindowExW(0, u"DIALOGS", u"dialogs", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                    nullptr, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    return 0;
}

// Follows one dialog and two file dialogs, answered while they are open. The closing line of
// dialog 104 shows both effects: 1004 was emptied by Clear and 1005 holds the typed text with its
// line break.
TEST(ScriptRunner, AnswersTheOpenDialogAndFileDialogAndShowsThemInTheTranscript) {
    RunResult run = RunScript(
        "command 1\n"
        "dialog set 1005 \"typed\\r\\n\"\n"
        "dialog press 1008\n"
        "dialog press ok\n"
        "command 2\n"
        "file /data/home.ndx\n"
        "answer ok\n"
        "command 2\n"
        "file cancel\n"
        "answer ok\n",
        DialogProgram);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.transcript,
              "> command 1\n"
              "dialog 104 \"NMEA output\" 1004=\"A \" 1005=\"\"\n"
              "> dialog set 1005 \"typed\\r\\n\"\n"
              "> dialog press 1008\n"
              "> dialog press ok\n"
              "dialog 104 ended 1 1004=\"\" 1005=\"typed\\r\\n\"\n"
              "> command 2\n"
              "file \"Open File\" name \"home.ndx\" filter \"(*.ndx)\" \"*.ndx\" mustexist\n"
              "> file /data/home.ndx\n"
              "box \"File\" \"/data/home.ndx\"\n"
              "> answer ok\n"
              "> command 2\n"
              // The confirmed name is offered the next time.
              "file \"Open File\" name \"/data/home.ndx\" filter \"(*.ndx)\" \"*.ndx\" "
              "mustexist\n"
              "> file cancel\n"
              "box \"File\" \"cancelled\"\n"
              "> answer ok\n"
              "script ended\n");
}

// The two presses and the file answer are echoed at once but take effect when a window of their
// kind opens. The file answer is not used up by the dialog that opens first. The final answer is
// given with its box already open, since a message box answer does not wait.
TEST(ScriptRunner, AnswersGivenBeforeTheirWindowOpensWaitForItInOrder) {
    RunResult run = RunScript(
        "dialog press 1008\n"
        "dialog press ok\n"
        "file \"/tmp/x y.ndx\"\n"
        "command 1\n"
        "command 2\n"
        "answer ok\n",
        DialogProgram);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.transcript,
              "> dialog press 1008\n"
              "> dialog press ok\n"
              "> file \"/tmp/x y.ndx\"\n"
              "> command 1\n"
              "dialog 104 \"NMEA output\" 1004=\"A \" 1005=\"\"\n"
              "dialog 104 ended 1 1004=\"\" 1005=\"\"\n"
              "> command 2\n"
              "file \"Open File\" name \"home.ndx\" filter \"(*.ndx)\" \"*.ndx\" mustexist\n"
              "box \"File\" \"/tmp/x y.ndx\"\n"
              "> answer ok\n"
              "script ended\n");
}

// Records the pauses of a paced run, one deadline each, on a clock of its own that moves only
// when the runner lets time pass: the pauses are the same however fast the machine runs.
class PauseRecorder : public script::HeadlessStage {
  public:
    Clock::time_point Now() const override { return now_; }
    platform::IdleAction PassTime(Clock::time_point until, bool) override {
        // Calls that repeat the last deadline count as one pause, so the number of entries does
        // not depend on how often the runner asks.
        if (pauses.empty() || pauses.back() != until) pauses.push_back(until);
        // Jumps straight to the deadline, so a paced run takes no real time and the next Now
        // already shows the pause as over.
        now_ = until;
        return platform::IdleAction::Continue;
    }
    std::vector<Clock::time_point> pauses;

  private:
    Clock::time_point now_{};
};

// Plays the same script with and without a pace. The transcripts must match, and the recorded
// deadlines must be one fewer than the deliveries: seven deliveries give six pauses.
TEST(ScriptRunner, APaceSpacesEveryInputAndAnswerAndChangesNothingElse) {
    constexpr std::chrono::milliseconds kPace{100};
    struct Case {
        const char* script;
        size_t deliveries;  // inputs and answers: the first needs no pause
    };
    const Case cases[] = {
        {"command 1\n"
         "dialog set 1005 \"typed\"\n"
         "dialog press 1008\n"
         "dialog press ok\n"
         "command 2\n"
         "file /data/home.ndx\n"
         "answer ok\n",
         7},
        // Answers waiting for their windows are held back once these open.
        {"dialog press 1008\n"
         "dialog press ok\n"
         "file \"/tmp/x y.ndx\"\n"
         "command 1\n"
         "command 2\n"
         "answer ok\n",
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RunResult unpaced = RunScript(c.script, DialogProgram);
        PauseRecorder stage;
        RunResult paced = RunScript(c.script, DialogProgram, &stage, kPace);
        EXPECT_EQ(paced.exitCode, 0);
        EXPECT_EQ(paced.transcript, unpaced.transcript);
        ASSERT_EQ(stage.pauses.size(), c.deliveries - 1);
        for (size_t i = 1; i < stage.pauses.size(); ++i) {
            // Neighbouring deadlines must lie at least 100 ms apart. A longer gap is accepted, a
            // shorter one would mean that two deliveries ran together.
            EXPECT_GE(stage.pauses[i] - stage.pauses[i - 1], kPace) << i;
        }
    }
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// Rows that leave out the program run against Vela5.
struct FailingScript {
    const char* name;
    const char* script;  // appended to kGoOnCom1 when `afterGo`
    bool afterGo;
    const char* error;  // a regular expression for what the run says on stderr
    ProgramEntry program = Vela5;
};

const FailingScript kFailingScripts[] = {
    {"BoxLeftOpen", "", true,
     R"(test\.script: the script ended with box "Message" "Starting GPS" unanswered)"},
    {"InputWhileABoxIsOpen", "command 40017\n", false,
     R"(test\.script:1: command 40017: box "Warning!" "Do not operate this program while )"
     R"(driving!" was not answered)"},
    {"AnswerWithoutABox", "answer ok\nanswer ok\n", false,
     R"(test\.script:2: answer ok: no message box is open)"},
    {"ButtonTheBoxLacks", "answer yes\n", false,
     R"(test\.script:1: answer yes: box "Warning!" "[^"]*" has no yes button)"},
    {"ExpectThatDoesNotHold", "answer ok\nexpect fixValid=0\n", true,
     R"(test\.script:8: expect fixValid=0: expected fixValid=0, found fixValid=1)"},
    {"ExpectedBoxThatDidNotAppear", "answer ok\nexpect box \"Message\" \"no port!\"\n", true,
     R"(expected box "Message" "no port!", the last was box "Message" "Starting GPS")"},
    {"FileAnswerNoDialogTook", "answer ok\nfile cancel\n", false,
     R"(test\.script:2: file cancel: no file dialog took this answer)"},
    {"DialogAnswerNoDialogTook", "answer ok\ndialog press ok\n", false,
     R"(test\.script:2: dialog press ok: no dialog took this answer)"},
    {"ProgramStillRunning", "answer ok\nexpect ended\n", false,
     R"(test\.script:2: expect ended: expected the program to have ended, it is still running)"},
    {"ScreenshotThatCannotBeWritten", "screenshot /nonexistent/dir/shot.png\n", false,
     R"(test\.script:1: screenshot /nonexistent/dir/shot\.png: cannot write)"},
    {"DialogLeftOpen", "command 1\n", false,
     R"(test\.script: the script ended with dialog 104 "NMEA output" unanswered)", DialogProgram},
    {"FileDialogLeftOpen", "command 2\n", false,
     R"(test\.script: the script ended with file dialog "Open File" unanswered)", DialogProgram},
    {"InputWhileADialogIsOpen", "command 1\ncommand 2\n", false,
     R"(test\.script:2: command 2: dialog 104 "NMEA output" was not answered)", DialogProgram},
    {"BoxAnswerForADialog", "command 1\nanswer ok\n", false,
     R"(test\.script:2: answer ok: no message box is open; open: dialog 104 "NMEA output")",
     DialogProgram},
    {"ButtonTheDialogLacks", "command 1\ndialog press 1004\n", false,
     R"(test\.script:2: dialog press 1004: dialog 104 "NMEA output" has no button 1004)",
     DialogProgram},
    {"TextIntoAReadOnlyControl", "command 1\ndialog set 1004 \"x\"\n", false,
     R"(test\.script:2: dialog set 1004 "x": control 1004 of dialog 104 "NMEA output" is not )"
     R"(an edit control that takes text)",
     DialogProgram},
    {"TextIntoAMissingControl", "command 1\ndialog set 9 \"x\"\n", false,
     R"(test\.script:2: dialog set 9 "x": dialog 104 "NMEA output" has no control 9)",
     DialogProgram},
    {"DialogAnswerLeftWhenItsDialogEnded", "dialog press ok\ndialog press 1008\ncommand 1\n", false,
     R"(test\.script:2: dialog press 1008: no dialog took this answer)", DialogProgram},
};

// GoogleTest finds this by the type's namespace and prints the row's name for a parameter, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const FailingScript& failing, std::ostream* out) {
    *out << failing.name;
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the ending of the name
// has an effect.
class ScriptRunnerFailureDeathTest : public ::testing::TestWithParam<FailingScript> {};

TEST_P(ScriptRunnerFailureDeathTest, EndsTheRunNonZeroAndSaysWhatAppeared) {
    const FailingScript& failing = GetParam();
    std::string text = std::string(failing.afterGo ? kGoOnCom1 : "") + failing.script;
    // The run happens in a child process, so its exit does not end the test program and its
    // changes to global state do not reach the other tests. Both the exit code and the stderr text
    // must match.
    EXPECT_EXIT(RunScript(text, failing.program), ::testing::ExitedWithCode(script::kRunFailedExit),
                failing.error);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptRunnerFailureDeathTest,
                         ::testing::ValuesIn(kFailingScripts),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty script ends at once and the runner closes the window, which StubbornProc ignores. The
// run must then fail with a message and not wait forever.
TEST(ScriptRunnerDeathTest, ProgramThatIgnoresTheCloseStillEnds) {
    EXPECT_EXIT(RunScript("", StubbornProgram), ::testing::ExitedWithCode(script::kRunFailedExit),
                "the program did not end when the script closed its window");
}

TEST(ScriptRunnerDeathTest, ProgramStuckInACallEndsAtTheTimeout) {
    EXPECT_EXIT(RunScript("timeout 1\ncommand 7\n", StubbornProgram),
                ::testing::ExitedWithCode(script::kRunFailedExit),
                R"(test\.script:2: the run took longer than its timeout of 1 seconds)");
}

TEST(ScriptRunner, ScreenshotIsAPngOfTheScreenSize) {
    std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "script_shot.png";
    // A picture left by an earlier run would let the test pass even if nothing was written this
    // time.
    std::filesystem::remove(path);
    RunResult run = RunScript("screen 64 48\nanswer ok\nscreenshot " + path.string() + "\n");
    ASSERT_EQ(run.exitCode, 0);
    QImage image;
    // Naming the format makes the load fail if the file holds another image type under a .png
    // name.
    ASSERT_TRUE(image.load(QString::fromStdString(path.string()), "PNG"));
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 48);
    // Nothing draws on the screen yet: it stays white.
    EXPECT_EQ(image.pixel(0, 0), 0xFFFFFFFFu);
    // With a size of 64 by 48 this is the last pixel, so both opposite corners are checked.
    EXPECT_EQ(image.pixel(63, 47), 0xFFFFFFFFu);
}

}  // namespace
