// The message queue and its pacing: one thread, one queue, and a synthetic WM_PAINT for a
// window that stays invalid whenever nothing is queued. When the queue is empty the front end
// gets the idle call, where it delivers input or lets the paint run.
#include "platform/windows/message_queue.h"

#include <algorithm>

#include "platform/installed_front_end.h"
#include "platform/windows/modal_loop.h"
#include "platform/windows/window_table.h"

namespace platform {

MessageQueue& Messages() {
    static MessageQueue messages;
    return messages;
}

void DropMessagesFor(HWND window) {
    auto& queue = Messages().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [window](const MSG& m) { return m.hwnd == window; }),
                queue.end());
}

void PostKeyMessage(HWND window, UINT message, WPARAM key, DWORD modifiers) {
    Messages().queue.push_back({window, message, key, 1, 0, {0, 0}, modifiers});
}

}  // namespace platform

using platform::LiveWindow;

namespace {

// The window whose paint is due: the first visible, invalid window with a procedure.
HWND FirstInvalidWindow() {
    for (const WindowRecord* record : platform::Windows().live) {
        if (record->visible && record->invalid && record->proc != nullptr) return record->handle;
    }
    return nullptr;
}

}  // namespace

BOOL GetMessageW(MSG* message, HWND, UINT, UINT) {
    platform::MessageQueue& s = platform::Messages();
    for (;;) {
        if (!s.queue.empty()) {
            *message = s.queue.front();
            s.queue.pop_front();
            return TRUE;
        }
        if (s.quitPosted) {
            s.quitPosted = false;
            *message = {nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}, 0};
            return FALSE;
        }
        HWND invalid = FirstInvalidWindow();
        platform::FrontEnd* frontEnd = platform::InstalledFrontEnd();
        if (frontEnd == nullptr) {
            // Without a front end nobody can deliver input: paint what is due, then end.
            if (invalid == nullptr) {
                *message = {nullptr, WM_QUIT, 0, 0, 0, {0, 0}, 0};
                return FALSE;
            }
        } else if (frontEnd->Idle(invalid != nullptr) != platform::IdleAction::Paint) {
            // A modal closed by the front end ends its loop before anything else is delivered.
            const auto& modals = platform::Modals();
            if (!modals.empty() && modals.back()->closed) {
                *message = {nullptr, WM_NULL, 0, 0, 0, {0, 0}, 0};
                return TRUE;
            }
            continue;
        }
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
    if (record == nullptr || record->proc == nullptr) return 0;
    return record->proc(message->hwnd, message->message, message->wParam, message->lParam);
}

bool platform::InputQueued() {
    for (const MSG& queued : platform::Messages().queue) {
        switch (queued.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
            case WM_COMMAND:
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN:
            case WM_LBUTTONUP:
            case WM_CLOSE:
                return true;
            default:
                break;
        }
    }
    return false;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && LiveWindow(window) == nullptr) return FALSE;
    platform::Messages().queue.push_back({window, message, wParam, lParam, 0, {0, 0}, 0});
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return 0;
    if (record->proc == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    return record->proc(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    platform::Messages().quitPosted = true;
    platform::Messages().quitCode = exitCode;
}
