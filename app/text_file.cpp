/*
 * Reads a whole file into one zeroed heap block with a spare byte for the NUL, and closes the
 * handle on every path once it is open.
 */
#include "app/text_file.h"

#include <cstdlib>

char* ReadTextFile(LPCWSTR path, DWORD* length, DWORD largest) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD size = GetFileSize(file, nullptr);
    char* text = size == INVALID_FILE_SIZE || size > largest
                     ? nullptr
                     : static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    DWORD got = 0;
    if (text != nullptr && !ReadFile(file, text, size, &got, nullptr)) {
        std::free(text);
        text = nullptr;
    }
    CloseHandle(file);
    // The count actually read, not the size asked for, places the NUL.
    if (text != nullptr) text[got] = 0;
    if (length != nullptr) *length = got;
    return text;
}
