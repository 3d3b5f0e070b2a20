#include "map/calibration_dialog.h"

#include "app/app_state.h"
#include "map/calibration_file.h"

BOOL LoadCalibrationOrReport(LPCWSTR path) {
    if (LoadCalibration(path)) return TRUE;
    MessageBoxW(appState.mainWindow, u"can't read ndx file", u"Error", MB_OK);
    return FALSE;
}

BOOL OpenCalibrationDialog() {
    OPENFILENAMEW request{};
    request.lStructSize = 76;
    request.hwndOwner = appState.mainWindow;
    // The literal's own NUL ends the list.
#if EDITION_ROVINA2
    request.lpstrFilter = u"(*.ndx)\0*.ndx\0(*.txt)\0*.txt\0";
#else
    request.lpstrFilter = u"(*.ndx)\0*.ndx\0";
#endif
    request.lpstrFile = appState.calibrationPath;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameW(&request)) {
        MessageBoxW(appState.mainWindow, u"can't open ndx file", u"Error", MB_OK);
        return FALSE;
    }
    return LoadCalibrationOrReport(appState.calibrationPath);
}
