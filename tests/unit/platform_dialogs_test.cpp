// Modal dialogs from templates and the open-file dialog: their lifecycle, the main window's
// paints going on underneath, the result and buffer rules, and window rectangles.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/platform.h"
#include "platform/text/text_encoding.h"
#include "tests/unit/fake_frontend.h"

namespace {

using platform::IdleAction;
using testing_support::FakeFrontEnd;

constexpr int kOk = IDOK;
constexpr int kClear = 1008;
constexpr int kLog = 1004;    // read-only, multi-line
constexpr int kNotes = 1005;  // editable
constexpr int kLabel = 1009;

// Positions and sizes are in dialog units, relative to the dialog. ES_READONLY on kLog and its
// absence on kNotes decide which of the two accepts typed text in the tests below. The OK button's
// 7, 113 and 25 are the numbers measured in pixels by the centring test.
constexpr DialogControl kNmeaControls[] = {
    {DialogControlKind::Button, kOk, u"OK", 7, 113, 25, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DialogControlKind::Button, kClear, u"Clear", 102, 113, 24, 14, WS_TABSTOP},
    {DialogControlKind::Edit, kLog, nullptr, 7, 7, 119, 50,
     ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {DialogControlKind::Edit, kNotes, u"notes", 7, 60, 119, 40, ES_MULTILINE | WS_TABSTOP},
    {DialogControlKind::Static, kLabel, u"Label", 7, 102, 50, 8},
    {DialogControlKind::Icon, IDC_STATIC, nullptr, 60, 102, 20, 20, 0, 101},
};
constexpr DWORD kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DialogTemplate kNmeaDialog = {104, u"NMEA output", 0, 0, 133, 134, kPopup,
                                        0,   kNmeaControls};
constexpr DialogTemplate kAboutDialog = {103,    u"About vela5",     0, 0, 131, 56,
                                         kPopup, WS_EX_CAPTIONOKBTN, {}};
constexpr DialogTemplate kDialogs[] = {kNmeaDialog, kAboutDialog};
// Only the dialog table is filled; the first number of each template, 104 or 103, is the one
// FindResourceW looks it up by.
const ResourceModule kModule = {{}, {}, {}, kDialogs};

// One shared record of what the window procedures were told and what the modal calls returned.
// Tests compare the whole sequence, so an extra, lost or reordered message makes them fail.
std::vector<std::string> journal;
// When false, MainProc leaves its window invalid after WM_PAINT, so that further paints remain
// due.
bool paintValidates = true;
// The template MainProc launches for command 1. It may point at a test's local copy, which then
// has to live until the dialog has returned; SetUp points it back at kNmeaDialog.
const DialogTemplate* dialogToRun = &kNmeaDialog;
INT_PTR lastDialogResult = 0;
// Set at WM_INITDIALOG and kept after the dialog closes, so tests can also check how calls treat
// the handle of a dialog that is gone.
HWND lastDialog = nullptr;
bool centre = false;

// As the program's procedures centre themselves at WM_INITDIALOG.
void CentreDialog(HWND dialog) {
    RECT own;
    if (!GetWindowRect(dialog, &own)) return;
    RECT parent;
    GetClientRect(GetParent(dialog), &parent);
    // The integer division drops the half pixel: a dialog 197 wide in a 240 wide parent gives 43 /
    // 2 = 21.
    int x = ((parent.right - parent.left) - (own.right - own.left)) / 2;
    int y = ((parent.bottom - parent.top) - (own.bottom - own.top)) / 2;
    // A dialog larger than its parent gives a negative offset, such as (240 - 300) / 2 = -30,
    // which becomes 0 so that its top left corner stays visible. SWP_NOSIZE makes the call ignore
    // the two zero sizes.
    SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Journals the start and each command. Only kOk ends the dialog; kClear empties the log text, and
// another command, IDCANCEL included, is journaled and leaves the dialog open.
BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            lastDialog = dialog;
            // lParam is the launch parameter, so the 77 passed by MainProc shows up as "init 77".
            journal.push_back("init " + std::to_string(lParam));
            if (centre) CentreDialog(dialog);
            SetDlgItemTextW(dialog, kLog, u"A ");
            return TRUE;
        }
        case WM_COMMAND:
            journal.push_back("dialog-command " + std::to_string(LOWORD(wParam)));
            if (LOWORD(wParam) == kClear) {
                SetDlgItemTextW(dialog, kLog, u"");
            } else if (LOWORD(wParam) == kOk) {
                // 42 differs from IDOK, so a test can tell that the result came from this call and
                // not from the number of the button pressed.
                EndDialog(dialog, 42);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

WCHAR fileBuffer[260];
DWORD fileBufferSize = 260;
// Starts at -1, neither TRUE nor FALSE, so a file dialog that never ran cannot pass for one that
// was confirmed or cancelled.
BOOL lastFileResult = -1;

// Commands 1 and 2 open a modal window from inside the handler. The modal call returns only when
// that window is closed, and until then this procedure can be entered again for WM_PAINT, which is
// why "paint" can stand between "command" and the "returned" entry.
LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        journal.push_back("paint");
        // BeginPaint is what validates the window. Without it the update region stays and WM_PAINT
        // is due again.
        if (paintValidates) {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
        }
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
        journal.push_back("command");
        // The result is stored before it is journaled, so tests can check it as a number or as
        // part of the sequence.
        lastDialogResult =
            DialogBoxIndirectParamW(&kModule, dialogToRun, window, TestDialogProc, 77);
        journal.push_back("dialog returned " + std::to_string(lastDialogResult));
        return 0;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == 2) {
        journal.push_back("command");
        OPENFILENAMEW request{};
        request.lStructSize = 76;
        request.hwndOwner = window;
        // Labels and patterns alternate, each ended by a null, and an empty string ends the list.
        // The last label, "(*.*)", is followed directly by the literal's own terminator, so it has
        // no pattern and the front end is told an empty one.
        request.lpstrFilter = u"(*.txt)\0*.txt\0(*.ndx)\0*.ndx\0(*.*)\0";
        // The buffer works both ways: its text is the name offered to the user, and a confirmed
        // name replaces it.
        request.lpstrFile = fileBuffer;
        request.nMaxFile = fileBufferSize;
        request.lpstrTitle = u"Open File";
        request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
        request.lpstrDefExt = u"";
        lastFileResult = GetOpenFileNameW(&request);
        journal.push_back("file returned " + std::to_string(lastFileResult));
        return 0;
    }
    if (message == WM_DESTROY) {
        // Makes GetMessageW return 0, which ends the loop in RunCommand.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Hands out one step per idle call while a modal window is open; with no step left it falls
// back on the fake front end, which cancels the modal or quits.
class DialogFrontEnd : public FakeFrontEnd {
  public:
    // A snapshot taken when the front end is asked to show the dialog, after WM_INITDIALOG has
    // been handled. Later changes to the text do not alter it.
    struct Opened {
        UINT id;
        HWND dialog;
        int modalDepth;
        std::u16string log;  // text of control kLog when the dialog showed
        RECT rect;
    };
    struct Closed {
        HWND dialog;
        int result;
        std::u16string log;
    };
    // Run in order, one per idle call, and held back while no modal window is open. A test can
    // therefore queue them before it posts the command that opens the dialog.
    std::deque<std::function<IdleAction()>> steps;
    std::vector<Opened> opened;
    std::vector<Closed> closed;
    std::vector<platform::FileDialogRequest> files;
    std::vector<int> fileDepths;
    std::vector<int> textChanges;

    IdleAction Idle(bool paintPending) override {
        // The step is copied out and removed before it runs. If it opens another modal window, the
        // idle calls made under that window get the next step and not the same one again.
        if (platform::ModalDepth() > 0 && !steps.empty()) {
            auto step = steps.front();
            steps.pop_front();
            return step();
        }
        return FakeFrontEnd::Idle(paintPending);
    }
    void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) override {
        std::u16string log;
        platform::DialogControlText(dialog, kLog, log);
        RECT rect{};
        GetWindowRect(dialog, &rect);
        opened.push_back({dialogTemplate.id, dialog, platform::ModalDepth(), log, rect});
    }
    // Keeps just the control number, so two changes to one control give two equal entries.
    void DialogTextChanged(HWND, int control) override { textChanges.push_back(control); }
    void CloseDialog(HWND dialog, const DialogTemplate&, int result) override {
        std::u16string log;
        platform::DialogControlText(dialog, kLog, log);
        closed.push_back({dialog, result, log});
    }
    // Records the request and returns without answering. The answer comes from a later step,
    // through ConfirmFileDialog or CloseModal.
    void OpenFileDialog(const platform::FileDialogRequest& request) override {
        files.push_back(request);
        fileDepths.push_back(platform::ModalDepth());
    }

    // A step that asks the platform for a paint. Whether WM_PAINT really arrives shows in the
    // journal.
    static std::function<IdleAction()> Paint() {
        return [] { return IdleAction::Paint; };
    }
    // Wraps an action as a step that runs it once and then lets the modal loop go on.
    static std::function<IdleAction()> Do(std::function<void()> action) {
        return [action] {
            action();
            return IdleAction::Continue;
        };
    }
};

class PlatformDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reset comes before the class is registered and the window created, since both belong
        // to the platform state.
        testing_support::ResetAll(frontEnd);
        journal.clear();
        paintValidates = true;
        dialogToRun = &kNmeaDialog;
        lastDialogResult = 0;
        lastDialog = nullptr;
        centre = false;
        std::u16string_view offered = u"home.ndx";
        offered.copy(fileBuffer, offered.size());
        // u16string_view::copy writes no terminator, so it is added by hand.
        fileBuffer[offered.size()] = 0;
        fileBufferSize = 260;
        lastFileResult = -1;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = MainProc;
        windowClass.lpszClassName = u"MAIN";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        main = CreateWindowExW(0, u"MAIN", u"main", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(main, nullptr);
        // Gets the first paint of the visible window out of the way while paintValidates is true.
        // Left pending, it would turn up in the middle of a test's journal; the entry it makes
        // here is cleared next.
        UpdateWindow(main);
        journal.clear();
    }
    void TearDown() override { platform::ResetPlatform(); }

    // Posts the command and runs the loop as a program's entry does until it quits.
    void RunCommand(WPARAM command) {
        // The command is posted, so it is handled inside the loop below. The modal window runs
        // within that one DispatchMessageW call, and the loop goes on after it until the fake
        // front end quits.
        PostMessageW(main, WM_COMMAND, command, 0);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    }

    // lastDialog is read when the step runs, not when it is built. The steps are queued before the
    // dialog exists, so a handle captured here would be the wrong one.
    static std::function<IdleAction()> Press(int control) {
        return DialogFrontEnd::Do([control] {
            EXPECT_TRUE(platform::PressDialogControl(lastDialog, control)) << control;
        });
    }

    DialogFrontEnd frontEnd;
    HWND main = nullptr;
};

TEST_F(PlatformDialogs, InitDialogSetsTextsAndAPressReachesTheProcedureUntilEndDialog) {
    frontEnd.steps = {
        Press(kClear),
        DialogFrontEnd::Do([] {
            // Starts with a text that the control never holds, so the empty result must have been
            // written by the call.
            std::u16string log = u"unread";
            EXPECT_TRUE(platform::DialogControlText(lastDialog, kLog, log));
            EXPECT_EQ(log, u"");
        }),
        Press(kOk),
    };
    RunCommand(1);

    EXPECT_EQ(journal, (std::vector<std::string>{"command", "init 77", "dialog-command 1008",
                                                 "dialog-command 1", "dialog returned 42"}));
    ASSERT_EQ(frontEnd.opened.size(), 1u);
    EXPECT_EQ(frontEnd.opened[0].id, 104u);
    EXPECT_EQ(frontEnd.opened[0].modalDepth, 1);
    // The text set at WM_INITDIALOG is there when the front end shows the dialog; only the
    // change made while it is shown is reported.
    EXPECT_EQ(frontEnd.opened[0].log, u"A ");
    EXPECT_EQ(frontEnd.textChanges, (std::vector<int>{kLog}));
    ASSERT_EQ(frontEnd.closed.size(), 1u);
    EXPECT_EQ(frontEnd.closed[0].result, 42);
    EXPECT_EQ(frontEnd.closed[0].log, u"");
    // Once it has returned the dialog and its controls are gone.
    EXPECT_EQ(GetDlgItem(lastDialog, kLog), nullptr);
    EXPECT_EQ(EndDialog(lastDialog, 1), FALSE);
    EXPECT_EQ(platform::ModalDepth(), 0);
}

// Runs each action inside the open dialog and compares what the platform answers. Buttons and
// IDCANCEL can be pressed and the editable box can be typed into, while 7 stands for a control
// that the template does not have. IDCANCEL is accepted although no control carries that number.
TEST_F(PlatformDialogs, ControlsTakeWhatAPersonCouldDoToThem) {
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool accepted;
    };
    std::vector<Case> cases = {
        {"press a button", [] { return platform::PressDialogControl(lastDialog, kClear); }, true},
        {"press cancel, which every dialog takes",
         [] { return platform::PressDialogControl(lastDialog, IDCANCEL); }, true},
        {"press an edit control", [] { return platform::PressDialogControl(lastDialog, kLog); },
         false},
        {"press a static text", [] { return platform::PressDialogControl(lastDialog, kLabel); },
         false},
        {"press a missing control", [] { return platform::PressDialogControl(lastDialog, 7); },
         false},
        {"type into an edit control",
         [] { return platform::SetDialogControlText(lastDialog, kNotes, u"typed"); }, true},
        {"type into a read-only one",
         [] { return platform::SetDialogControlText(lastDialog, kLog, u"typed"); }, false},
        {"type into a static text",
         [] { return platform::SetDialogControlText(lastDialog, kLabel, u"typed"); }, false},
        {"type into a missing control",
         [] { return platform::SetDialogControlText(lastDialog, 7, u"typed"); }, false},
    };
    // The steps hold references to the cases, so the vector must stay alive and unchanged until
    // RunCommand has returned.
    for (const Case& c : cases) {
        frontEnd.steps.push_back(
            DialogFrontEnd::Do([&c] { EXPECT_EQ(c.act(), c.accepted) << c.what; }));
    }
    frontEnd.steps.push_back(DialogFrontEnd::Do([] {
        WCHAR buffer[40];
        // The count leaves out the terminator, and the size passed in includes it. "typed" gives 5
        // with room for 40, and with room for 4 it is cut to "typ" and gives 3.
        EXPECT_EQ(GetDlgItemTextW(lastDialog, kNotes, buffer, 40), 5u);
        EXPECT_EQ(std::u16string_view(buffer), u"typed");
        EXPECT_EQ(GetDlgItemTextW(lastDialog, kNotes, buffer, 4), 3u);
        EXPECT_EQ(std::u16string_view(buffer), u"typ");
        EXPECT_EQ(GetDlgItemTextW(lastDialog, kLabel, buffer, 40), 5u);
        EXPECT_EQ(std::u16string_view(buffer), u"Label");
        // The buffer still holds "Label" from the call before. A missing control gives 0 and also
        // empties the buffer, so no old text remains.
        EXPECT_EQ(GetDlgItemTextW(lastDialog, 7, buffer, 40), 0u);
        EXPECT_EQ(buffer[0], 0);
    }));
    frontEnd.steps.push_back(Press(kOk));
    RunCommand(1);

