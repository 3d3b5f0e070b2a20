#include "logs/autolog_file_dialog.h"

#include "base/app_state.h"
#include "logs/autolog_save_load.h"

namespace {

// Saving as well as loading goes through the open-file dialog, which may name a new file.
BOOL ChooseAutologFile(HWND owner) {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = owner;
    // The literal's own NUL ends the list.
    request.lpstrFilter = u"(*.txt)\0*.txt\0(*.gpx)\0*.gpx\0All files\0*\0";
    request.lpstrFile = appState.autologPath;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_CREATEPROMPT;
    request.lpstrDefExt = u"";
    if (GetOpenFileNameW(&request)) return TRUE;
    MessageBoxW(owner, u"can't open autolog file", u"Error", MB_OK);
    return FALSE;
}

}  // namespace

BOOL SaveAutologToChosenFile(HWND owner) {
    if (!ChooseAutologFile(owner)) return FALSE;
    return SaveAutolog(owner, appState.autologPath);
}

BOOL LoadAutologFromChosenFile(HWND owner) {
    if (!ChooseAutologFile(owner)) return FALSE;
    return LoadAutolog(owner, appState.autologPath);
}
