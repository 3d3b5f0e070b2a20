// The table of windows and their classes. Internal to platform/.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/windows/windowing.h"

struct DialogControl;

namespace platform {
struct ModalRecord;
struct WindowSocket;
}  // namespace platform

struct WindowRecord {
    HWND handle = nullptr;  // given by AddWindow
    std::u16string className;
    std::u16string title;
    WNDPROC proc = nullptr;  // null for the platform's own windows (the menu bar)
    HWND parent = nullptr;
    DWORD style = 0;
    RECT rect{};
    bool visible = false;
    bool invalid = false;

    // A dialog: its procedure, and the modal loop it runs (null until it runs).
    DLGPROC dialogProc = nullptr;
    platform::ModalRecord* dialogModal = nullptr;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    // A control of a dialog: its entry in the template; `rect` is then relative to the dialog.
    const DialogControl* control = nullptr;

    // A top-level window shared with other processes: the socket it is reached by. A window
    // of another process found by FindWindowW has only this, connected to the other end.
    std::shared_ptr<platform::WindowSocket> socket;
    bool remote = false;
};

namespace platform {

struct WindowTable {
    struct WindowClass {
        std::u16string name;
        WNDCLASSW definition;
    };
    std::deque<WindowClass> classes;

    // A window lives in a slot until it is destroyed; its handle names the slot and the
    // slot's generation, which freeing the window advances, so an old handle never names the
    // window that takes the slot next.
    struct Slot {
        std::unique_ptr<WindowRecord> record;
        uintptr_t generation = 0;
    };
    std::vector<Slot> windowSlots;
    std::deque<uint32_t> freeSlots;  // the oldest freed first, so generations advance slowly
    // The live windows in the order they were made, which every walk over them keeps.
    std::vector<WindowRecord*> live;
};

WindowTable& Windows();

// Puts a new window into the table and gives it its handle; null when the table is full.
HWND AddWindow(std::unique_ptr<WindowRecord> record);
// Frees a window's record: its handle is refused from now on.
void FreeWindow(HWND window);

// A live window (created, not destroyed), or null.
WindowRecord* LiveWindow(HWND window);

}  // namespace platform
