// Resources of a program edition: strings, accelerator tables, bitmaps (and later menus, dialogs).
// An instance handle points at the edition's ResourceModule.
#pragma once

#include <span>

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

struct ResourceModule {
    std::span<const StringResource> strings;
    std::span<const AcceleratorTable> accelerators;
    std::span<const BitmapResource> bitmaps = {};
};

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int bufferSize);
HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name);
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* message);
