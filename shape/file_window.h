// A file of a shapefile set seen through a window that moves along it: only the part being
// read is held, in a buffer of the window's own, so the memory of a load does not grow with the
// set. The parts are read with positioned reads, never mapped: a file that another program cuts
// short while it is read gives a failed read, not a fault. A window can also lie over bytes
// already in memory, which it then shows whole.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/byte_view.h"

struct FileWindow {
    HANDLE file;         // null for bytes in memory
    int64_t size;        // of the whole file when it was opened
    BYTE* buffer;        // the window's own, std::malloc'ed; null for bytes in memory
    int64_t capacity;    // of the buffer
    const BYTE* view;    // the part held (in the buffer, or the bytes in memory)
    int64_t viewOffset;  // its place in the file
    int64_t viewLength;
};

// The least a window reads at a time: the records of a set are read one after another, so a
// window holds many and moves seldom, and what it holds is still in the cache when it is walked.
constexpr int64_t kWindowLength = 256 << 10;

// FALSE, holding nothing, when the file cannot be opened or sized.
BOOL OpenFileWindow(LPCWSTR path, FileWindow* window);
FileWindow MemoryWindow(ByteView bytes);

// The `length` bytes from file offset `offset`, valid until the next call on this window;
// FALSE when they pass the end the file had when it was opened, or the file no longer holds
// them all (it was cut short since), or the buffer for a part longer than the window cannot be
// had.
BOOL WindowBytes(FileWindow* window, int64_t offset, int64_t length, ByteView* bytes);

// Closes the file and frees the buffer; the window is emptied.
void CloseFileWindow(FileWindow* window);
