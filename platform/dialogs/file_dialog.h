// The open-file dialog: a modal window that the front end answers with a name or a cancel.
#pragma once

#include "platform/win_types.h"

constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

struct OPENFILENAMEW {
    DWORD lStructSize;
    HWND hwndOwner;
    // Label and pattern in turn, each NUL-terminated, the list ended by one more NUL.
    LPCWSTR lpstrFilter;
    // The caller's buffer of nMaxFile characters: the name offered, then the name chosen.
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    LPCWSTR lpstrDefExt;
};

// Non-zero when a name was confirmed; it is then in lpstrFile. Zero after a cancel, and for a
// name that does not fit in nMaxFile characters with its terminator (the buffer is unchanged).
BOOL GetOpenFileNameW(OPENFILENAMEW* request);
