// The platform's own state: one record, reset whole by ResetPlatform. Internal to platform/.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/frontend.h"
#include "platform/win_types.h"
#include "platform/windowing.h"

struct WindowRecord {
    std::u16string className;
    std::u16string title;
    WNDPROC proc = nullptr;  // null for the platform's own windows (the menu bar)
    HWND parent = nullptr;
    DWORD style = 0;
    RECT rect{};
    bool visible = false;
    bool invalid = false;
    bool destroyed = false;
};

struct DrawingContext {
    std::vector<uint32_t>* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct GdiObject {
    int kind = 0;
};

namespace platform {

struct KernelObject {
    virtual ~KernelObject() = default;
};

struct ModalRecord {
    bool closed = false;
    int result = 0;
};

struct PlatformState {
    FrontEnd* frontEnd = nullptr;

    struct WindowClass {
        std::u16string name;
        WNDCLASSW definition;
    };
    std::deque<WindowClass> classes;
    // Windows are never freed before a reset, so a stale handle can be recognised.
    std::vector<std::unique_ptr<WindowRecord>> windows;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    std::vector<ModalRecord*> modals;

    int screenWidth = 240;
    int screenHeight = 320;
    std::vector<uint32_t> screenPixels;
    DrawingContext screenDc;
    GdiObject whiteBrush;

    ShellState shell;
    HWND menuBar = nullptr;

    std::map<void*, std::unique_ptr<KernelObject>> handles;
};

PlatformState& State();

// A live window (created, not destroyed), or null.
WindowRecord* LiveWindow(HWND window);
// Makes the screen surface match the screen size, white where new.
void PrepareScreen();
void NotifyShellChanged();

}  // namespace platform
