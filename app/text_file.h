// Reading a small text file (a calibration, a log) whole, for the readers that parse it.
#pragma once

#include "platform/platform.h"

// The file's bytes with a NUL after them, to be released with std::free, and their count in
// `length` when given; null when the file cannot be opened or read whole, or has more than
// `largest` bytes.
char* ReadTextFile(LPCWSTR path, DWORD* length = nullptr, DWORD largest = INVALID_FILE_SIZE - 1);
