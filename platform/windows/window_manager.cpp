// Windows, the message queue and the window procedures: one thread, one queue, and a synthetic
// WM_PAINT for a window that stays invalid whenever nothing is queued.
#include <algorithm>

#include "platform/platform_state.h"
#include "platform/shell/shared_windows.h"
#include "platform/shell/shell.h"
#include "platform/windows/windowing.h"

namespace platform {

PlatformState& State() {
    static PlatformState state;
    return state;
}

// Compares the handle with the address of each record and never dereferences it, so a stale or
// made-up value is simply not found. Records of destroyed windows stay in the list and are refused
// by their flag.
WindowRecord* LiveWindow(HWND window) {
    if (window == nullptr) return nullptr;
    for (const auto& record : State().windows) {
        if (record.get() == window) return record->destroyed ? nullptr : record.get();
    }
    return nullptr;
}

void PrepareScreen() {
    PlatformState& s = State();
    size_t size = static_cast<size_t>(s.screenWidth) * static_cast<size_t>(s.screenHeight);
    // The pixels are refilled only when their number changes, so drawing survives the repeated
    // calls from BeginPaint, GetDC and Screen.
    if (s.screenPixels.size() != size) s.screenPixels.assign(size, 0xFFFFFFFFu);
    s.screenDc = {&s.screenPixels, s.screenWidth, s.screenHeight};
}

void NotifyScreenDrawn() {
    PlatformState& s = State();
    // The flag is cleared before the front end is called, so giving back a second context with
    // nothing newly drawn reports nothing.
    if (!s.screenDrawn) return;
    s.screenDrawn = false;
    if (s.frontEnd != nullptr) s.frontEnd->ScreenUpdated();
}

void SetFrontEnd(FrontEnd* frontEnd) {
    State().frontEnd = frontEnd;
}

// Sizes below 1 are raised to 1, so the pixel buffer is never empty and the casts in PrepareScreen
// never see a negative number.
void SetScreenSize(int width, int height) {
    State().screenWidth = std::max(1, width);
    State().screenHeight = std::max(1, height);
    PrepareScreen();
}

void SetCommandLine(std::u16string_view text) {
    State().commandLine = std::u16string(text);
}

ScreenImage Screen() {
    PrepareScreen();
    return {State().screenWidth, State().screenHeight, &State().screenPixels};
}

// Goes by creation order: the oldest live window that has a procedure and no parent counts as the
// main one.
HWND MainWindow() {
    for (const auto& record : State().windows) {
        if (!record->destroyed && record->parent == nullptr && record->proc != nullptr) {
            return record.get();
        }
    }
    return nullptr;
}

// Unlike PostMessageW, this queues without checking the window. DispatchMessageW drops the message
// if the window is not live by then.
void PostKeyMessage(HWND window, UINT message, WPARAM key, DWORD modifiers) {
    State().queue.push_back({window, message, key, 1, 0, {0, 0}, modifiers});
}

}  // namespace platform

using platform::LiveWindow;
using platform::State;

namespace {

bool SameText(LPCWSTR a, const std::u16string& b) {
    return a != nullptr && b == a;
}

// The window whose paint is due: the first visible, invalid window with a procedure.
HWND FirstInvalidWindow() {
    for (const auto& record : State().windows) {
        if (!record->destroyed && record->visible && record->invalid && record->proc != nullptr) {
            return record.get();
        }
    }
    return nullptr;
}

}  // namespace

