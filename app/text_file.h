// Reading a small text file (a calibration, a log) whole, for the readers that parse it.
#pragma once

#include "platform/platform.h"

// The file's bytes with a NUL after them, to be released with std::free; null when the file
// cannot be opened or read whole.
char* ReadTextFile(LPCWSTR path);
