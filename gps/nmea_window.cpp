#include "gps/nmea_window.h"

#include "base/app_state.h"
#include "base/dialog_launcher.h"
#include "resources/command_ids.h"

namespace {

template <size_t N>
int32_t WideLength(const WCHAR (&text)[N]) {
    int32_t length = 0;
    while (length < static_cast<int32_t>(N) && text[length] != 0) ++length;
    return length;
}

// Appends `text` up to its terminator or its end, as much as fits, and terminates `field`.
template <size_t N, size_t M>
void AppendWide(WCHAR (&field)[N], int32_t& length, const WCHAR (&text)[M]) {
    for (size_t i = 0; i < M && text[i] != 0 && length < static_cast<int32_t>(N) - 1; ++i) {
        field[length++] = text[i];
    }
    field[length] = 0;
}

BOOL AppendSnapshot(HWND dialog) {
    int32_t length = WideLength(appState.nmeaLogText);
    if (length >= kNmeaLogLimit) {
        // The edit box stays empty; "Clear" makes room again.
        MessageBoxW(dialog, u"Buffer full, Clear!", u"Error", MB_OK);
        return FALSE;
    }
    AppendWide(appState.nmeaLogText, length, appState.nmeaText);
    AppendWide(appState.nmeaLogText, length, u" ");
    SetDlgItemTextW(dialog, IDC_NMEA_TEXT, appState.nmeaLogText);
    return TRUE;
}

}  // namespace

BOOL NmeaWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            CentreDialog(dialog);
            return AppendSnapshot(dialog);
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    EndDialog(dialog, IDOK);
                    return TRUE;
                case IDC_NMEA_CLEAR:
                    appState.nmeaLogText[0] = 0;
                    SetDlgItemTextW(dialog, IDC_NMEA_TEXT, appState.nmeaLogText);
                    return FALSE;
                default:
                    // The system's cancel among them: the window closes only through "OK".
                    return FALSE;
            }
        default:
            return FALSE;
    }
}
