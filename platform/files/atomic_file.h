// Replacing a whole file so that a failed write never leaves it half written.
#pragma once

#include "platform/win_types.h"

// Writes `count` bytes to a new file in the folder of `path`, flushes it to the disk, renames it
// over `path` and flushes the folder; TRUE only once all of that is done. On any failure the
// new file is removed and whatever `path` held before is left as it was. A symbolic link is
// followed to the file it names (a dangling one creates it), so the link stays a link. A file
// replaced keeps its permission bits, and its owner where the process may give files away.
// Refuses a name that is a FIFO, a device or a folder, and a folder the process may not write
// (the file is then left as it was even when the file itself is writable).
BOOL ReplaceFileWhole(LPCWSTR path, const void* bytes, DWORD count);
