// The platform's own state: one record, reset whole by ResetPlatform. Internal to platform/.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialogs/dialogs.h"
#include "platform/drawing/palette.h"
#include "platform/frontend.h"
#include "platform/win_types.h"
#include "platform/windows/windowing.h"

namespace platform {
struct ModalRecord;
struct DefaultFont;
struct WindowSocket;
}  // namespace platform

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

struct BitmapObject;
struct PenObject;

// Where drawing lands: the screen surface, or the bitmap selected into a memory context.
// A surface is 32-bit (`pixels`) or 8-bit palette indexes (`indexes`), never both.
struct DrawingContext {
    std::vector<uint32_t>* pixels = nullptr;
    int width = 0;
    int height = 0;
    BitmapObject* bitmap = nullptr;  // memory contexts only
    std::vector<uint8_t>* indexes = nullptr;
    PenObject* pen = nullptr;        // null: the stock black pen
    int backgroundMode = 2;          // OPAQUE
    uint32_t textColour = 0x000000;  // COLORREF
    uint32_t backgroundColour = 0xFFFFFF;
};

enum class GdiKind { Brush, Bitmap, Pen };

struct GdiObject {
    GdiKind kind = GdiKind::Brush;
};

// A bitmap: 32-bit 0xAARRGGBB pixels, or 8-bit indexes into the fixed palette, row by row from
// the top. selectedInto is the memory context holding it, if any: a bitmap is selected into one
// context at a time.
struct BitmapObject : GdiObject {
    BitmapObject(int w, int h, std::vector<uint32_t> p)
        : GdiObject{GdiKind::Bitmap}, width(w), height(h), pixels(std::move(p)) {}
    BitmapObject(int w, int h, std::vector<uint8_t> i)
        : GdiObject{GdiKind::Bitmap}, width(w), height(h), bitsPerPixel(8), indexes(std::move(i)) {}
    int width;
    int height;
    int bitsPerPixel = 32;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> indexes;
    DrawingContext* selectedInto = nullptr;
};

// A solid pen; any number of contexts may hold it.
struct PenObject : GdiObject {
    PenObject(int w, uint32_t c) : GdiObject{GdiKind::Pen}, width(w), colour(c) {}
    int width;
    uint32_t colour;  // COLORREF
};

namespace platform {

struct KernelObject {
    virtual ~KernelObject() = default;
};

// One row of a pen's footprint: the pixels `dy` rows from the centre, `left` to `right`
// columns from it, both included.
struct PenRow {
    int32_t dy;
    int32_t left;
    int32_t right;
};

struct ModalRecord {
    bool closed = false;
    int result = 0;
    // A file dialog: where ConfirmFileDialog puts the name chosen.
    std::u16string* fileName = nullptr;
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
    std::u16string commandLine;
    std::vector<uint32_t> screenPixels;
    DrawingContext screenDc;
    bool screenDrawn = false;  // drawn on since the front end last heard of it
    GdiObject whiteBrush;

    // A new memory context starts with this 1x1 bitmap selected, as on the device.
    BitmapObject stockBitmap{1, 1, std::vector<uint32_t>{0xFFFFFFFFu}};
    std::map<HDC, std::unique_ptr<DrawingContext>> memoryDcs;
    std::map<HGDIOBJ, std::unique_ptr<BitmapObject>> bitmaps;
    // Scratch of StretchBlt, kept to spare the paint an allocation per call.
    std::vector<int32_t> stretchColumns;
    std::vector<uint32_t> stretchSource;
    std::vector<uint8_t> stretchSourceIndexes;
    PaletteCache paletteCache;

    PenObject stockPen{1, 0x000000};
    std::map<HGDIOBJ, std::unique_ptr<PenObject>> pens;
    // Scratch of wide lines: the pen's footprint and the covered span of each surface row.
    std::vector<PenRow> penFootprint;
    int penFootprintWidth = 0;
    std::vector<int32_t> spanLeft;
    std::vector<int32_t> spanRight;

    // Loaded at the first text drawn; shared_ptr because the type is private to the text code.
    std::shared_ptr<DefaultFont> defaultFont;
    bool defaultFontTried = false;

    ShellState shell;
    HWND menuBar = nullptr;
    bool shareWindows = false;  // ShareWindowsAcrossProcesses
    HWND commandBar = nullptr;
    HWND taskBar = nullptr;  // made when first looked for

    std::map<void*, std::unique_ptr<KernelObject>> handles;
};

PlatformState& State();

// A live window (created, not destroyed), or null.
WindowRecord* LiveWindow(HWND window);
// Makes the screen surface match the screen size, white where new.
void PrepareScreen();
// A drawing context that exists (the screen's or a live memory context), or null.
DrawingContext* LiveDc(HDC dc);
// A live bitmap (the stock one included), or null.
BitmapObject* LiveBitmap(HGDIOBJ object);
// A live pen (the stock one included), or null.
PenObject* LivePen(HGDIOBJ object);
// Deletes a pen; false when it is held by a context. The stock pen is kept.
bool DeletePen(HGDIOBJ object);
// Tells the front end that the screen changed, if anything drew on it since the last time.
void NotifyScreenDrawn();
void NotifyShellChanged();
// Whether `window` is one of the bars the shell state follows.
bool IsShellBar(HWND window);
// Makes the task bar window, visible, unless it exists.
void EnsureTaskBar();

}  // namespace platform
