#include "logs/autolog_save_load.h"

#include <cstdlib>

#include "app/app_state.h"
#include "app/text_file.h"
#include "logs/autolog_file.h"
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
    const int32_t budget = AutologTextBudget(appState.logCount);
    char* text = static_cast<char*>(std::calloc(static_cast<size_t>(budget), 1));
    const int32_t length = text != nullptr ? WriteAutologFile(text, budget) : -1;
    const BOOL written =
        length >= 0 && ReplaceFileWhole(path, text, static_cast<DWORD>(length)) ? TRUE : FALSE;
    std::free(text);
    return written ? TRUE : Fail(owner, u"can't write autolog file");
}

BOOL LoadAutolog(HWND owner, LPCWSTR path) {
    char* text = ReadTextFile(path, kMostAutologFileBytes);
    if (text == nullptr) return Fail(owner, u"can't read autolog file");
    const BOOL read = ReadAutologFile(owner, text);
    std::free(text);
    return read ? TRUE : Fail(owner, u"can't read autolog file");
}