// Returns the number of classes so far as the atom, so the first class gets 1, and 0 is left to
// mean a null argument or a name already taken.
WORD RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
    platform::PlatformState& s = State();
    for (const auto& known : s.classes) {
        if (known.name == windowClass->lpszClassName) return 0;
    }
    s.classes.push_back({windowClass->lpszClassName, *windowClass});
    // The copied definition still points at the caller's text, so it is redirected to the entry's
    // own copy of the name.
    s.classes.back().definition.lpszClassName = s.classes.back().name.c_str();
    return static_cast<WORD>(s.classes.size());
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, void*) {
    if (className == nullptr) return nullptr;
    const WNDCLASSW* windowClass = nullptr;
    for (const auto& known : State().classes) {
        // No break is needed, because RegisterClassW refuses duplicates and at most one entry can
        // match.
        if (known.name == className) windowClass = &known.definition;
    }
    if (windowClass == nullptr) return nullptr;
    if (parent != nullptr && LiveWindow(parent) == nullptr) return nullptr;

    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->title = title != nullptr ? title : u"";
    record->proc = windowClass->lpfnWndProc;
    record->parent = parent;
    record->style = style;
    record->rect = {x, y, x + width, y + height};
    record->visible = (style & WS_VISIBLE) != 0;
    record->invalid = record->visible;
    // The handle is the record's address. It is taken before the move and stays right afterwards,
    // since moving the unique_ptr leaves the record where it is.
    HWND window = record.get();
    State().windows.push_back(std::move(record));

    // The record must be in the list by now, because SendMessageW looks the window up there. A
    // procedure answering -1 refuses the creation, and the window is destroyed before it has been
    // published.
    if (SendMessageW(window, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (parent == nullptr) platform::PublishWindow(window);
    return window;
}

BOOL DestroyWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    // The procedure hears of the destruction while the window and its children are still live, so
    // it can still use their handles.
    if (record->proc != nullptr) record->proc(window, WM_DESTROY, 0, 0);
    for (const auto& child : State().windows) {
        if (child->parent == window && !child->destroyed) DestroyWindow(child.get());
    }
    platform::WithdrawWindow(window);
    // Only marked, not freed: the record keeps its address, so no later window can be given the
    // same handle.
    record->destroyed = true;
    if (platform::IsShellBar(window)) platform::NotifyShellChanged();
    // Messages are dropped after the mark, when PostMessageW already refuses this window. A quit
    // requested during WM_DESTROY survives, as it is a flag and not a queue entry.
    auto& queue = State().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const MSG& m) { return m.hwnd == window; }),
                queue.end());
    return TRUE;
}

// The result tells whether the window was visible before, not whether the call worked: FALSE also
// comes back for a hidden window that has just been shown.
BOOL ShowWindow(HWND window, int showCommand) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    bool wasVisible = record->visible;
    record->visible = showCommand != SW_HIDE;
    // Only the change from hidden to visible asks for a paint; showing a visible window again does
    // not.
    if (record->visible && !wasVisible) record->invalid = true;
    if (State().taskBar == window) State().shell.taskBarVisible = record->visible;
    if (platform::IsShellBar(window)) platform::NotifyShellChanged();
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->visible ? TRUE : FALSE;
}

// Calls the procedure with WM_PAINT at once, ahead of whatever is queued, instead of waiting for
// GetMessageW to find the queue empty.
BOOL UpdateWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    if (record->visible && record->invalid && record->proc != nullptr) {
        SendMessageW(window, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    if (window == nullptr) {
        // Destroyed records are marked as well, but FirstInvalidWindow passes over them.
        for (const auto& record : State().windows) record->invalid = true;
        return TRUE;
    }
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    record->invalid = true;
    return TRUE;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    // The task bar has to exist before the search starts, or the first lookup of its class would
    // miss it.
    if (SameText(className, kTaskBarClass)) platform::EnsureTaskBar();
    for (const auto& record : State().windows) {
        if (record->destroyed || record->remote) continue;
        // A null class or title matches everything, so with both null the first live window that
        // is not remote is returned.
        if (className != nullptr && !SameText(className, record->className)) continue;
        if (title != nullptr && !SameText(title, record->title)) continue;
        return record.get();
    }
    return platform::FindWindowElsewhere(className, title);
}

BOOL SetForegroundWindow(HWND window) {
    // Callers may pass the handle with its lowest bit set, which asks for the window's
    // owned windows to come forward too; the handle is the value without that bit.
    auto value = reinterpret_cast<uintptr_t>(window) & ~uintptr_t{1};
    return platform::BringForward(reinterpret_cast<HWND>(value)) ? TRUE : FALSE;
}

// Delivers in a fixed order: queued messages, then a requested quit, then a paint. The window and
// range filters are ignored. FALSE goes with WM_QUIT only, and each turn of the loop starts again
// from the queue.
BOOL GetMessageW(MSG* message, HWND, UINT, UINT) {
    platform::PlatformState& s = State();
    for (;;) {
        if (!s.queue.empty()) {
            *message = s.queue.front();
            s.queue.pop_front();
            return TRUE;
        }
        if (s.quitPosted) {
            // The request is used up here, so a nested loop that receives it has to post it again
            // for the loop outside, as RunModalLoop does.
            s.quitPosted = false;
            *message = {nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}, 0};
            return FALSE;
        }
        HWND invalid = FirstInvalidWindow();
        if (s.frontEnd == nullptr) {
            // Without a front end nobody can deliver input: paint what is due, then end.
            if (invalid == nullptr) {
                *message = {nullptr, WM_QUIT, 0, 0, 0, {0, 0}, 0};
                return FALSE;
            }
        } else if (s.frontEnd->Idle(invalid != nullptr) != platform::IdleAction::Paint) {
            // A modal closed by the front end ends its loop before anything else is delivered.
            if (!s.modals.empty() && s.modals.back()->closed) {
                *message = {nullptr, WM_NULL, 0, 0, 0, {0, 0}, 0};
                // The empty message lets GetMessageW return, so that RunModalLoop can test its
                // closed flag; continuing here would keep waiting inside a modal that is over.
                return TRUE;
            }
            continue;
        }
        // Looked up again because Idle may have run code that painted, hid or destroyed the window
        // found earlier. If it queued a message or asked to quit, that goes first and the paint
        // waits.
        invalid = FirstInvalidWindow();
        if (invalid != nullptr && s.queue.empty() && !s.quitPosted) {
            *message = {invalid, WM_PAINT, 0, 0, 0, {0, 0}, 0};
            return TRUE;
        }
    }
}

