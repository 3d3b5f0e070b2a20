// A file of a shapefile set seen through a window that moves along it: only the part being
// read is mapped, so the memory of a load does not grow with the set. A window can also lie
// over bytes already in memory, which it then shows whole.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "shape/byte_view.h"

struct FileWindow {
    HANDLE mapping;      // null for bytes in memory
    int64_t size;        // of the whole file
    const BYTE* view;    // the part mapped (or the bytes in memory)
    int64_t viewOffset;  // its place in the file
    int64_t viewLength;
};

// The least a window maps at a time: the records of a set are read one after another, so a
// window holds many and moves seldom.
constexpr int64_t kWindowLength = 4 << 20;

// FALSE, holding nothing, when the file cannot be opened, sized or mapped.
BOOL OpenFileWindow(LPCWSTR path, FileWindow* window);
FileWindow MemoryWindow(ByteView bytes);

// The `length` bytes from file offset `offset`, valid until the next call on this window;
// FALSE when they pass the end of the file or cannot be mapped.
BOOL WindowBytes(FileWindow* window, int64_t offset, int64_t length, ByteView* bytes);

// Unmaps the view and closes the mapping; the window is emptied.
void CloseFileWindow(FileWindow* window);
