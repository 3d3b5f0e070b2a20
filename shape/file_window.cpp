/*
 * Serves byte ranges of a file from one heap buffer refilled by positioned reads, or straight from
 * bytes in memory. WindowBytes checks a request against the size recorded at opening, answers from
 * the part held when it can, and otherwise has Fill replace that part. A refill overwrites or
 * frees the buffer, so a view handed out earlier dies with it. A null file handle marks a window
 * over memory, which is neither refilled nor closed.
 */
#include "shape/file_window.h"

#include <cstdlib>

namespace {

// Reads the file's bytes [offset, offset + want) into the buffer, grown first when they do not
// fit; FALSE, holding nothing, when fewer than `need` of them come.
BOOL Fill(FileWindow* window, int64_t offset, int64_t want, int64_t need) {
    // Emptied before anything can fail, so that no later request is answered from a buffer already
    // freed or partly overwritten.
    window->view = nullptr;
    window->viewOffset = 0;
    window->viewLength = 0;
    if (want > window->capacity) {
        std::free(window->buffer);
        window->buffer = static_cast<BYTE*>(std::malloc(static_cast<size_t>(want)));
        window->capacity = window->buffer == nullptr ? 0 : want;
        if (window->buffer == nullptr) return FALSE;
    }
    // Every file of a set is below 2 GB, so `want` fits one read.
    OVERLAPPED at{static_cast<DWORD>(offset & 0xFFFFFFFF), static_cast<DWORD>(offset >> 32)};
    DWORD got = 0;
    if (!ReadFile(window->file, window->buffer, static_cast<DWORD>(want), &got, &at) ||
        got < need) {
        return FALSE;
    }
    window->view = window->buffer;
    window->viewOffset = offset;
    window->viewLength = got;
    return TRUE;
}

}  // namespace

BOOL OpenFileWindow(LPCWSTR path, FileWindow* window) {
    *window = FileWindow{};
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    if (low == INVALID_FILE_SIZE) {
        CloseHandle(file);
        return FALSE;
    }
    window->file = file;
    window->size = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return TRUE;
}

FileWindow MemoryWindow(ByteView bytes) {
    // The whole range counts as held from the start, so a request inside it never needs Fill.
    return {nullptr, bytes.size, nullptr, 0, bytes.data, 0, bytes.size};
}

BOOL WindowBytes(FileWindow* window, int64_t offset, int64_t length, ByteView* bytes) {
    // Subtracting from the size, once the offset is known to lie within it, avoids a sum that
    // could overflow.
    if (offset < 0 || length < 0 || offset > window->size || length > window->size - offset) {
        return FALSE;
    }
    if (length == 0) {  // nothing to read, wherever the window stands
        *bytes = {window->view, 0};
        return TRUE;
    }
    if (offset < window->viewOffset || offset + length > window->viewOffset + window->viewLength) {
        if (window->file == nullptr) return FALSE;
        // In a 300000-byte file, 32 bytes at offset 290000 are first widened to 262144, then cut
        // to the 10000 that remain.
        int64_t want = length < kWindowLength ? kWindowLength : length;
        if (want > window->size - offset) want = window->size - offset;
        if (!Fill(window, offset, want, length)) return FALSE;
    }
    bytes->data = window->view + (offset - window->viewOffset);
    bytes->size = length;
    return TRUE;
}

void CloseFileWindow(FileWindow* window) {
    if (window->file != nullptr) CloseHandle(window->file);
    std::free(window->buffer);
    *window = FileWindow{};
}
