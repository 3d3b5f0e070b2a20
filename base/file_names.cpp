/*
 * Takes paths apart at their last "/" and last dot, and builds sibling names and copies in fixed
 * buffers. Both extension functions rely on one scan for the dot, so they agree on what an
 * extension is.
 */
#include "base/file_names.h"

namespace {

// Where the extension's dot of the last name is, or -1; `length` is the path's length.
int32_t ExtensionDot(LPCWSTR path, int32_t* length) {
    int32_t dot = -1;
    int32_t n = 0;
    for (; path[n] != 0; ++n) {
        // A dot in a folder name does not count: "maps.d/town" has no extension.
        if (path[n] == u'/') dot = -1;
        if (path[n] == u'.') dot = n;
    }
    *length = n;
    // A name that starts with its only dot (".profile") has no extension.
    if (dot == 0 || (dot > 0 && path[dot - 1] == u'/')) dot = -1;
    return dot;
}

}  // namespace

BOOL ReplaceExtension(LPCWSTR path, const char* extension, WCHAR (&sibling)[kPathCapacity]) {
    int32_t length = 0;
    const int32_t dot = ExtensionDot(path, &length);
    const int32_t stem = dot >= 0 ? dot : length;
    int32_t at = 0;
    for (; at < stem; ++at) {
        // One place stays free for the terminator, so at most 259 characters fit. After FALSE,
        // sibling may hold an unterminated part of the name and must not be read.
        if (at + 1 >= kPathCapacity) return FALSE;
        sibling[at] = path[at];
    }
    if (at + 1 >= kPathCapacity) return FALSE;
    sibling[at++] = u'.';
    for (const char* c = extension; *c != 0; ++c) {
        if (at + 1 >= kPathCapacity) return FALSE;
        sibling[at++] = static_cast<WCHAR>(static_cast<unsigned char>(*c));
    }
    sibling[at] = 0;
    return TRUE;
}

void LowerExtension(LPCWSTR path, char (&extension)[8]) {
    extension[0] = 0;
    int32_t length = 0;
    const int32_t dot = ExtensionDot(path, &length);
    // Seven characters and the terminator fill the buffer: "geojson" fits, anything longer counts
    // as none.
    if (dot < 0 || length - dot - 1 > 7) return;
    int32_t k = 0;
    for (int32_t i = dot + 1; i < length; ++i) {
        WCHAR c = path[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
        extension[k++] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    extension[k] = 0;
}

BOOL CopyPath(LPCWSTR path, WCHAR (&buffer)[kPathCapacity]) {
    int32_t length = 0;
    // The whole path is measured before the first write, which is what keeps buffer unchanged on
    // failure.
    while (path[length] != 0) {
        if (length + 1 >= kPathCapacity) return FALSE;
        ++length;
    }
    for (int32_t i = 0; i <= length; ++i) buffer[i] = path[i];
    return TRUE;
}

int32_t FolderLength(LPCWSTR path) {
    int32_t folder = 0;
    for (int32_t n = 0; path[n] != 0; ++n) {
        // "maps/town.bmp" gives 5, so path + 5 is the bare name.
        if (path[n] == u'/') folder = n + 1;
    }
    return folder;
}
