// Replacing a whole file so that a failed write never leaves it half written.
#pragma once

#include "platform/win_types.h"

// Writes `count` bytes to a new file in the folder of `path`, flushes it to the disk and
// renames it over `path`. On any failure the new file is removed and whatever `path` held
// before is left as it was. A file replaced keeps its permission bits.
BOOL ReplaceFileWhole(LPCWSTR path, const void* bytes, DWORD count);