    // The presses that were taken arrive in order; the refused ones never do.
    EXPECT_EQ(journal, (std::vector<std::string>{"command", "init 77", "dialog-command 1008",
                                                 "dialog-command 2", "dialog-command 1",
                                                 "dialog returned 42"}));
}

TEST_F(PlatformDialogs, AClosedDialogTakesNoPressAndCloseModalEndsItWithItsResult) {
    // No steps: the fake front end ends the dialog with CloseModal(IDCANCEL) behind the
    // procedure's back, as a front end may.
    RunCommand(1);
    // The result is the one given to CloseModal and not 42, because the procedure never called
    // EndDialog.
    EXPECT_EQ(lastDialogResult, IDCANCEL);
    ASSERT_EQ(frontEnd.closed.size(), 1u);
    EXPECT_EQ(frontEnd.closed[0].result, IDCANCEL);
    // lastDialog still names the closed dialog, so these calls show that its old handle is
    // refused.
    EXPECT_FALSE(platform::PressDialogControl(lastDialog, kOk));
    EXPECT_FALSE(platform::SetDialogControlText(lastDialog, kNotes, u"late"));
}

// EndDialog during WM_INITDIALOG takes effect before the dialog is shown: the launch returns 7 and
// OpenDialog is never called on the front end.
TEST_F(PlatformDialogs, ADialogThatEndsInInitDialogReturnsWithoutShowing) {
    static auto endAtOnce = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            MessageBoxW(dialog, u"Buffer full, Clear!", u"Error", MB_OK);
            EndDialog(dialog, 7);
        }
        return FALSE;
    };
    // Launched directly, without a posted command or a message loop, so MainProc has no part in
    // this test.
    INT_PTR result = DialogBoxIndirectParamW(&kModule, &kNmeaDialog, main, endAtOnce, 0);
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(frontEnd.opened.empty());
    // The box came while the dialog was still initialising: over the main window alone.
    ASSERT_EQ(frontEnd.boxes.size(), 1u);
    // The box counts as the one open modal; a dialog that is still initialising does not add to
    // the depth.
    EXPECT_EQ(frontEnd.boxes[0].modalDepth, 1);
}

