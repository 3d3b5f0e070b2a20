#include "logs/autolog_save_load.h"

#include <cstdlib>

#include "app/app_state.h"
#include "logs/autolog_file.h"
#include "platform/atomic_file.h"

namespace {

BOOL Fail(HWND owner, LPCWSTR text) {
    MessageBoxW(owner, text, u"Error", MB_OK);
    return FALSE;
}

// The file's bytes with a NUL after them, to be freed; null when it cannot be read whole.
char* ReadWholeFile(LPCWSTR path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD size = GetFileSize(file, nullptr);
    char* text = size == INVALID_FILE_SIZE
                     ? nullptr
                     : static_cast<char*>(std::calloc(static_cast<size_t>(size) + 1, 1));
    DWORD got = 0;
    if (text != nullptr && !ReadFile(file, text, size, &got, nullptr)) {
        std::free(text);
        text = nullptr;
    }
    CloseHandle(file);
    if (text != nullptr) text[got] = 0;
    return text;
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
    char* text = ReadWholeFile(path);
    if (text == nullptr) return Fail(owner, u"can't read autolog file");
    const BOOL read = ReadAutologFile(owner, text);
    std::free(text);
    return read ? TRUE : Fail(owner, u"can't read autolog file");
}
