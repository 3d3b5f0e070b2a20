/*
 * Loads text through ReadFileWhole; when a .prj read gives null, the path's attributes decide
 * `unreadable`.
 */
#include "base/text_file.h"

char* ReadTextFile(LPCWSTR path, DWORD mostBytes) {
    // Not passed on: callers find the end by the NUL.
    DWORD size = 0;
    return reinterpret_cast<char*>(ReadFileWhole(path, mostBytes, &size));
}

char* ReadPrjFile(LPCWSTR path, BOOL* unreadable) {
    char* text = ReadTextFile(path, kMostPrjBytes);
    *unreadable = text == nullptr && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    return text;
}
