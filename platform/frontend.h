// The one narrow interface between the platform and a front end (the Qt window, the script
// runner, play mode): what a front end may call, and what the platform calls of it.
//
// The program runs on one thread inside its own message loop (platform/windows/). A front end
// installs itself with SetFrontEnd, sets the screen size, and starts the program's entry
// (app/program_entry.h). From then on the platform calls FrontEnd: Idle whenever the
// queue is empty (where the front end waits for the person and delivers input), the Open...
// calls when a modal window opens, ScreenUpdated after a paint, ShellChanged when a bar
// changes. The front end acts only through the functions declared below this class, plus:
//   - PostMessageW (platform/windows/windowing.h) to deliver input, GetWindowRect to place a
//     dialog;
//   - the resources it shows (FindMenu, LoadStringW: platform/resources/resources.h), dialog
//     templates (platform/dialogs/dialog_template.h) and the dialog-unit scale (dialogs.h);
//   - SetSerialSourceFactory (platform/serial/serial_source.h) to supply ports of its own, and
//     the line clock's arithmetic (platform/serial/mul_div.h) to pace them;
//   - the text conversions of platform/text/text_encoding.h.
// Everything else in platform/ is the program's or internal to a service.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

struct DialogTemplate;
struct MenuBarResource;
struct MenuResource;

namespace platform {

enum class IdleAction {
    Paint,     // hand out the pending WM_PAINT now
    Continue,  // input was posted or a modal closed (or nothing yet): look at the queue again
};

// One entry of a file dialog's filter list; a last label without a pattern has it empty.
struct FileFilter {
    std::u16string label;
    std::u16string pattern;
};

// What the program asked of a file dialog (GetOpenFileNameW).
struct FileDialogRequest {
    HWND owner;
    std::u16string title;
    std::vector<FileFilter> filters;
    std::u16string name;  // offered: what the caller's buffer held
    std::u16string initialDirectory;
    std::u16string defaultExtension;
    DWORD flags;     // OFN_*
    size_t maxName;  // the longest name that fits the caller's buffer, terminator excluded
};

struct ShellState {
    bool taskBarVisible = true;
    bool sipButtonVisible = true;
    bool inputPanelOpen = false;
    bool menuBarExists = false;
    bool menuBarVisible = false;
    // What the menu bar shows: its buttons, and the module holding their captions and menu.
    const MenuBarResource* menuBarButtons = nullptr;
    HINSTANCE menuBarModule = nullptr;
    // The command bar, along the top: the menu it carries and whether it has a close button.
    bool commandBarExists = false;
    bool commandBarVisible = false;
    const MenuResource* commandBarMenu = nullptr;
    bool commandBarCloseButton = false;
    // KeepScreenOn: the display is to stay on.
    bool screenKeptOn = false;
    // Marks over the menus' items, by command (CheckMenuItem, SetMenuItemText): a check beside
    // the choice in force, and a text shown in place of the resource's. Menu paths of a script
    // still name the resource's text. `marksChanged` counts the changes.
    std::map<UINT, bool> checks;
    std::map<UINT, std::u16string> texts;
    uint32_t marksChanged = 0;
};

class FrontEnd {
  public:
    virtual ~FrontEnd() = default;

    // Called by the message loop whenever nothing is queued. paintPending says that a window
    // waits for its WM_PAINT. A front end returns Paint to let that paint run now, or delivers
    // input (PostMessageW, PostKeyMessage, CloseModal) and returns Continue. Waiting for the
    // person happens here.
    virtual IdleAction Idle(bool paintPending) = 0;

    // A modal message box opened; the front end shows it and ends it with CloseModal.
    virtual void OpenMessageBox(HWND owner, std::u16string_view text, std::u16string_view caption,
                                UINT type) = 0;
    // A file dialog opened; the front end ends it with ConfirmFileDialog, or with CloseModal
    // to cancel it.
    virtual void OpenFileDialog(const FileDialogRequest& request) { (void)request; }
    // A dialog opened, after its WM_INITDIALOG. The front end shows it from the template, its
    // position (GetWindowRect) and DialogControlText, and acts with PressDialogControl and
    // SetDialogControlText; the program ends it with EndDialog (CloseModal ends it too).
    virtual void OpenDialog(HWND dialog, const DialogTemplate& dialogTemplate) {
        (void)dialog, (void)dialogTemplate;
    }
    // The program set the text of a control of an open dialog.
    virtual void DialogTextChanged(HWND dialog, int control) { (void)dialog, (void)control; }
    // The dialog ended with `result`; its controls can still be read until this returns.
    virtual void CloseDialog(HWND dialog, const DialogTemplate& dialogTemplate, int result) {
        (void)dialog, (void)dialogTemplate, (void)result;
    }