BOOL TranslateMessage(const MSG*) {
    // Front ends post character messages themselves alongside key messages.
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* message) {
    if (message == nullptr) return 0;
    WindowRecord* record = LiveWindow(message->hwnd);
    // Messages without a window, such as the WM_NULL that ends a modal, stop here.
    if (record == nullptr || record->proc == nullptr) return 0;
    return record->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && LiveWindow(window) == nullptr) return FALSE;
    State().queue.push_back({window, message, wParam, lParam, 0, {0, 0}, 0});
    return TRUE;
}

// Runs the procedure directly and returns its answer without touching the queue. A window with no
// procedure gets the default handling, whereas DispatchMessageW answers 0 for it.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return 0;
    if (record->proc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return record->proc(window, message, wParam, lParam);
}

// Kept as a flag beside the queue, so everything already queued is delivered before the quit. A
// second request before then replaces the exit code.
void PostQuitMessage(int exitCode) {
    State().quitPosted = true;
    State().quitCode = exitCode;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            // Without this a window that leaves WM_PAINT to the default would stay invalid, and
            // GetMessageW would produce paints for it without end.
            record->invalid = false;
            return 0;
        default:
            return 0;
    }
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return State().screenWidth;
        case SM_CYSCREEN:
            return State().screenHeight;
        default:
            return 0;
    }
}

LPCWSTR GetCommandLineW() {
    return State().commandLine.c_str();
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    // The name pointer itself serves as the icon handle; nothing is loaded, and a null instance
    // gives no icon.
    return instance != nullptr ? static_cast<HICON>(name) : nullptr;
}

HGDIOBJ GetStockObject(int object) {
    return object == WHITE_BRUSH ? &State().whiteBrush : nullptr;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return nullptr;
    // Cleared before the drawing starts, so an InvalidateRect during the paint leads to another
    // one.
    record->invalid = false;
    platform::PrepareScreen();
    HDC dc = &State().screenDc;
    if (paint != nullptr) {
        *paint = {dc, FALSE, {0, 0, State().screenWidth, State().screenHeight}};
    }
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
    if (LiveWindow(window) == nullptr) return FALSE;
    platform::NotifyScreenDrawn();
    return TRUE;
}

HDC GetDC(HWND window) {
    // A null window is accepted and means the screen; a handle that is not live is refused.
    if (window != nullptr && LiveWindow(window) == nullptr) return nullptr;
    platform::PrepareScreen();
    return &State().screenDc;
}

int ReleaseDC(HWND, HDC dc) {
    if (dc != &State().screenDc) return 0;
    platform::NotifyScreenDrawn();
    return 1;
}