TEST_F(PlatformDialogs, MainWindowPaintsGoOnUnderADialogAndUnderAFileDialog) {
    // With validation on, the first paint would clear the update region and leave nothing for the
    // second Paint step. Leaving the window invalid shows that the modal loop delivers a paint as
    // often as it is asked to.
    paintValidates = false;
    using F = DialogFrontEnd;
    struct Case {
        const char* what;
        WPARAM command;
        std::deque<std::function<IdleAction()>> steps;
        std::vector<std::string> journal;
    };
    std::vector<Case> cases = {
        {"dialog",
         1,
         {F::Paint(), F::Paint(), Press(kOk)},
         {"command", "init 77", "paint", "paint", "dialog-command 1", "dialog returned 42"}},
        {"file dialog",
         2,
         {F::Paint(), F::Paint(), F::Do([] { platform::ConfirmFileDialog(u"/data/a.txt"); })},
         {"command", "paint", "paint", "file returned 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        // Makes a paint due before the modal window opens. The command posted next is still
        // fetched first, as GetMessageW hands out posted messages ahead of WM_PAINT.
        InvalidateRect(main, nullptr, FALSE);
        frontEnd.steps = c.steps;
        PostMessageW(main, WM_COMMAND, c.command, 0);
        MSG message;
        // Takes and dispatches the command alone. The window stays invalid in this test, so
        // running the full loop could add more paints to the journal after the modal call has
        // returned.
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        DispatchMessageW(&message);
        EXPECT_EQ(journal, c.journal);
    }
}

// Covers the three ways a modal window closes here: by a button, by a confirmed name and by a
// cancel. Each must leave the main window due for a repaint of the area that was covered.
TEST_F(PlatformDialogs, ClosingADialogOrAFileDialogInvalidatesTheMainWindow) {
    struct Case {
        const char* what;
        WPARAM command;
        std::function<IdleAction()> answer;
    };
    const Case cases[] = {
        {"dialog", 1, Press(kOk)},
        {"file dialog, confirmed", 2,
         DialogFrontEnd::Do([] { platform::ConfirmFileDialog(u"/data/a.txt"); })},
        {"file dialog, cancelled", 2, DialogFrontEnd::Do([] { platform::CloseModal(IDCANCEL); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the window up to date first, so a paint seen later in this case can only come
        // from an invalidation made after this point.
        UpdateWindow(main);
        journal.clear();
        frontEnd.steps = {c.answer};
        PostMessageW(main, WM_COMMAND, c.command, 0);
        MSG message;
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        DispatchMessageW(&message);
        ASSERT_FALSE(journal.empty());
        EXPECT_NE(journal.back(), "paint");  // nothing was painted under it
        // UpdateWindow sends WM_PAINT only when there is something to update, so a "paint" entry
        // after this call proves that closing the modal window invalidated the main one.
        UpdateWindow(main);
        EXPECT_EQ(journal.back(), "paint");
    }
}

TEST_F(PlatformDialogs, FileDialogIsToldTheRequestAsTheProgramMadeIt) {
    frontEnd.steps = {DialogFrontEnd::Do([] { platform::CloseModal(IDCANCEL); })};
    RunCommand(2);
    ASSERT_EQ(frontEnd.files.size(), 1u);
    const platform::FileDialogRequest& request = frontEnd.files[0];
    EXPECT_EQ(request.owner, main);
    EXPECT_EQ(request.title, u"Open File");
    EXPECT_EQ(request.name, u"home.ndx");
    EXPECT_EQ(request.flags, OFN_EXPLORER | OFN_FILEMUSTEXIST);
    // nMaxFile is 260 with the terminator, which leaves 259 characters for the name.
    EXPECT_EQ(request.maxName, 259u);
    EXPECT_EQ(request.defaultExtension, u"");
    ASSERT_EQ(request.filters.size(), 3u);
    EXPECT_EQ(request.filters[0].label, u"(*.txt)");
    EXPECT_EQ(request.filters[0].pattern, u"*.txt");
    EXPECT_EQ(request.filters[1].label, u"(*.ndx)");
    EXPECT_EQ(request.filters[1].pattern, u"*.ndx");
    // A last label without a pattern of its own.
    EXPECT_EQ(request.filters[2].label, u"(*.*)");
    EXPECT_EQ(request.filters[2].pattern, u"");
    // The file dialog itself is counted as the one open modal.
    EXPECT_EQ(frontEnd.fileDepths, (std::vector<int>{1}));
}

// A name is accepted if it is not empty and fits with its terminator: with a size of 10, nine
// characters succeed and ten fail. After a failure or a cancel the buffer still holds the offered
// name in full, with no part of the new one.
TEST_F(PlatformDialogs, FileDialogResultAndBufferRules) {
    struct Case {
        const char* what;
        DWORD bufferSize;
        bool confirm;
        std::u16string name;
        BOOL result;
        std::u16string buffer;  // afterwards
    };
    const std::u16string fits9(9, u'a');
    const Case cases[] = {
        {"a confirmed name is in the buffer", 260, true, u"/data/maps/home.ndx", TRUE,
         u"/data/maps/home.ndx"},
        {"a name of nMaxFile - 1 characters fits", 10, true, fits9, TRUE, fits9},
        {"one character more does not", 10, true, fits9 + u"b", FALSE, u"home.ndx"},
        {"a cancel leaves the buffer", 260, false, u"", FALSE, u"home.ndx"},
        {"an empty name is no name", 260, true, u"", FALSE, u"home.ndx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string_view offered = u"home.ndx";
        // Written again for each case, because a confirmed name from the case before would
        // otherwise be the one offered.
        offered.copy(fileBuffer, offered.size());
        fileBuffer[offered.size()] = 0;
        fileBufferSize = c.bufferSize;
        journal.clear();
        frontEnd.steps = {DialogFrontEnd::Do([&c] {
            if (c.confirm) {
                // Returns true even for the name that is too long and for the empty one: there was
                // a file dialog to answer, and it closes. The rejection shows only in what
                // GetOpenFileNameW returns.
                EXPECT_TRUE(platform::ConfirmFileDialog(c.name));
            } else {
                platform::CloseModal(IDCANCEL);
            }
        })};
        PostMessageW(main, WM_COMMAND, 2, 0);
        MSG message;
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        DispatchMessageW(&message);
        EXPECT_EQ(lastFileResult, c.result);
        EXPECT_EQ(std::u16string_view(fileBuffer), c.buffer);
    }
}

TEST_F(PlatformDialogs, ConfirmFileDialogAnswersOnlyAFileDialog) {
    // Over a dialog, with no file dialog open, there is nothing to confirm.
    frontEnd.steps = {
        DialogFrontEnd::Do([] { EXPECT_FALSE(platform::ConfirmFileDialog(u"/data/a.txt")); }),
        Press(kOk)};
    RunCommand(1);
    // The refused confirmation did not close the dialog, so the press of kOk that follows still
    // ends it with 42.
    EXPECT_EQ(lastDialogResult, 42);
    // Refused here as well, with no modal window open at all.
    EXPECT_FALSE(platform::ConfirmFileDialog(u"/data/a.txt"));
}

TEST_F(PlatformDialogs, AFileDialogOwnedByADialogOpensOverIt) {
    // The confirmation dialogs' "Yes": the action's file dialog belongs to the dialog.
    static auto confirm = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> BOOL {
        // Press works on lastDialog, so this procedure has to set it just as TestDialogProc does.
        if (message == WM_INITDIALOG) lastDialog = dialog;
        if (message != WM_COMMAND || LOWORD(wParam) != IDYES) return FALSE;
        // Offers a default name; the confirmed path replaces it in the same array.
        WCHAR name[260] = u"autolog.txt";
        OPENFILENAMEW request{};
        request.hwndOwner = dialog;
        request.lpstrFilter = u"(*.txt)\0*.txt\0";
        request.lpstrFile = name;
        request.nMaxFile = 260;
        request.Flags = OFN_EXPLORER | OFN_CREATEPROMPT;
        // The call blocks inside the handling of the "Yes" press, so the dialog is still open
        // underneath until EndDialog runs below.
        journal.push_back("file returned " + std::to_string(GetOpenFileNameW(&request)));
        journal.push_back("name " + platform::ToUtf8(name));
        EndDialog(dialog, IDYES);
        return TRUE;
    };
    static const DialogControl buttons[] = {
        {DialogControlKind::Button, IDYES, u"Yes", 7, 34, 25, 14, BS_DEFPUSHBUTTON},
        {DialogControlKind::Button, IDNO, u"No", 59, 34, 25, 14},
    };
    static const DialogTemplate saveDialog = {110, u"Dialog", 0, 0, 91, 55, kPopup, 0, buttons};
    // The first step opens the file dialog by pressing "Yes", and the second runs while that file
    // dialog is on top. In the other order there would be no file dialog to confirm.
    frontEnd.steps = {
        Press(IDYES),
        DialogFrontEnd::Do([] { EXPECT_TRUE(platform::ConfirmFileDialog(u"/data/trip.txt")); }),
    };
    INT_PTR result = DialogBoxIndirectParamW(&kModule, &saveDialog, main, confirm, 0);
    EXPECT_EQ(result, IDYES);
    EXPECT_EQ(journal, (std::vector<std::string>{"file returned 1", "name /data/trip.txt"}));
    ASSERT_EQ(frontEnd.files.size(), 1u);
    EXPECT_EQ(frontEnd.files[0].owner, lastDialog);
    EXPECT_EQ(frontEnd.files[0].title, u"Open");  // no title given
    // The depth is two: the dialog counts as one, and the file dialog over it as the second.
    EXPECT_EQ(frontEnd.fileDepths, (std::vector<int>{2}));
}

TEST_F(PlatformDialogs, TemplatesAreFoundByNumberAsDialogResources) {
    HRSRC found = FindResourceW(&kModule, MAKEINTRESOURCEW(104), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    // The caption is a pointer, so it is compared through a string view, by its characters and not
    // by its address.
    EXPECT_EQ(static_cast<LPCDLGTEMPLATEW>(LoadResource(&kModule, found))->caption,
              std::u16string_view(u"NMEA output"));
    // A lookup fails with null for a number not in the table, for a known number under another
    // resource type, and for a null module.
    EXPECT_EQ(FindResourceW(&kModule, MAKEINTRESOURCEW(105), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceW(&kModule, MAKEINTRESOURCEW(104), MAKEINTRESOURCEW(10)), nullptr);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(104), RT_DIALOG), nullptr);

    // A template that was not found makes the launch fail at once, with nothing shown.
    HRSRC missing = FindResourceW(&kModule, MAKEINTRESOURCEW(105), RT_DIALOG);
    auto none = static_cast<LPCDLGTEMPLATEW>(LoadResource(&kModule, missing));
    // The result is -1, which no procedure here passes to EndDialog. The empty journal shows that
    // WM_INITDIALOG was never sent.
    EXPECT_EQ(DialogBoxIndirectParamW(&kModule, none, main, TestDialogProc, 0), -1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(frontEnd.opened.empty());
    EXPECT_EQ(platform::ModalDepth(), 0);
}

// Sizes are scaled by 1.5 with halves rounded up, and the offsets are then truncated. For 131 by
// 56 units that is 196.5, so 197, by 84 pixels; x is (240 - 197) / 2 = 21 and y is (320 - 84) / 2
// = 118, which puts the right edge at 218 and the bottom at 202.
TEST_F(PlatformDialogs, CentringPlacesTheDialogInTheMainWindowAndNeverAboveOrLeftOfIt) {
    struct Case {
        const char* what;
        short width;
        short height;
        bool centred;
        RECT rect;  // of the dialog, in screen pixels, when it showed
    };
    // 1.5 pixels per dialog unit.
    const Case cases[] = {
        {"the About dialog is not centred", 131, 56, false, {0, 0, 197, 84}},
        {"centred, odd differences truncate", 131, 56, true, {21, 118, 218, 202}},
        {"NMEA output", 133, 134, true, {20, 59, 220, 260}},
        {"wider than the screen", 200, 56, true, {0, 118, 300, 202}},
        {"taller than the screen", 131, 250, true, {21, 0, 218, 375}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy with its own size but the same controls, so the button offsets checked below hold
        // for every case. It stays alive until the dialog launched from it has returned.
        DialogTemplate sized = kNmeaDialog;
        sized.width = c.width;
        sized.height = c.height;
        dialogToRun = &sized;
        centre = c.centred;
        // The front end lives through all the cases, so without this the check for exactly one
        // opened dialog would fail from the second case on.
        frontEnd.opened.clear();
        frontEnd.steps = {DialogFrontEnd::Do([] {
                              // A control moves with its dialog.
                              RECT dialog;
                              RECT button;
                              GetWindowRect(lastDialog, &dialog);
                              GetWindowRect(GetDlgItem(lastDialog, kOk), &button);
                              // 7 * 1.5 = 10.5 becomes 11, and in the same way 113 units become
                              // 170 pixels and the width of 25 units becomes 38. The differences
                              // are taken from the dialog's own corner, so they do not depend on
                              // where it was placed.
                              EXPECT_EQ(button.left - dialog.left, 11);  // 7 units
                              EXPECT_EQ(button.top - dialog.top, 170);   // 113 units
                              EXPECT_EQ(button.right - button.left, 38);
                              EXPECT_EQ(GetParent(GetDlgItem(lastDialog, kOk)), lastDialog);
                          }),
                          Press(kOk)};
        PostMessageW(main, WM_COMMAND, 1, 0);
        MSG message;
        ASSERT_TRUE(GetMessageW(&message, nullptr, 0, 0));
        DispatchMessageW(&message);
        ASSERT_EQ(frontEnd.opened.size(), 1u);
        const RECT& r = frontEnd.opened[0].rect;
        EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
                  (std::vector<LONG>{c.rect.left, c.rect.top, c.rect.right, c.rect.bottom}));
    }
}

// GetWindowRect reports screen coordinates, while GetClientRect starts at 0, 0. The client area is
// as large as the whole window, with nothing taken off for a frame.
TEST_F(PlatformDialogs, WindowRectanglesOfTheMainWindow) {
    RECT rect;
    ASSERT_TRUE(GetClientRect(main, &rect));
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<LONG>{0, 0, 240, 320}));
    EXPECT_EQ(GetParent(main), nullptr);

    // The arguments are position and size, not corners: 10 + 100 gives the right edge 110, and 20
    // + 50 gives the bottom 70.
    SetWindowPos(main, nullptr, 10, 20, 100, 50, SWP_NOZORDER);
    GetWindowRect(main, &rect);
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<LONG>{10, 20, 110, 70}));
    // SWP_NOMOVE makes the call ignore the two zeros for the position; the new size alone takes
    // effect.
    SetWindowPos(main, nullptr, 0, 0, 30, 40, SWP_NOMOVE | SWP_NOZORDER);
    GetClientRect(main, &rect);
    EXPECT_EQ((std::vector<LONG>{rect.left, rect.top, rect.right, rect.bottom}),
              (std::vector<LONG>{0, 0, 30, 40}));

    DestroyWindow(main);
    // Both calls report failure for a destroyed window, which is what lets CentreDialog return
    // early on a bad handle.
    EXPECT_EQ(GetWindowRect(main, &rect), FALSE);
    EXPECT_EQ(GetClientRect(main, &rect), FALSE);
}

}  // namespace
