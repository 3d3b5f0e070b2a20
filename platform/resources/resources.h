// Resources of a program edition: strings, accelerator tables, bitmaps, dialogs, menus and the
// menu bar's description.
// An instance handle points at the edition's ResourceModule.
//
// In this folder: resources (finding and loading them) and accelerators
// (TranslateAcceleratorW).
#pragma once

#include <span>

#include "platform/dialogs/dialog_template.h"
#include "platform/win_types.h"

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};

constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct StringResource {
    UINT id;
    LPCWSTR text;
};

struct AcceleratorTable {
    UINT id;
    std::span<const ACCEL> entries;
};

// Pixels as 0xAARRGGBB, row by row from the top: width * height of them.
struct BitmapResource {
    UINT id;
    int width;
    int height;
    std::span<const uint32_t> pixels;
};

// A menu as a tree: an item sends WM_COMMAND with `id`; an item with entries in `popup` opens
// them instead and sends nothing.
struct MenuItem {
    LPCWSTR text;
    UINT id;
    std::span<const MenuItem> popup = {};
};

struct MenuResource {
    UINT id;
    std::span<const MenuItem> items;
};

// The menu bar's description, field for field as the shell reads it: per button an image
// index, the command it sends, its state and style, the string resource of its caption, a
// reserved 0, and the position of its pop-up among the top-level items of the menu.
constexpr int16_t I_IMAGENONE = -2;
constexpr uint16_t TBSTATE_ENABLED = 0x04;
constexpr uint16_t TBSTYLE_DROPDOWN = 0x08;
constexpr uint16_t TBSTYLE_AUTOSIZE = 0x10;
constexpr uint16_t MENUBAR_NO_POPUP = 0xFFFF;

struct MenuBarButton {
    int16_t image;
    uint16_t command;
    uint16_t state;
    uint16_t style;
    uint16_t caption;
    uint16_t reserved;
    uint16_t popup;
};

struct MenuBarResource {
    UINT id;
    UINT menu;  // the MenuResource whose pop-ups the buttons open
    std::span<const MenuBarButton> buttons;
};

struct ResourceModule {
    std::span<const StringResource> strings;
    std::span<const AcceleratorTable> accelerators;
    std::span<const BitmapResource> bitmaps = {};
    std::span<const DialogTemplate> dialogs = {};
    std::span<const MenuResource> menus = {};
    std::span<const MenuBarResource> menuBars = {};
};

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferSize);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* message);

// Resources found by number and type. Only dialog templates are looked up this way; the
// loaded resource is the DialogTemplate itself.
using HRSRC = const void*;
using HGLOBAL = const void*;
inline LPCWSTR const RT_DIALOG = reinterpret_cast<LPCWSTR>(uintptr_t{5});

HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC resource);

namespace platform {

// The menu, or the menu bar's description, with this number in the module; null without one.
const MenuResource* FindMenu(HINSTANCE instance, UINT id);
const MenuBarResource* FindMenuBar(HINSTANCE instance, UINT id);

}  // namespace platform
