/*
 * Measures, extends and encodes a notebook in a fixed buffer owned by the caller, in which the
 * first NUL ends the text.
 */
#include "logs/manual_log_text.h"

#include <cstdio>

int32_t ManualLogLength(const WCHAR* notebook, int32_t capacity) {
    int32_t length = 0;
    while (length < capacity && notebook[length] != 0) ++length;
    return length;
}

void AppendManualLogEntry(WCHAR* notebook, int32_t capacity, int32_t number,
                          const WCHAR* position) {
    int32_t length = ManualLogLength(notebook, capacity);
    // Without a terminator the buffer is full, and nothing is written.
    if (length >= capacity) return;
    char digits[16];  // "-2147483648) " is 13 characters
    std::snprintf(digits, sizeof digits, "%d) ", number);
    // Both loops stop at capacity - 1, which leaves the last element for the terminator.
    for (const char* d = digits; *d != 0 && length < capacity - 1; ++d) notebook[length++] = *d;
    for (const WCHAR* p = position; *p != 0 && length < capacity - 1; ++p) notebook[length++] = *p;
    notebook[length] = 0;
}

int32_t EncodeManualLog(const WCHAR* notebook, int32_t length, BYTE* bytes) {
    // A code above 0xFF loses its high byte: 0x20AC is stored as 0xAC.
    for (int32_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(notebook[i] & 0xFF);
    return length;
}

BOOL AppendManualLogBytes(WCHAR* notebook, int32_t capacity, const BYTE* bytes, int64_t count) {
    const int32_t length = ManualLogLength(notebook, capacity);
    // Compares the full byte count, even if an early NUL would have made the text fit.
    if (length >= capacity || count < 0 || count > capacity - 1 - length) return FALSE;
    int32_t end = length;
    for (int64_t i = 0; i < count && bytes[i] != 0; ++i) notebook[end++] = bytes[i];
    notebook[end] = 0;
    return TRUE;
}
