// Reading a small text file (a calibration, a log, a coordinate system) whole, for the readers
// that parse it.
#pragma once

#include "platform/platform.h"

// The most a .prj file may hold: a coordinate system's text takes a few kilobytes at most.
constexpr DWORD kMostPrjBytes = 1 << 16;

// The file's bytes with a NUL after them, to be released with std::free; null when the file
// cannot be opened or read whole, is no regular file, or is longer than `mostBytes`, the most
// its reader can use (ReadFileWhole).
char* ReadTextFile(LPCWSTR path, DWORD mostBytes);

// The text of the .prj file at `path` (ReadTextFile, at most kMostPrjBytes). Null both without
// one and for one that cannot be read (larger than kMostPrjBytes, no regular file, not
// readable); `unreadable` tells the second from the first.
char* ReadPrjFile(LPCWSTR path, BOOL* unreadable);
