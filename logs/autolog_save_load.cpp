/*
 * Saves the autolog store to a chosen file and loads one back, as GPX or in the autolog's own text
 * form, whichever the path's ending picks. Saving builds the whole text in memory before the file
 * on disk is replaced. Loading reads the whole file, hands it to the parser of its form and then
 * starts the journal again, so that it matches the store.
 */
#include "logs/autolog_save_load.h"

#include <cstdlib>

#include "base/app_state.h"
#include "logs/autolog_file.h"
#include "logs/autolog_gpx.h"
#include "logs/autolog_journal.h"
#include "logs/gpx_format.h"
#include "logs/gpx_reader.h"
#include "platform/files/atomic_file.h"

namespace {

BOOL Fail(HWND owner, LPCWSTR text) {
    MessageBoxW(owner, text, u"Error", MB_OK);
    return FALSE;
}

}  // namespace

BOOL SaveAutolog(HWND owner, LPCWSTR path) {
    if (appState.logCount == 0) {
        MessageBoxW(owner, u"no data to save!", u"autolog", MB_OK);
        return Fail(owner, u"can't write autolog file");
    }
    const bool gpx = IsGpxPath(path);
    const int32_t budget =
        gpx ? AutologGpxBudget(appState.logCount) : AutologTextBudget(appState.logCount);
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(budget), 1));
    // A failed allocation takes the same -1 with which WriteAutologGpx refuses, so the one test of
    // the length below also keeps a null text from reaching ReplaceFileWhole.
    const int32_t length = text == nullptr ? -1
                           : gpx           ? WriteAutologGpx(text, budget)
                                           : WriteAutologFile(text, budget);
    const BOOL written =
        length >= 0 && ReplaceFileWhole(path, text, static_cast<DWORD>(length)) ? TRUE : FALSE;
    std::free(text);
    return written ? TRUE : Fail(owner, u"can't write autolog file");
}

BOOL LoadAutolog(HWND owner, LPCWSTR path) {
    const bool gpx = IsGpxPath(path);
    DWORD length = 0;
    char* text = reinterpret_cast<char*>(
        ReadFileWhole(path, gpx ? kLargestGpxFile : kMostAutologFileBytes, &length));
    if (text == nullptr) return Fail(owner, u"can't read autolog file");
    const BOOL read = gpx ? ReadAutologGpx(owner, text, static_cast<int32_t>(length))
                          : ReadAutologFile(owner, text);
    std::free(text);
    // A refused file left the store as it was, but for an empty text file, which empties it.
    if (read || (!gpx && appState.logCount == 0)) RestartAutologJournal();
    return read ? TRUE : Fail(owner, u"can't read autolog file");
}
