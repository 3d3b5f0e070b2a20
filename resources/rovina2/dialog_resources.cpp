/*
 * Describes the six dialogs of this edition as constant data. Each template in editionDialogs
 * gives a dialog's number, caption, place, size and styles and refers to one of the control arrays
 * above it. The edition's resource module takes the whole table, so a template is found by its IDD
 * number and a control by the identifier in its row. Rows with IDC_STATIC share one identifier and
 * can't be told apart that way.
 */
#include "resources/rovina2/dialog_resources.h"

#include "resources/rovina2/command_ids.h"

namespace {

// Shared by the five dialogs other than About, which leaves out WS_SYSMENU and DS_MODALFRAME.
constexpr DWORD kModalPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// There is no button here: the template's WS_EX_CAPTIONOKBTN asks for an OK button in the caption
// instead. The icon's row has no text and gives IDI_ICON after a zero style.
constexpr DialogControl aboutControls[] = {
    {DialogControlKind::Icon, IDC_STATIC, nullptr, 13, 13, 20, 20, 0, IDI_ICON},
    {DialogControlKind::Static, IDC_STATIC, u"rovina Version 0.1", 38, 10, 70, 8},
    {DialogControlKind::Static, IDC_STATIC, u"A moving map for GPS", 38, 22, 70, 8},
    {DialogControlKind::Static, IDC_STATIC, u"Maps, logs and shapes", 38, 34, 70, 8},
};

// "Clear" carries the cancel identifier; return makes a new line instead of pressing "OK".
constexpr DialogControl nmeaControls[] = {
    {DialogControlKind::Button, IDOK, u"OK", 7, 77, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DialogControlKind::Button, IDC_NMEA_CLEAR, u"Clear", 78, 77, 50, 14, WS_TABSTOP},
    {DialogControlKind::Edit, IDC_NMEA_TEXT, nullptr, 7, 0, 121, 75,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL},
};

// The rows are not in the order seen on screen, which by x is OK at 7, Save at 41, Read at 70 and
// Clear at 102. On Windows the tab key follows the rows, so reordering them changes how focus
// moves.
constexpr DialogControl manualLogControls[] = {
    {DialogControlKind::Button, IDOK, u"OK", 7, 78, 24, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_CLEAR, u"Clear", 102, 78, 24, 14, WS_TABSTOP},
    {DialogControlKind::Edit, IDC_MANUAL_LOG_TEXT, nullptr, 7, 0, 119, 76,
     ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_BORDER | WS_VSCROLL | WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_SAVE, u"Save", 41, 78, 23, 14, WS_TABSTOP},
    {DialogControlKind::Button, IDC_MANUAL_LOG_READ, u"Read", 70, 78, 22, 14, WS_TABSTOP},
};

// The answers come back as the system's IDYES and IDNO, so the confirmations need no identifiers
// of their own. Yes is the default button, which return presses on Windows.
constexpr DialogControl saveAutologControls[] = {
    {DialogControlKind::Static, IDC_STATIC, u"Save autolog data?", 7, 7, 77, 20},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 34, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 58, 34, 26, 14},
};

// The prompt runs from 7 to 42 and the buttons start at 43, so a longer text needs the buttons and
// the template's height moved too.
constexpr DialogControl loadAutologControls[] = {
    {DialogControlKind::Static, IDC_STATIC,
     u"Load autolog file? This will erase the current logged data.", 7, 7, 80, 35},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 43, 25, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 62, 43, 25, 14},
};

// The prompt ends at 44, above buttons at 47 that end at 61, leaving 7 below them in the height of
// 68.
constexpr DialogControl loadShapeControls[] = {
    {DialogControlKind::Static, IDC_STATIC,
     u"Load shape file? You can keep loading many layers of shape files sequentially.", 7, 7, 83,
     37},
    {DialogControlKind::Button, IDYES, u"Yes", 7, 47, 30, 14, BS_DEFPUSHBUTTON},
    {DialogControlKind::Button, IDNO, u"No", 60, 47, 30, 14},
};

}  // namespace

// Every template opens at (0, 0) of its owner; the procedures centre the dialogs themselves.
const DialogTemplate editionDialogs[6] = {
    {IDD_ABOUT, u"About rovina2", 0, 0, 115, 59, WS_POPUP | WS_CAPTION, WS_EX_CAPTIONOKBTN,
     aboutControls},
    {IDD_NMEA, u"NMEA output", 0, 0, 135, 91, kModalPopup, 0, nmeaControls},
    {IDD_MANUAL_LOG, u"Manual log", 0, 0, 133, 94, kModalPopup, 0, manualLogControls},
    {IDD_SAVE_AUTOLOG, u"Dialog", 0, 0, 91, 55, kModalPopup, 0, saveAutologControls},
    {IDD_LOAD_AUTOLOG, u"Dialog", 0, 0, 94, 64, kModalPopup, 0, loadAutologControls},
    {IDD_LOAD_SHAPE, u"Dialog", 0, 0, 97, 68, kModalPopup, 0, loadShapeControls},
};
