/*
 * Moves the notebook between appState.manualLogText and a file picked in a dialog. After
 * ChooseLogFile both directions branch on the name: GPX goes through the waypoint functions, other
 * names through the plain byte form. Each builds or loads the whole file in memory before it
 * changes anything, and failures go through Fail, whose FALSE is the result.
 */
#include "logs/manual_log_file.h"

#include <algorithm>
#include <cstdlib>

#include "base/app_state.h"
#include "logs/gpx_format.h"
#include "logs/gpx_reader.h"
#include "logs/manual_log_gpx.h"
#include "logs/manual_log_text.h"
#include "platform/files/atomic_file.h"

// The functions here pass kManualLogCapacity as the size of this buffer, so the two must stay
// equal.
static_assert(sizeof AppState::manualLogText / sizeof(WCHAR) == kManualLogCapacity);

namespace {

BOOL Fail(HWND owner, LPCWSTR text) {
    MessageBoxW(owner, text, u"Error", MB_OK);
    return FALSE;
}

// `path` is both the name offered and the place for the choice, so it must hold 260 characters.
BOOL ChooseLogFile(HWND owner, LPWSTR path, DWORD flags) {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = owner;
    // The literal's own NUL ends the list.
#if EDITION_ROVINA2
    request.lpstrFilter = u"(*.txt)\0*.txt\0(*.ndx)\0*.ndx\0(*.gpx)\0*.gpx\0All files\0*\0";
#else
    request.lpstrFilter =
        u"(*.txt)\0*.txt\0(*.TXT)\0*.TXT\0(*.ndx)\0*.ndx\0(*.gpx)\0*.gpx\0All files\0*\0";
#endif
    request.lpstrFile = path;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = flags;
    request.lpstrDefExt = u"";
    return GetOpenFileNameW(&request);
}

}  // namespace

BOOL WriteManualLog(HWND owner) {
    if (!ChooseLogFile(owner, appState.logWritePath, OFN_EXPLORER | OFN_CREATEPROMPT)) {
#if EDITION_ROVINA2
        return FALSE;  // a cancelled save is silent
#else
        return Fail(owner, u"can't open log file");
#endif
    }
    const int32_t length = ManualLogLength(appState.manualLogText, kManualLogCapacity);
    const bool gpx = IsGpxPath(appState.logWritePath);
    // The plain form takes one byte a character; the extra one keeps the size above zero for an
    // empty notebook, where malloc(0) may return null and look like a failure.
    const int32_t budget = gpx ? ManualLogGpxBudget(length) : length + 1;
    BYTE* bytes = static_cast<BYTE*>(std::malloc(static_cast<size_t>(budget)));
    BOOL written = FALSE;
    if (bytes != nullptr) {
        const int32_t count = gpx ? WriteManualLogGpx(appState.manualLogText, length,
                                                      reinterpret_cast<char*>(bytes), budget)
                                  : EncodeManualLog(appState.manualLogText, length, bytes);
        // A count of -1 means the GPX was not made, and the chosen file is then not touched.
        written =
            count >= 0 && ReplaceFileWhole(appState.logWritePath, bytes, static_cast<DWORD>(count));
    }
    std::free(bytes);
    return written ? TRUE : Fail(owner, u"can't write log file");
}

BOOL ReadManualLog(HWND owner) {
    if (!ChooseLogFile(owner, appState.logReadPath, OFN_EXPLORER | OFN_FILEMUSTEXIST)) {
        return Fail(owner, u"can't open log file");
    }
    if (IsGpxPath(appState.logReadPath)) {
        DWORD length = 0;
        BYTE* text = ReadFileWhole(appState.logReadPath, kLargestGpxFile, &length);
        const BOOL read =
            text != nullptr &&
            AppendManualLogGpx(appState.manualLogText, kManualLogCapacity,
                               reinterpret_cast<const char*>(text), static_cast<int32_t>(length));
        std::free(text);
        return read ? TRUE : Fail(owner, u"can't read log file");
    }
    // A file larger than the room left is refused before anything is read or allocated.
    const int32_t room = std::max(
        kManualLogCapacity - 1 - ManualLogLength(appState.manualLogText, kManualLogCapacity), 0);
    DWORD got = 0;
    // With 39000 characters in use the limit is 40000 - 1 - 39000 = 999 bytes. A notebook without
    // a terminator would give -1, which the max turns into 0.
    BYTE* bytes = ReadFileWhole(appState.logReadPath, static_cast<DWORD>(room), &got);
    const BOOL read = bytes != nullptr &&
                      AppendManualLogBytes(appState.manualLogText, kManualLogCapacity, bytes, got);
    std::free(bytes);
    return read ? TRUE : Fail(owner, u"can't read log file");
}
