#include "resources/vela5/manual_log_dialog.h"

#include "resources/vela5/command_ids.h"

namespace {

// Return makes a new line in the notebook instead of pressing "OK".
constexpr DialogControl manualLogControls[] = {
    {DialogControlKind::Edit, IDC_MANUAL_LOG_TEXT, nullptr, 7, 11, 111, 102,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {DialogControlKind::Button, IDOK, u"OK", 7, 116, 20, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_SAVE, u"Save", 33, 116, 21, 14, WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_READ, u"Read", 71, 116, 21, 14, WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_CLEAR, u"Clear", 98, 116, 20, 14, WS_TABSTOP},
};

constexpr DWORD kModalPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

}  // namespace

// Opens at (0, 0) of its owner; the procedure centres it.
const DialogTemplate manualLogDialog = {
    IDD_MANUAL_LOG, u"Manual log", 0, 0, 125, 137, kModalPopup, 0, manualLogControls,
};
