// Dialog templates as data: what a resource script's DIALOG statement describes, kept in the
// edition's ResourceModule. Positions and sizes are in dialog units of the font "System" 8.
#pragma once

#include <span>

#include "platform/win_types.h"

// Window styles a template names.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_MODALFRAME = 0x0080;
// Extended style: the caption carries an OK button, which sends IDOK.
constexpr DWORD WS_EX_CAPTIONOKBTN = 0x80000000;

// Control styles.
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// The identifier of controls that nobody addresses (labels, icons).
constexpr int IDC_STATIC = -1;

enum class DialogControlKind {
    Button,  // a push button: pressing it sends WM_COMMAND with its identifier
    Static,  // a text label
    Edit,    // a text field; ES_MULTILINE and ES_READONLY say which kind
    Icon,    // the icon resource `icon`
};

struct DialogControl {
    DialogControlKind kind;
    int id;
    LPCWSTR text;  // initial text; null for none
    short x;
    short y;
    short width;
    short height;
    DWORD style = 0;
    UINT icon = 0;  // Icon controls: the icon's resource number
};

struct DialogTemplate {
    UINT id;
    LPCWSTR caption;
    short x;
    short y;
    short width;
    short height;
    DWORD style;
    DWORD exStyle;
    std::span<const DialogControl> controls;
};

using LPCDLGTEMPLATEW = const DialogTemplate*;
