/*
 * Serves byte ranges of a file while keeping one view of it mapped. WindowBytes answers from the
 * current view when it can, and otherwise replaces it with one around the range asked for. Windows
 * over memory take the same path, but their null mapping keeps them from being mapped or unmapped.
 */
#include "shape/file_window.h"

namespace {

void Unmap(FileWindow* window) {
    if (window->mapping != nullptr && window->view != nullptr) UnmapViewOfFile(window->view);
    window->view = nullptr;
    window->viewOffset = 0;
    window->viewLength = 0;
}

}  // namespace

BOOL OpenFileWindow(LPCWSTR path, FileWindow* window) {
    *window = FileWindow{};
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD high = 0;
    const DWORD low = GetFileSize(file, &high);
    // Zero sizes map the file's full length; an empty file cannot be mapped, so opening it fails.
    HANDLE mapping = low == INVALID_FILE_SIZE
                         ? nullptr
                         : CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);  // the mapping keeps what it needs of the file
    if (mapping == nullptr) return FALSE;
    window->mapping = mapping;
    window->size = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
    return TRUE;
}

FileWindow MemoryWindow(ByteView bytes) {
    return {nullptr, bytes.size, bytes.data, 0, bytes.size};
}

BOOL WindowBytes(FileWindow* window, int64_t offset, int64_t length, ByteView* bytes) {
    if (offset < 0 || length < 0 || offset > window->size || length > window->size - offset) {
        return FALSE;
    }
    if (offset < window->viewOffset || offset + length > window->viewOffset + window->viewLength) {
        if (window->mapping == nullptr) return FALSE;
        // This also zeroes the view's length, so if the mapping below fails, no later call is
        // served from the old view.
        Unmap(window);
        // MapViewOfFile accepts only offsets that are multiples of the allocation granularity, so
        // the view may start before the bytes asked for.
        const int64_t start = offset - offset % FILE_VIEW_GRANULARITY;
        int64_t mapped = offset + length - start;
        // For 10 bytes at offset 0 of a 1000-byte file, `mapped` goes from 10 to 4194304 and then
        // back to 1000.
        if (mapped < kWindowLength) mapped = kWindowLength;
        if (mapped > window->size - start) mapped = window->size - start;
        // Nothing to map for an empty part at the end of the file.
        if (mapped > 0) {
            const void* view =
                MapViewOfFile(window->mapping, FILE_MAP_READ, static_cast<DWORD>(start >> 32),
                              static_cast<DWORD>(start & 0xFFFFFFFF), static_cast<size_t>(mapped));
            if (view == nullptr) return FALSE;
            window->view = static_cast<const BYTE*>(view);
        }
        window->viewOffset = start;
        window->viewLength = mapped;
    }
    bytes->data = window->view + (offset - window->viewOffset);
    bytes->size = length;
    return TRUE;
}

void CloseFileWindow(FileWindow* window) {
    Unmap(window);
    if (window->mapping != nullptr) CloseHandle(window->mapping);
    *window = FileWindow{};
}
