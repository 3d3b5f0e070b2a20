// The one narrow interface between the platform and a front end (the Qt window or the script
// runner). The platform calls FrontEnd; the front end calls the functions below it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

namespace platform {

enum class IdleAction {
    Paint,     // hand out the pending WM_PAINT now
    Continue,  // input was posted or a modal closed (or nothing yet): look at the queue again
};

struct ShellState {
    bool taskBarVisible = true;
    bool sipButtonVisible = true;
    bool inputPanelOpen = false;
    bool menuBarExists = false;
    bool menuBarVisible = false;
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

    // The screen surface changed (after a paint).
    virtual void ScreenUpdated() {}
    // The shell bars changed; see Shell().
    virtual void ShellChanged() {}
    // A read of a serial port or of an invalid handle in the place of one: the poll's trace.
    virtual void SerialRead(std::string_view port, bool ok, DWORD bytes) {
        (void)port, (void)ok, (void)bytes;
    }
};

// Installs the front end (not owned). Must be set before the program's entry runs.
void SetFrontEnd(FrontEnd* frontEnd);

// Ends the innermost modal window (message box, dialog, file dialog) with this result.
void CloseModal(int result);
int ModalDepth();

// Posts a key message carrying the modifier state (MOD_ALT, MOD_CONTROL, MOD_SHIFT).
void PostKeyMessage(HWND window, UINT message, WPARAM key, DWORD modifiers);

// The first top-level window created and not yet destroyed, or null.
HWND MainWindow();

// Screen size reported by GetSystemMetrics; set before the program starts.
void SetScreenSize(int width, int height);

// The screen as the program painted it: 0xAARRGGBB pixels, row by row.
struct ScreenImage {
    int width;
    int height;
    const std::vector<uint32_t>* pixels;
};
ScreenImage Screen();

const ShellState& Shell();

// Drops every window, queued message, modal, open handle and shell state: for tests.
void ResetPlatform();

}  // namespace platform
