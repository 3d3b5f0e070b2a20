/*
 * Turns a menu or accelerator identifier into an action, and shows in the menu which choices hold.
 * DispatchCommand tries the ports first, then the value tables, then a switch of handler calls.
 * The same tables serve both directions: SetFromTable takes a row's value into force, and
 * MarkChoicesInForce compares the rows with appState to check or uncheck their items. A choice
 * outside the tables needs a case in the switch and, to be checked in the menu, a row in markRows.
 */
#include "app/command_dispatch.h"

#include <string>

#include "app/dialog_commands.h"
#include "app/status_strip.h"
#include "app/view_commands.h"
#include "base/app_state.h"
#include "base/bar_commands.h"
#include "gps/serial_control.h"
#include "logs/autolog_commands.h"
#include "logs/track_overlay.h"
#include "logs/track_recorder.h"
#include "logs/trip_stats.h"
#include "map/map_image.h"
#include "resources/command_ids.h"

namespace {

// The position gives the port number, index 0 being port 1, so the order matters here. The loops
// over this table count to a literal 9 and have to change with its length.
constexpr int portCommands[] = {IDM_COM1, IDM_COM2, IDM_COM3, IDM_COM4, IDM_COM5,
                                IDM_COM6, IDM_COM7, IDM_COM8, IDM_COM9};

// "1" to "9" open "COM1:" to "COM9:"; 0 for another identifier.
int32_t PortOfCommand(int identifier) {
    // IDM_COM3 is found at k = 2 and gives 3. Ports start at 1, which leaves 0 free to mean no
    // match.
    for (int32_t k = 0; k < 9; ++k) {
        if (portCommands[k] == identifier) return k + 1;
    }
    return 0;
}

// Width and parity belong together: neither alone tells the six formats apart, since three of them
// share each width.
struct LineFormatRow {
    int identifier;
    int32_t dataBits;
    int32_t parity;
};

// "E" is even parity and "O" odd, as the line names say.
constexpr LineFormatRow lineFormats[] = {
    {IDM_8N1, 8, NOPARITY},  {IDM_7N1, 7, NOPARITY},  {IDM_8E1, 8, EVENPARITY},
    {IDM_8O1, 8, ODDPARITY}, {IDM_7O1, 7, ODDPARITY}, {IDM_7E1, 7, EVENPARITY},
};

struct BaudRow {
    int identifier;
    int32_t baudRate;
};

// A rate added here also needs a place in kBaudRates of kept_settings.cpp. Without it the rate
// would be written to the settings file and refused at the next start, together with the other
// choices in that file.
constexpr BaudRow baudRates[] = {
    {IDM_BAUD4800, 4800},   {IDM_BAUD9600, 9600},     {IDM_BAUD19200, 19200},
    {IDM_BAUD57600, 57600}, {IDM_BAUD115200, 115200},
};

struct IntervalRow {
    int identifier;
    int32_t interval;
};

constexpr IntervalRow autologIntervals[] = {
    {IDM_AUTOLOG_HIGH, kAutologHighInterval},
    {IDM_AUTOLOG_STD, kAutologStdInterval},
    {IDM_AUTOLOG_LOW, kAutologLowInterval},
};

struct PenSizeRow {
    int identifier;
    int32_t penSize;
};

constexpr PenSizeRow penSizes[] = {
    {IDM_PEN_SIZE1, 1}, {IDM_PEN_SIZE2, 2}, {IDM_PEN_SIZE3, 3},
    {IDM_PEN_SIZE4, 4}, {IDM_PEN_SIZE5, 5},
};

struct PenColourRow {
    int identifier;
    int32_t red;
    int32_t green;
    int32_t blue;
};

// A colour is recognised by its three components together. Their values are limited to 0, 100 and
// 255, the ones kPenComponents in kept_settings.cpp accepts.
constexpr PenColourRow penColours[] = {
    {IDM_PEN_BLUE, 0, 0, 255},      {IDM_PEN_RED, 255, 0, 0},      {IDM_PEN_GREEN, 0, 255, 0},
    {IDM_PEN_CYAN, 0, 255, 255},    {IDM_PEN_YELLOW, 255, 255, 0}, {IDM_PEN_PINK, 255, 0, 255},
    {IDM_PEN_WHITE, 255, 255, 255}, {IDM_PEN_BLACK, 0, 0, 0},      {IDM_PEN_GREY, 100, 100, 100},
};

// Shared by two unrelated choices, the pen intensity and the surface scale; the table a row is
// found in tells which field its factor is for.
struct FactorRow {
    int identifier;
    float factor;
};

// These factors and the surface scales are exact in binary floating point, so testing them later
// with == is reliable.
constexpr FactorRow penIntensities[] = {
    {IDM_BRIGHT, 1.0f},
    {IDM_DIM, 1.5f},
};

constexpr FactorRow surfaceScales[] = {
    {IDM_SIZE_2048, 2.0f},
    {IDM_SIZE_1024, 1.0f},
    {IDM_SIZE_512, 0.5f},
};

// The row type and the length are deduced from the array, so one search serves any table whose
// rows have an `identifier`. The result points into the table itself, or is null when no row
// matches.
template <typename Row, size_t N>
const Row* FindRow(const Row (&rows)[N], int identifier) {
    for (const Row& row : rows) {
        if (row.identifier == identifier) return &row;
    }
    return nullptr;
}

// The rows that set a value from one of the tables above; false for any other identifier.
bool SetFromTable(int identifier) {
    // The line format, baud rate and autolog interval go through their setters, while the pen and
    // surface values are written straight into appState.
    if (const LineFormatRow* row = FindRow(lineFormats, identifier)) {
        SetLineFormat(row->dataBits, row->parity);
    } else if (const BaudRow* row = FindRow(baudRates, identifier)) {
        SetBaudRate(row->baudRate);
    } else if (const IntervalRow* row = FindRow(autologIntervals, identifier)) {
        SetAutologInterval(row->interval);
    } else if (const PenSizeRow* row = FindRow(penSizes, identifier)) {
        appState.penSize = row->penSize;
    } else if (const PenColourRow* row = FindRow(penColours, identifier)) {
        appState.penRed = row->red;
        appState.penGreen = row->green;
        appState.penBlue = row->blue;
    } else if (const FactorRow* row = FindRow(penIntensities, identifier)) {
        appState.penIntensity = row->factor;
    } else if (const FactorRow* row = FindRow(surfaceScales, identifier)) {
        // A generated surface and its backup keep the size they were made with.
        if (appState.generatedMap == 0) appState.surfaceScale = row->factor;
    } else {
        return false;
    }
    // Also reached when a generated map kept the surface scale from changing: the command still
    // counts as handled.
    return true;
}

// The commands of a choice whose value is not in one of the tables above, each with the test
// that says it is in force.
struct MarkRow {
    int identifier;
    // A lambda without captures converts to a plain function pointer. It reads appState when
    // called, so a row gives the state of that moment.
    int32_t (*inForce)();
};

// The zoom is the inverse of the magnification: x2 is in force at 0.5 and half at 2.0. Where an
// Off row computes 1 minus its flag, the flag must be 0 or 1, so that exactly one of the pair is
// checked. A recording interval of, say, 7 seconds would leave its three items unchecked.
const MarkRow markRows[] = {
    {IDM_FORCE, [] { return appState.serial.forceNmea; }},
    {IDM_ZOOM_X1, [] { return appState.view.zoom == 1.0f ? 1 : 0; }},
    {IDM_ZOOM_X2, [] { return appState.view.zoom == 0.5f ? 1 : 0; }},
    {IDM_ZOOM_HALF, [] { return appState.view.zoom == 2.0f ? 1 : 0; }},
    {IDM_INVERT, [] { return appState.view.invertView; }},
    {IDM_NIGHT, [] { return appState.view.nightView; }},
    {IDM_STATUS_STRIP, [] { return appState.statusStripOn; }},
    {IDM_UNITS_METRIC, [] { return appState.statusUnits == 0 ? 1 : 0; }},
    {IDM_UNITS_IMPERIAL, [] { return appState.statusUnits == 1 ? 1 : 0; }},
    {IDM_UNITS_NAUTICAL, [] { return appState.statusUnits == 2 ? 1 : 0; }},
    {IDM_TRACK_CURSOR, [] { return appState.smallCursor; }},
    {IDM_AUTOLOG_CURSOR, [] { return appState.smallCursor; }},
    {IDM_TRACK_ON, [] { return appState.trackOn; }},
    {IDM_TRACK_OFF, [] { return 1 - appState.trackOn; }},
    {IDM_AUTOLOG_ON, [] { return appState.autologOn; }},
    {IDM_AUTOLOG_OFF, [] { return 1 - appState.autologOn; }},
    {IDM_REC_PAUSE, [] { return appState.track.paused; }},
    {IDM_REC_RESUME, [] { return 1 - appState.track.paused; }},
    {IDM_REC_EVERY_1S, [] { return appState.track.intervalSeconds == 1 ? 1 : 0; }},
    {IDM_REC_EVERY_5S, [] { return appState.track.intervalSeconds == 5 ? 1 : 0; }},
    {IDM_REC_EVERY_10S, [] { return appState.track.intervalSeconds == 10 ? 1 : 0; }},
    {IDM_REC_MOVE_0M, [] { return appState.track.minimumMetres == 0 ? 1 : 0; }},
    {IDM_REC_MOVE_10M, [] { return appState.track.minimumMetres == 10 ? 1 : 0; }},
    {IDM_REC_MOVE_50M, [] { return appState.track.minimumMetres == 50 ? 1 : 0; }},
    {IDM_REC_HDOP_ANY, [] { return appState.track.hdopGate == 0.0 ? 1 : 0; }},
    {IDM_REC_HDOP_2, [] { return appState.track.hdopGate == 2.0 ? 1 : 0; }},
    {IDM_REC_HDOP_5, [] { return appState.track.hdopGate == 5.0 ? 1 : 0; }},
    {IDM_AUTO_COLOR_ON, [] { return appState.autoColor; }},
    {IDM_AUTO_COLOR_OFF, [] { return 1 - appState.autoColor; }},
    {IDM_TEXT_ON, [] { return appState.labelsOn; }},
    {IDM_TEXT_OFF, [] { return 1 - appState.labelsOn; }},
    {IDM_KEEP_SETTINGS, [] { return appState.keepSettings; }},
};

// Finds the item by identifier, so its place in the menus is free to change. The check is written
// both ways because the mark of the previous choice would otherwise stay.
void Mark(HMENU menu, int identifier, bool inForce) {
    CheckMenuItem(menu, static_cast<UINT>(identifier),
                  MF_BYCOMMAND | (inForce ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

// Works everything out afresh from appState instead of following single changes, so values set
// elsewhere, such as those read back from the settings file, are marked correctly too. Without a
// menu it does nothing.
void MarkChoicesInForce() {
    HMENU menu = GetShownMenu();
    if (menu == nullptr) return;
    // With gpsPort at 0 no item is checked, as k + 1 runs from 1 to 9.
    for (int32_t k = 0; k < 9; ++k) Mark(menu, portCommands[k], appState.gpsPort == k + 1);
    for (const LineFormatRow& row : lineFormats) {
        // Both parts have to match: 8 data bits alone would check 8N1, 8E1 and 8O1 at once.
        Mark(menu, row.identifier,
             appState.serial.dataBits == row.dataBits && appState.serial.parity == row.parity);
    }
    for (const BaudRow& row : baudRates) {
        Mark(menu, row.identifier, appState.serial.baudRate == row.baudRate);
    }
    for (const IntervalRow& row : autologIntervals) {
        Mark(menu, row.identifier, appState.autologInterval == row.interval);
    }
    for (const PenSizeRow& row : penSizes) {
        Mark(menu, row.identifier, appState.penSize == row.penSize);
    }
    for (const PenColourRow& row : penColours) {
        // Red and yellow differ only in green, hence the test of all three. A mixture that is not
        // in the table, such as 100, 0, 0 from a settings file, leaves every colour unchecked.
        Mark(menu, row.identifier,
             appState.penRed == row.red && appState.penGreen == row.green &&
                 appState.penBlue == row.blue);
    }
    for (const FactorRow& row : penIntensities) {
        Mark(menu, row.identifier, appState.penIntensity == row.factor);
    }
    for (const FactorRow& row : surfaceScales) {
        Mark(menu, row.identifier, appState.surfaceScale == row.factor);
    }
    for (const MarkRow& row : markRows) Mark(menu, row.identifier, row.inForce() != 0);
}

void NamePortsInMenu() {
    HMENU menu = GetShownMenu();
    for (int32_t k = 0; k < 9; ++k) {
        WCHAR source[100];
        // A port without a source text keeps the menu text it has.
        if (GetPortSourceText(k + 1, source, 100) == 0) continue;
        // Adding k to the character '1' gives the digit, '3' for k = 2. This holds only for
        // single-digit port numbers.
        std::u16string text(1, static_cast<char16_t>(u'1' + k));
        text += u' ';
        text += source;
        SetMenuItemText(menu, static_cast<UINT>(portCommands[k]), text.c_str());
    }
}

// The result tells whether the identifier is known, not whether anything happened: ShowManualLog,
// for one, may return without opening its dialog and the answer is still 1.
int32_t DispatchCommand(HWND window, int identifier, WPARAM, LPARAM) {
    if (int32_t port = PortOfCommand(identifier); port != 0) {
        OpenGpsPort(port);
        return 1;
    }
    if (SetFromTable(identifier)) return 1;
    switch (identifier) {
#if !EDITION_ROVINA2
        case IDM_CLOSE:
            // SendMessageW returns only after the window has processed WM_CLOSE, so the close has
            // been dealt with before this command ends.
            SendMessageW(window, WM_CLOSE, 0, 0);
            return 1;
#endif
        case IDM_ABOUT:
            ShowAboutDialog(window);
            return 1;
        case IDM_LOAD:
            OpenMapImage(window);
            // Has any pending repaint done now instead of when the queue next delivers WM_PAINT.
            UpdateWindow(window);
            return 1;
        case IDM_EXIT:
            ExitProgram(window);
            return 1;
        case IDM_OFF:
            PowerOffGps();
            return 1;
        case IDM_FORCE:
            ArmForceNmea();
            return 1;
        case IDM_KEEP_SETTINGS:
            // Only the switch flips here. KeepSettingsAfterMessage acts on it, writing the file
            // while it is 1 and deleting the one it holds once it is 0.
            appState.keepSettings = 1 - appState.keepSettings;
            return 1;
        case IDM_GO:
            StartGps();
            return 1;
        case IDM_STOP:
            StopGps();
            return 1;
        // Two identifiers start the track, but only IDM_TRACK_ON has a row in markRows and gets a
        // check mark.
        case IDM_TRACK:
        case IDM_TRACK_ON:
            StartTrack(window);
            return 1;
        case IDM_TRACK_OFF:
            StopTrack(window);
            return 1;
        case IDM_CLEAR:
            ClearTrack(window);
            return 1;
        case IDM_TRACK_CLEAR:
            ClearStampedTrack(window);
            return 1;
        // Both items toggle the one smallCursor field, and markRows checks them together.
        case IDM_TRACK_CURSOR:
        case IDM_AUTOLOG_CURSOR:
            ToggleSmallCursor();
            return 1;
        case IDM_ZOOM_X1:
            SetViewZoom(window, 1.0f);
            return 1;
        case IDM_ZOOM_X2:
            // Doubling the magnification means a factor of 0.5. The same numbers appear in
            // markRows and in kZooms of kept_settings.cpp, and the three places have to agree.
            SetViewZoom(window, 0.5f);
            return 1;
        case IDM_ZOOM_HALF:
            SetViewZoom(window, 2.0f);
            return 1;
#if !EDITION_ROVINA2
        case IDM_LEVEL_IN:
            StepZoom(window, 1);
            return 1;
        case IDM_LEVEL_OUT:
            StepZoom(window, -1);
            return 1;
#endif
        case IDM_INVERT:
            ToggleInvertView(window);
            return 1;
        case IDM_NIGHT:
            ToggleNightView(window);
            return 1;
        case IDM_TASKBAR_ON:
            ShowTaskBar(window);
            return 1;
        case IDM_TASKBAR_OFF:
            HideAllBars(window);
            return 1;
        case IDM_NMEA:
            ShowNmeaWindow(window);
            return 1;
        case IDM_MANUAL_LOG:
            ShowManualLog(window);
            return 1;
        case IDM_AUTOLOG_ERASE:
            EraseLog(window);
            return 1;
        case IDM_AUTOLOG_LOAD:
            ConfirmAutologLoad(window);
            return 1;
        case IDM_AUTOLOG_SAVE:
            ConfirmAutologSave(window);
            return 1;
        case IDM_AUTOLOG_DISPLAY:
            RequestLogDisplay();
            return 1;
        case IDM_STATUS_STRIP:
            ToggleStatusStrip(window);
            return 1;
        case IDM_UNITS_METRIC:
            SetStatusUnits(window, kUnitsMetric);
            return 1;
        case IDM_UNITS_IMPERIAL:
            SetStatusUnits(window, kUnitsImperial);
            return 1;
        case IDM_UNITS_NAUTICAL:
            SetStatusUnits(window, kUnitsNautical);
            return 1;
        case IDM_TRACK_SHOW:
            ChooseTrackToShow(window);
            return 1;
        case IDM_TRACK_HIDE:
            HideShownTrack(window);
            return 1;
        case IDM_REC_PAUSE:
            PauseTrackRecording();
            return 1;
        case IDM_REC_RESUME:
            ResumeTrackRecording();
            return 1;
        case IDM_REC_EVERY_1S:
        case IDM_REC_EVERY_5S:
        case IDM_REC_EVERY_10S:
            // The case labels admit only three identifiers, so the last alternative can only be
            // IDM_REC_EVERY_10S. A further interval needs its own test here, a row in markRows and
            // a value in kTrackSeconds.
            SetTrackInterval(identifier == IDM_REC_EVERY_1S   ? 1
                             : identifier == IDM_REC_EVERY_5S ? 5
                                                              : 10);
            return 1;
        case IDM_REC_MOVE_0M:
        case IDM_REC_MOVE_10M:
        case IDM_REC_MOVE_50M:
            // Built like the interval above, with markRows and kTrackMetres as the places to keep
            // in step.
            SetTrackMinimumMove(identifier == IDM_REC_MOVE_0M    ? 0
                                : identifier == IDM_REC_MOVE_10M ? 10
                                                                 : 50);
            return 1;
        case IDM_REC_HDOP_ANY:
        case IDM_REC_HDOP_2:
        case IDM_REC_HDOP_5:
            // Gates have to be whole numbers, because the settings file stores them without a
            // fraction. The value 0.0 stands for accepting any HDOP.
            SetTrackHdopGate(identifier == IDM_REC_HDOP_ANY ? 0.0
                             : identifier == IDM_REC_HDOP_2 ? 2.0
                                                            : 5.0);
            return 1;
        case IDM_AUTOLOG_INFO:
            ShowTripStats(window);
            return 1;
        case IDM_AUTOLOG_CLEAR:
            ClearLogMarks(window);
            return 1;
        case IDM_AUTOLOG_ON:
            SetAutologOn(1);
            return 1;
        case IDM_AUTOLOG_OFF:
            SetAutologOn(0);
            return 1;
        case IDM_SHAPE_LOAD:
            ConfirmShapeLoad(window);
            return 1;
        case IDM_AUTO_COLOR_ON:
            // This and the next three cases set the flag alone; no repaint is requested here.
            appState.autoColor = 1;
            return 1;
        case IDM_AUTO_COLOR_OFF:
            appState.autoColor = 0;
            return 1;
        case IDM_TEXT_ON:
            appState.labelsOn = 1;
            return 1;
        case IDM_TEXT_OFF:
            appState.labelsOn = 0;
            return 1;
        default:
            return 0;
    }
}
