#include "map/calibration_dialog.h"

#include "app/app_state.h"
#include "map/calibration_file.h"

BOOL LoadCalibrationOrReport(LPCWSTR path) {
    if (LoadCalibration(path)) return TRUE;
    MessageBoxW(appState.mainWindow, u"can't read ndx file", u"Error", MB_OK);
    return FALSE;
}
