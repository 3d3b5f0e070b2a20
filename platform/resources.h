// Resources of a program edition: strings, accelerator tables, bitmaps, dialogs (and later menus).
// An instance handle points at the edition's ResourceModule.
#pragma once

#include <span>

#include "platform/dialog_template.h"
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
    std::span<const DialogTemplate> dialogs = {};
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
