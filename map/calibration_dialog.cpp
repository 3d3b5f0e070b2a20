#include "map/calibration_dialog.h"

#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/number_text.h"
#include "map/calibration_file.h"
#include "map/world_calibration.h"

namespace {

// Widened byte by byte, as every text the program shows.
std::u16string TooFarText(double offPixels) {
    char figure[32];
    if (FormatFixed(figure, sizeof figure, offPixels, 1) < 0) std::strcpy(figure, "many");
    char most[32];
    FormatFixed(most, sizeof most, kMostPixelsOff, 0);
    const std::string text = std::string(
                                 "map too large for two calibration points: its corners "
                                 "would be off by ") +
                             figure + " pixels (at most " + most + ")";
    return std::u16string(text.begin(), text.end());
}

}  // namespace

BOOL LoadCalibrationOrReport(LPCWSTR path) {
    double offPixels = 0;
    const int32_t status = ReadCalibrationFile(path, &offPixels);
    if (status == kCalibrationLoaded) return TRUE;
    if (status == kCalibrationTooFar) {
        MessageBoxW(appState.mainWindow, TooFarText(offPixels).c_str(), u"Error", MB_OK);
    } else {
        MessageBoxW(appState.mainWindow, u"can't read ndx file", u"Error", MB_OK);
    }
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
