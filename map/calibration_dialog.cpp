/*
 * Asks for a calibration file, loads it and tells the person in a message box when that fails.
 * OpenCalibrationDialog prepares the file dialog from the image path in appState and passes the
 * chosen path to LoadCalibrationOrReport, which can also be called with a path already known. Both
 * return TRUE only when the calibration was loaded.
 */
#include "map/calibration_dialog.h"

#include <cstring>
#include <string>

#include "base/app_state.h"
#include "base/file_names.h"
#include "base/number_text.h"
#include "map/calibration_file.h"
#include "map/world_calibration.h"

namespace {

// Widened byte by byte, as every text the program shows.
std::u16string Widened(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// An offset of 12.5 gives "off by 12.5 pixels"; the limit is shown without decimals. A figure that
// FormatFixed cannot write becomes "many".
std::u16string TooFarText(double offPixels) {
    char figure[32];
    if (FormatFixed(figure, sizeof figure, offPixels, 1) < 0) std::strcpy(figure, "many");
    char most[32];
    FormatFixed(most, sizeof most, kMostPixelsOff, 0);
    const std::string text = std::string(
                                 "map too large for two calibration points: its corners "
                                 "would be off by ") +
                             figure + " pixels (at most " + most + ")";
    return Widened(text);
}

}  // namespace

BOOL LoadCalibrationOrReport(LPCWSTR path) {
    GeoreferenceFault fault{};
    const int32_t status = ReadCalibrationFile(path, &fault);
    if (status == kCalibrationLoaded) {
        // Without a full path the shown one is emptied, so that it cannot name an earlier file;
        // the calibration counts as loaded all the same.
        if (!GetFullPathNameW(path, kPathCapacity, appState.shownCalibrationPath, nullptr)) {
            appState.shownCalibrationPath[0] = 0;
        }
        return TRUE;
    }
    if (status == kCalibrationTooFar) {
        MessageBoxW(appState.mainWindow, TooFarText(fault.offPixels).c_str(), u"Error", MB_OK);
    } else if (status == kCalibrationGridMissing) {
        const std::string text = std::string(
                                     "can't read ndx file: its coordinate system needs "
                                     "the grid ") +
                                 fault.missingGrid + ", which is not installed";
        MessageBoxW(appState.mainWindow, Widened(text).c_str(), u"Error", MB_OK);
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
    request.lpstrFilter =
        u"(*.ndx)\0*.ndx\0(*.txt)\0*.txt\0(*.bpw *.bmpw *.wld)\0*.bpw;*.bmpw;*.wld\0"
        u"All files\0*\0";
#else
    request.lpstrFilter =
        u"(*.ndx)\0*.ndx\0"
        u"(*.wld *.bpw *.jgw *.gfw *.pgw *.tfw)\0*.wld;*.bpw;*.jgw;*.gfw;*.pgw;*.tfw\0"
        u"(*.tif *.tiff)\0*.tif;*.tiff\0All files\0*\0";
#endif
    // Beside the image just chosen: its folder, offering the calibration's own name there.
    WCHAR imageFolder[kPathCapacity] = {};
    // With no folder in the image path, lpstrInitialDir stays null and the calibration path is
    // left alone.
    const int32_t folderLength = FolderLength(appState.mapImagePath);
    if (folderLength > 0) {
        for (int32_t i = 0; i < folderLength; ++i) imageFolder[i] = appState.mapImagePath[i];
        const int32_t nameStart = FolderLength(appState.calibrationPath);
        WCHAR name[kPathCapacity];
        // A folder in lpstrFile would win over lpstrInitialDir, so only the file name is kept. It
        // goes through `name` because source and destination lie in the same buffer.
        if (nameStart > 0 && CopyPath(appState.calibrationPath + nameStart, name)) {
            CopyPath(name, appState.calibrationPath);
        }
        request.lpstrInitialDir = imageFolder;
    }
    request.lpstrFile = appState.calibrationPath;
    request.nMaxFile = 260;
    request.lpstrTitle = u"Open File";
    request.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    // A cancelled dialog returns FALSE too, so it also brings up this message, and nothing is
    // loaded.
    if (!GetOpenFileNameW(&request)) {
        MessageBoxW(appState.mainWindow, u"can't open ndx file", u"Error", MB_OK);
        return FALSE;
    }
    return LoadCalibrationOrReport(appState.calibrationPath);
}
