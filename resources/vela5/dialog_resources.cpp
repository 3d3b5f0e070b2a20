/*
 * Describes five of this edition's dialogs as constant data: control arrays first, then the
 * templates that refer to them. The manual log's template is kept apart in manual_log_dialog.cpp,
 * and edition_resources.cpp joins it to these in the one table that is searched. That file names
 * the five entries one by one and asserts their count, so a new template here must be added there
 * and to the size in the header.
 */
#include "resources/vela5/dialog_resources.h"

#include "resources/vela5/command_ids.h"

namespace {

constexpr DWORD kModalPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// With no button among the controls, About relies on the OK button its template asks for in the
// caption.
constexpr DialogControl aboutControls[] = {
    {DialogControlKind::Icon, IDC_STATIC, nullptr, 11, 17, 20, 20, 0, IDI_ICON},
    {DialogControlKind::Static, IDC_STATIC, u"ROVINA Version 0.1", 40, 10, 70, 10},
    {DialogControlKind::Static, IDC_STATIC, u"A moving map for GPS", 40, 22, 85, 10},
    {DialogControlKind::Static, IDC_STATIC, u"Maps, logs and shapes", 40, 34, 85, 10},
};

// The text is read-only, so there is no ES_WANTRETURN as in rovina2, where the person can type
// into this window.
constexpr DialogControl nmeaControls[] = {
    {DialogControlKind::Button, IDOK, u"OK", 7, 113, 25, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DialogControlKind::Button, IDC_NMEA_CLEAR, u"Clear", 102, 113, 24, 14, WS_TABSTOP},
    {DialogControlKind::Edit, IDC_NMEA_TEXT, nullptr, 7, 7, 119, 100,
     ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
};

// The buttons sit 7 from either side: Yes starts at 7, and No runs from 59 to 84 in a width of 91.
constexpr DialogControl saveAutologControls[] = {
    {DialogControlKind::Static, IDC_SAVE_PROMPT, u"Save autolog data?", 7, 7, 77, 20},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 34, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 59, 34, 25, 14},
};

constexpr DialogControl loadAutologControls[] = {
    {DialogControlKind::Static, IDC_STATIC,
     u"Load autolog file? This will erase the current logged data.", 7, 7, 77, 28},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 44, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 59, 44, 25, 14},
};

// The longest prompt, wrapped within 76 by 38. It ends at 45, one above the buttons, so more text
// needs a taller template.
constexpr DialogControl loadShapeControls[] = {
    {DialogControlKind::Static, IDC_STATIC,
     u"Load shape file? You can keep loading many layers of shape files sequentially.", 7, 7, 76,
     38},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 46, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 58, 46, 25, 14},
};

}  // namespace

// Every template opens at (0, 0) of its owner; the procedures that centre do so themselves.
const DialogTemplate editionDialogs[5] = {
    {IDD_ABOUT, u"About vela5", 0, 0, 131, 56, WS_POPUP | WS_CAPTION, WS_EX_CAPTIONOKBTN,
     aboutControls},
    {IDD_NMEA, u"NMEA output", 0, 0, 133, 134, kModalPopup, 0, nmeaControls},
    {IDD_SAVE_AUTOLOG, u"Dialog", 0, 0, 91, 55, kModalPopup, 0, saveAutologControls},
    {IDD_LOAD_AUTOLOG, u"Dialog", 0, 0, 91, 65, kModalPopup, 0, loadAutologControls},
    {IDD_LOAD_SHAPE, u"Dialog", 0, 0, 90, 63, kModalPopup, 0, loadShapeControls},
};