    // The screen surface changed (after a paint).
    virtual void ScreenUpdated() {}
    // The shell bars changed; see Shell().
    virtual void ShellChanged() {}
    // The program asked that the display be kept from blanking (`on`), or no longer: the front
    // end asks its desktop, without waiting for an answer, and lets go when it ends.
    virtual void KeepScreenOn(bool on) { (void)on; }
    // A socket that other processes send a window's requests to (ShareWindowsAcrossProcesses)
    // opened (`watch`) or is about to close: while open, the front end calls
    // ServeWindowRequests whenever it is readable.
    virtual void WatchRequests(int fd, bool watch) { (void)fd, (void)watch; }
    // A top-level window is to come to the front (SetForegroundWindow, here or in another
    // process), with the modal windows it owns.
    virtual void RaiseWindow(HWND window) { (void)window; }
    // A read or purge of a serial port: the front end runs `read`, which returns within the
    // source's bound (about a second). The default runs it at once. A window front end may run it
    // on a thread of its own and keep its window alive meanwhile (repaints, menus), holding the
    // person's input back until `read` has returned, so that the program gets it in order; it
    // may end the read early with CutRead when the person acts. What it hands over then, before
    // returning, only posts or answers: PostMessageW, PostKeyMessage, CloseModal,
    // ConfirmFileDialog, PressDialogControl (which posts) and SetDialogControlText. It never
    // calls a window procedure, which could close the port that the program is still reading.
    virtual void WhileReading(const std::function<void()>& read) { read(); }
    // A read of a serial port or of an invalid handle in the place of one: the poll's trace.
    virtual void SerialRead(std::string_view port, bool ok, DWORD bytes) {
        (void)port, (void)ok, (void)bytes;
    }
};

// From within WhileReading, on the program's thread: ends the read or purge in progress early
// (a source waiting on a descriptor at once), or the one about to run if `read` has not
// started. The program's ReadFile or PurgeComm then fails with ERROR_OPERATION_ABORTED and
// the bytes read are dropped, so that the poll leaves the program as it was and the person's
// input is handled without waiting for the receiver.
void CutRead();
// The program's queue holds input it has not taken yet: a key, stylus or command message, or a
// close.
bool InputQueued();

// Installs the front end (not owned). Must be set before the program's entry runs.
void SetFrontEnd(FrontEnd* frontEnd);

// Ends the innermost modal window (message box, dialog, file dialog) with this result.
void CloseModal(int result);
int ModalDepth();

// Confirms `name` in the innermost modal window if it is a file dialog; false otherwise.
bool ConfirmFileDialog(std::u16string_view name);
// Presses a button of an open dialog, or IDOK or IDCANCEL, which every dialog takes (the
// caption's OK button, the system's cancel). The dialog procedure gets WM_COMMAND from the
// modal loop, as from a click. False when the dialog is not open or has no such button.
bool PressDialogControl(HWND dialog, int control);
// Types `text` into an edit control of an open dialog; false for a missing control, one that
// is not an edit control, or a read-only one.
bool SetDialogControlText(HWND dialog, int control, std::u16string_view text);
// The text of a control of a dialog; false when there is no such control.
bool DialogControlText(HWND dialog, int control, std::u16string& text);

// Posts a key message carrying the modifier state (MOD_ALT, MOD_CONTROL, MOD_SHIFT).
void PostKeyMessage(HWND window, UINT message, WPARAM key, DWORD modifiers);

// The first top-level window created and not yet destroyed, or null.
HWND MainWindow();

// The clock GetTickCount64 reports, in milliseconds (a front end's virtual clock); an empty
// function gives back the monotonic clock.
void SetTickSource(std::function<uint64_t()> milliseconds);

// Screen size reported by GetSystemMetrics; set before the program starts.
void SetScreenSize(int width, int height);
// The file named on the program's command line, reported by GetCommandLineW; set before the
// program starts.
void SetCommandLine(std::u16string_view text);

// The screen as the program painted it: 0xAARRGGBB pixels, row by row.
struct ScreenImage {
    int width;
    int height;
    const std::vector<uint32_t>* pixels;
};
ScreenImage Screen();

const ShellState& Shell();

// The menu the program's bar shows (the menu bar's or the command bar's), or null without one.
const MenuResource* ShownMenu();
// The person opened or closed the on-screen keyboard: the input panel's state follows, without
// a ShellChanged back.
void SetInputPanelOpen(bool open);

// Lets FindWindowW find, and SetForegroundWindow raise, the top-level windows of the user's
// other processes that share theirs, by class and title (both given); top-level windows created
// from now on are found that way. Needs $XDG_RUNTIME_DIR. Off at start and after ResetPlatform,
// so that runs of the script front end and tests keep to themselves.
void ShareWindowsAcrossProcesses(bool share);
// Handles the requests waiting on the sockets of WatchRequests.
void ServeWindowRequests();

// Drops every window, queued message, modal, open handle and shell state: for tests.
void ResetPlatform();

}  // namespace platform
