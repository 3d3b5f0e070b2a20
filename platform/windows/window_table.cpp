// Windows and their classes: creation, showing, invalidation and destruction. A destroyed
// window is freed; its handle is refused from then on.
#include "platform/windows/window_table.h"

#include <algorithm>
#include <cstdint>

#include "platform/shell/shared_windows.h"
#include "platform/shell/shell_bars.h"
#include "platform/windows/message_queue.h"

namespace platform {

WindowTable& Windows() {
    static WindowTable table;
    return table;
}

namespace {

// A handle: bit 0 clear (callers may set it, see SetForegroundWindow), the slot number plus one
// above it, the slot's generation above that. 4095 windows at once and 2^19 generations a slot
// on 32-bit systems, far more on 64-bit ones.
constexpr int kSlotBits = sizeof(uintptr_t) >= 8 ? 24 : 12;
// On a 32-bit system this is 0xFFF, and the last generation below is 0xFFFFFFFF >> 13, or 0x7FFFF.
constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;
constexpr uintptr_t kLastGeneration = UINTPTR_MAX >> (kSlotBits + 1);

// Slot 2 in generation 5 gives (5 << 13) | (3 << 1) = 0xA006 with 12 slot bits. Adding one to the
// slot keeps every handle different from null, even for slot 0 in generation 0.
HWND HandleOf(size_t slot, uintptr_t generation) {
    return reinterpret_cast<HWND>((generation << (kSlotBits + 1)) | ((slot + 1) << 1));
}

}  // namespace

// Takes ownership of the record and gives it its handle. When no slot is left it returns null and
// the record is freed with the parameter.
HWND AddWindow(std::unique_ptr<WindowRecord> record) {
    WindowTable& table = Windows();
    size_t slot = 0;
    if (!table.freeSlots.empty()) {
        // Freed slots are reused oldest first, which spreads the generations over the slots
        // instead of wearing out one.
        slot = table.freeSlots.front();
        table.freeSlots.pop_front();
    } else if (table.windowSlots.size() < kSlotMask) {
        slot = table.windowSlots.size();
        table.windowSlots.emplace_back();
    } else {
        return nullptr;
    }
    WindowTable::Slot& place = table.windowSlots[slot];
    record->handle = HandleOf(slot, place.generation);
    place.record = std::move(record);
    // The live list borrows the pointer in creation order, while the slot owns the record;
    // FreeWindow has to undo both.
    table.live.push_back(place.record.get());
    return place.record->handle;
}

WindowRecord* LiveWindow(HWND window) {
    auto value = reinterpret_cast<uintptr_t>(window);
    // Reverses HandleOf: with 12 slot bits, 0xA006 >> 1 is 0x5003, and the mask leaves 3, which
    // stands for slot 2.
    size_t slot = (value >> 1) & kSlotMask;
    WindowTable& table = Windows();
    if ((value & 1) != 0 || slot == 0 || slot > table.windowSlots.size()) return nullptr;
    WindowTable::Slot& place = table.windowSlots[slot - 1];
    // The whole handle is compared, so one from an earlier generation fails even when its slot
    // holds a new window.
    if (place.record == nullptr || place.record->handle != window) return nullptr;
    return place.record.get();
}

void FreeWindow(HWND window) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return;
    WindowTable& table = Windows();
    // Must come before the reset below, or the live list would keep a pointer to a freed record.
    std::erase(table.live, record);
    size_t slot = ((reinterpret_cast<uintptr_t>(window) >> 1) & kSlotMask) - 1;
    WindowTable::Slot& place = table.windowSlots[slot];
    place.record.reset();
    // A slot whose generations are used up is never taken again: no handle comes back.
    if (place.generation < kLastGeneration) {
        // The next window in this slot gets a different handle, so copies of the old one stay
        // refused.
        ++place.generation;
        table.freeSlots.push_back(static_cast<uint32_t>(slot));
    }
}

// The live list is in creation order, so this finds the oldest window with a procedure and no
// parent.
HWND MainWindow() {
    for (const WindowRecord* record : Windows().live) {
        if (record->parent == nullptr && record->proc != nullptr) return record->handle;
    }
    return nullptr;
}

}  // namespace platform

using platform::LiveWindow;
using platform::Windows;

WORD RegisterClassW(const WNDCLASSW* windowClass) {
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
    platform::WindowTable& table = Windows();
    for (const auto& known : table.classes) {
        if (known.name == windowClass->lpszClassName) return 0;
    }
    // The entry copies the name, and the next line points the definition at that copy instead of
    // the caller's text.
    table.classes.push_back({windowClass->lpszClassName, *windowClass});
    table.classes.back().definition.lpszClassName = table.classes.back().name.c_str();
    return static_cast<WORD>(table.classes.size());
}

HWND CreateWindowExW(DWORD, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU, HINSTANCE, void*) {
    if (className == nullptr) return nullptr;
    const WNDCLASSW* windowClass = nullptr;
    for (const auto& known : Windows().classes) {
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
    HWND window = platform::AddWindow(std::move(record));
    // The table can be full, and then no message has been sent and nothing needs undoing.
    if (window == nullptr) return nullptr;

    // WM_CREATE can only be sent once AddWindow has made the handle valid. An answer of -1 takes
    // the window down again, before other processes are told of it.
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
    // The record is not touched after this call, because the procedure may change the table; the
    // steps below go by handle.
    if (record->proc != nullptr) record->proc(window, WM_DESTROY, 0, 0);
    // The children as they were: destroying one changes the table.
    std::vector<HWND> children;
    for (const WindowRecord* child : Windows().live) {
        if (child->parent == window) children.push_back(child->handle);
    }
    // A child that went in the meantime is no longer live, so the call just returns FALSE.
    for (HWND child : children) DestroyWindow(child);
    // Withdrawn while the handle still resolves; the shell is notified only after the window has
    // left the table.
    platform::WithdrawWindow(window);
    platform::FreeWindow(window);
    if (platform::IsShellBar(window)) platform::NotifyShellChanged();
    // Comes after the freeing, when PostMessageW refuses the handle and can add no more messages
    // for it.
    platform::DropMessagesFor(window);
    return TRUE;
}

BOOL ShowWindow(HWND window, int showCommand) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    bool wasVisible = record->visible;
    record->visible = showCommand != SW_HIDE;
    if (record->visible && !wasVisible) record->invalid = true;
    // Called for every window, with the new state, whether or not that state changed.
    platform::ShellBarShown(window, record->visible);
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    WindowRecord* record = LiveWindow(window);
    return record != nullptr && record->visible ? TRUE : FALSE;
}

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
        // The list holds live windows only, so unlike a lookup by handle this needs no check.
        for (WindowRecord* record : Windows().live) record->invalid = true;
        return TRUE;
    }
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return FALSE;
    record->invalid = true;
    return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM, LPARAM) {
    WindowRecord* record = LiveWindow(window);
    if (record == nullptr) return 0;
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_PAINT:
            // Counts as painted although nothing was drawn; otherwise GetMessageW would offer the
            // same paint again and again.
            record->invalid = false;
            return 0;
        default:
            return 0;
    }
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    return instance != nullptr ? static_cast<HICON>(name) : nullptr;
}
