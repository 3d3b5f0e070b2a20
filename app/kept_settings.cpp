/*
 * Keeps the user's choices as lines of text and puts them back in a later run. The keptChoices
 * table drives formatting, checking and applying alike, so a plain number or float needs only a
 * row. RestoreKeptSettings checks the whole text before it applies a line, and one bad line leaves
 * the defaults in force. KeepSettingsAfterMessage compares the present choices with fileText and
 * writes when they differ. Both do nothing until UseKeptSettings has been called.
 */
#include "app/kept_settings.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "base/app_state.h"
#include "base/file_names.h"
#include "base/text_file.h"
#include "gps/serial_control.h"
#include "logs/autolog_commands.h"
#include "map/calibration_dialog.h"
#include "map/map_image.h"
#include "shape/shape_set_loader.h"

namespace {

#if EDITION_ROVINA2
constexpr char16_t kFileName[] = u"rovina2.settings";
#else
constexpr char16_t kFileName[] = u"vela5.settings";
#endif
// The leading # makes ForEachLine skip this line when the file is read back.
constexpr char kHeader[] = "# Choices kept by Set > Keep settings: one \"name value\" a line\n";
constexpr DWORD kMostFileBytes = 1 << 16;

// One kept choice. A whole-number or float choice names its field and the values it may
// take, and is put back by setting the field; any other has functions of its own.
struct KeptChoice {
    const char* name;  // its name in the file
    // A row has to supply a number, a float or functions of its own. The code looks for the
    // functions first, then for the number, and takes the float as what remains.
    int32_t* number = nullptr;
    std::span<const int32_t> numbers = {};
    float* real = nullptr;
    std::span<const float> reals = {};
    // An upper limit only: a choice may be missing from the file and then keeps its start-up
    // value.
    int32_t mostLines = 1;                         // lines it may have in the file
    void (*format)(std::string* file) = nullptr;   // appends its lines, "name value\n" each
    int32_t (*check)(std::string_view) = nullptr;  // 1 for a value it can take
    void (*apply)(std::string_view) = nullptr;     // puts that value in force
};

constexpr int32_t kFlags[] = {0, 1};
constexpr int32_t kUnits[] = {0, 1, 2};  // metric, imperial, nautical
constexpr int32_t kBaudRates[] = {4800, 9600, 19200, 57600, 115200};
constexpr int32_t kDataBits[] = {7, 8};
constexpr int32_t kParities[] = {NOPARITY, ODDPARITY, EVENPARITY};
constexpr float kZooms[] = {0.5f, 1.0f, 2.0f};
constexpr int32_t kAutologIntervals[] = {kAutologHighInterval, kAutologStdInterval,
                                         kAutologLowInterval};
constexpr int32_t kTrackSeconds[] = {1, 5, 10};
constexpr int32_t kTrackMetres[] = {0, 10, 50};
constexpr int32_t kPenSizes[] = {1, 2, 3, 4, 5};
// Components are checked one by one, so 100, 0, 255 is accepted although no menu colour has it.
constexpr int32_t kPenComponents[] = {0, 100, 255};
constexpr float kIntensities[] = {1.0f, 1.5f};
constexpr float kSurfaceScales[] = {0.5f, 1.0f, 2.0f};

// A kept map that is gone takes its calibration and layers with it.
int32_t keptMapGone = 0;
// This run's file: whether it holds the choices (written or read back), and what it holds.
int32_t fileHeld = 0;
std::string fileText;

void AddLine(std::string* file, const char* name, std::string_view value) {
    *file += name;
    *file += ' ';
    *file += value;
    *file += '\n';
}

// A path as the file holds it: UTF-8, one line, and fits a path buffer.
int32_t CheckPath(std::string_view value) {
    // A path line without a path is refused.
    if (value.empty()) return 0;
    for (char c : value) {
        // Control characters include the line break, which would split the entry in two. The cast
        // keeps UTF-8 bytes from 0x80 up out of this test where char is signed and they would be
        // negative.
        if (static_cast<unsigned char>(c) < 0x20) return 0;
    }
    // Measured after conversion, since the buffer holds UTF-16 units: an é is two bytes in the
    // file but one unit here. The strict comparison leaves room for the closing zero.
    return platform::FromUtf8(value).size() < kPathCapacity ? 1 : 0;
}

BOOL PathOf(std::string_view value, WCHAR (&path)[kPathCapacity]) {
    return CopyPath(platform::FromUtf8(value).c_str(), path);
}

void AddPath(std::string* file, const char* name, const WCHAR* path) {
    // An empty path gets no line, because CheckPath would refuse it and the whole file with it.
    if (path[0] != 0) AddLine(file, name, platform::ToUtf8(path));
}

int32_t ParseWhole(std::string_view value, int32_t* number) {
    // Nine digits give at most 999,999,999, which fits an int32_t; ten could overflow it.
    if (value.empty() || value.size() > 9) return 0;
    int32_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return 0;
        // "4800" builds up as 4, 48, 480, 4800. The caller's number is written only after the last
        // digit, so a refused text leaves it unchanged.
        n = n * 10 + (c - '0');
    }
    *number = n;
    return 1;
}

void FormatPort(std::string* file) {
    // Port 0 means that none is chosen. CheckPort takes only 1 to 9, so a line with 0 would spoil
    // the file.
    if (appState.gpsPort != 0) AddLine(file, "port", std::to_string(appState.gpsPort));
}
int32_t CheckPort(std::string_view value) {
    int32_t port = 0;
    return ParseWhole(value, &port) && port >= 1 && port <= 9 ? 1 : 0;
}
void ApplyPort(std::string_view value) {
    int32_t port = 0;
    // The result can be ignored: the value passed CheckPort before anything was applied.
    ParseWhole(value, &port);
    OpenGpsPort(port);  // as Set > Com does, with its "no port!" when the device is missing
}

void FormatForce(std::string* file) {
    AddLine(file, "force", std::to_string(appState.serial.forceNmea));
}
int32_t CheckFlag(std::string_view value) {
    // Compares the text itself, so "01" is refused here, while a flag checked through kFlags would
    // accept it.
    return value == "0" || value == "1" ? 1 : 0;
}
// A kept Force is armed again as Set > Baud > Force arms it, with its warnings: the next Go
// resets the receiver, which nobody should meet unwarned in a new run.
void ApplyForce(std::string_view value) {
    // A kept "0" does nothing and leaves the start-up value.
    if (value == "1") ArmForceNmea();
}

constexpr int32_t kHdopGates[] = {0, 2, 5};
void FormatHdopGate(std::string* file) {
    // The cast drops any fraction: 2.0 is written as "2", and so would 2.5 be.
    AddLine(file, "track.hdop", std::to_string(static_cast<int32_t>(appState.track.hdopGate)));
}
int32_t CheckHdopGate(std::string_view value) {
    int32_t gate = -1;
    if (!ParseWhole(value, &gate)) return 0;
    for (int32_t allowed : kHdopGates) {
        if (gate == allowed) return 1;
    }
    return 0;
}
void ApplyHdopGate(std::string_view value) {
    int32_t gate = 0;
    ParseWhole(value, &gate);
    appState.track.hdopGate = gate;
}

void FormatMap(std::string* file) {
    AddPath(file, "map", appState.shownMapPath);
}
void ApplyMap(std::string_view value) {
    // Assumed gone until the load succeeds, so each early return leaves the flag set for
    // ApplyCalibration and ApplyLayer. A file without a map line never gets here, the flag stays
    // 0, and its calibration and layers are still tried.
    keptMapGone = 1;
    if (!PathOf(value, appState.mapImagePath) || !FileExists(appState.mapImagePath)) return;
    keptMapGone = LoadMapImageFile(appState.mainWindow) ? 0 : 1;
}

void FormatCalibration(std::string* file) {
    AddPath(file, "calibration", appState.shownCalibrationPath);
}
void ApplyCalibration(std::string_view value) {
    WCHAR path[kPathCapacity];
    // The path is tried in a local buffer first, so appState.calibrationPath changes only for a
    // file that exists.
    if (keptMapGone || !PathOf(value, path) || !FileExists(path)) return;
    CopyPath(path, appState.calibrationPath);
    LoadCalibrationOrReport(appState.calibrationPath);
}

void FormatLayers(std::string* file) {
    // Writes one line for each shown layer in its present order, which is also the order they are
    // loaded in again.
    for (int32_t k = 0; k < appState.shownLayerCount; ++k) {
        AddPath(file, "layer", appState.shownLayerPaths[k]);
    }
}
void ApplyLayer(std::string_view value) {
    WCHAR path[kPathCapacity];
    if (keptMapGone || !PathOf(value, path) || !FileExists(path)) return;
    CopyPath(path, appState.shapePath);
    appState.fixValid = 0;  // as the shapefile load does
    // A layer that fails is reported, and the ones after it are still tried.
    if (!LoadShapeSet(appState.mainWindow, appState.shapePath)) {
        MessageBoxW(appState.mainWindow, u"can't read shape files", u"Error", MB_OK);
    }
}

// The kept choices, in the order they are put back: the map's layers after the pen that
// draws them, the layers after their map. A new choice is one more row.
const KeptChoice keptChoices[] = {
    {.name = "port", .format = FormatPort, .check = CheckPort, .apply = ApplyPort},
    {.name = "baud", .number = &appState.serial.baudRate, .numbers = kBaudRates},
    {.name = "databits", .number = &appState.serial.dataBits, .numbers = kDataBits},
    {.name = "parity", .number = &appState.serial.parity, .numbers = kParities},
    {.name = "force", .format = FormatForce, .check = CheckFlag, .apply = ApplyForce},
    {.name = "zoom", .real = &appState.view.zoom, .reals = kZooms},
    {.name = "smallcursor", .number = &appState.smallCursor, .numbers = kFlags},
    {.name = "invert", .number = &appState.view.invertView, .numbers = kFlags},
    {.name = "night", .number = &appState.view.nightView, .numbers = kFlags},
    {.name = "strip", .number = &appState.statusStripOn, .numbers = kFlags},
    {.name = "units", .number = &appState.statusUnits, .numbers = kUnits},
    {.name = "track", .number = &appState.trackOn, .numbers = kFlags},
    {.name = "autolog", .number = &appState.autologOn, .numbers = kFlags},
    {.name = "autolog.every", .number = &appState.autologInterval, .numbers = kAutologIntervals},
    {.name = "track.every", .number = &appState.track.intervalSeconds, .numbers = kTrackSeconds},
    {.name = "track.move", .number = &appState.track.minimumMetres, .numbers = kTrackMetres},
    {.name = "track.hdop",
     .format = FormatHdopGate,
     .check = CheckHdopGate,
     .apply = ApplyHdopGate},
    {.name = "pen.size", .number = &appState.penSize, .numbers = kPenSizes},
    {.name = "pen.red", .number = &appState.penRed, .numbers = kPenComponents},
    {.name = "pen.green", .number = &appState.penGreen, .numbers = kPenComponents},
    {.name = "pen.blue", .number = &appState.penBlue, .numbers = kPenComponents},
    {.name = "pen.intensity", .real = &appState.penIntensity, .reals = kIntensities},
    {.name = "autocolor", .number = &appState.autoColor, .numbers = kFlags},
    {.name = "labels", .number = &appState.labelsOn, .numbers = kFlags},
    {.name = "surface", .real = &appState.surfaceScale, .reals = kSurfaceScales},
    {.name = "map", .format = FormatMap, .check = CheckPath, .apply = ApplyMap},
    {.name = "calibration",
     .format = FormatCalibration,
     .check = CheckPath,
     .apply = ApplyCalibration},
    {.name = "layer",
     .mostLines = kMostShownLayers,
     .format = FormatLayers,
     .check = CheckPath,
     .apply = ApplyLayer},
};

// %g writes the shortest usual form: 0.5f becomes "0.5" and 1.0f becomes "1". Writing and checking
// both use this function, so the texts agree.
std::string RealText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Only judges the value and changes no state, which lets a whole file be checked before any of it
// takes effect.
int32_t CheckValue(const KeptChoice& choice, std::string_view value) {
    if (choice.check != nullptr) return choice.check(value);
    if (choice.number != nullptr) {
        int32_t n = 0;
        if (!ParseWhole(value, &n)) return 0;
        for (int32_t allowed : choice.numbers) {
            if (n == allowed) return 1;
        }
        return 0;
    }
    // Compares texts, not numbers, so a hand-written "1.0" is refused where "1" is accepted.
    for (float allowed : choice.reals) {
        if (value == RealText(allowed)) return 1;
    }
    return 0;
}

void ApplyValue(const KeptChoice& choice, std::string_view value) {
    if (choice.apply != nullptr) {
        choice.apply(value);
    } else if (choice.number != nullptr) {
        // Writes straight into the field, which is sound only for a value that has passed
        // CheckValue.
        ParseWhole(value, choice.number);
    } else {
        for (float allowed : choice.reals) {
            // Assigns the constant from the list, so the == tests that mark the menu items match
            // it exactly.
            if (value == RealText(allowed)) *choice.real = allowed;
        }
    }
}

const KeptChoice* ChoiceNamed(std::string_view name) {
    for (const KeptChoice& choice : keptChoices) {
        if (name == choice.name) return &choice;
    }
    return nullptr;
}

// Calls `each` with the name and value of every line that says something.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break is still handled: the rest then becomes empty and the
        // loop ends.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first space only, so a path may contain spaces: "map /My Maps/a.bmp" gives
        // "map" and "/My Maps/a.bmp".
        const size_t space = line.find(' ');
        // A line without a space is passed on with an empty value. An answer of false from `each`
        // ends the walk.
        if (!each(line, line.substr(0, space),
                  space == std::string_view::npos ? std::string_view{} : line.substr(space + 1))) {
            return;
        }
    }
}

// Gives the folder as well as the path, because the folder may have to be created before a write.
// FALSE when either cannot be had.
BOOL KeptFilePath(WCHAR (&path)[kPathCapacity], WCHAR (&folder)[kPathCapacity]) {
    if (!GetConfigFolder(folder, kPathCapacity)) return FALSE;
    std::u16string full = folder;
    // Nothing is put between the two, so the folder has to end with its separator.
    full += kFileName;
    return CopyPath(full.c_str(), path);
}

}  // namespace

// Has to come before RestoreKeptSettings, which otherwise returns without looking for a file.
void UseKeptSettings() {
    appState.keptSettingsUsed = 1;
}

// The rows are written in table order, so unchanged choices give an identical text;
// KeepSettingsAfterMessage relies on that to detect a change.
std::string KeptSettingsText() {
    std::string file = kHeader;
    for (const KeptChoice& choice : keptChoices) {
        if (choice.format != nullptr) {
            choice.format(&file);
        } else if (choice.number != nullptr) {
            AddLine(&file, choice.name, std::to_string(*choice.number));
        } else {
            AddLine(&file, choice.name, RealText(*choice.real));
        }
    }
    return file;
}

// Stops at the first bad line and copies it to `bad`. An empty text passes, as no choice is
// required.
int32_t CheckKeptSettingsText(std::string_view text, std::string* bad) {
    // One counter for each row of the table, found by the row's distance from its start.
    int32_t lines[std::size(keptChoices)] = {};
    int32_t good = 1;
    bad->clear();
    ForEachLine(text, [&](std::string_view line, std::string_view name, std::string_view value) {
        const KeptChoice* choice = ChoiceNamed(name);
        // The order matters: the null test protects the two after it. With mostLines at 1, a
        // second "zoom 2" raises the count to 2 and is refused.
        if (choice == nullptr || !CheckValue(*choice, value) ||
            ++lines[choice - keptChoices] > choice->mostLines) {
            good = 0;
            *bad = line;
            return false;
        }
        return true;
    });
    return good;
}

void RestoreKeptSettings(HWND window) {
    keptMapGone = 0;
    fileHeld = 0;
    fileText.clear();
    if (!appState.keptSettingsUsed) return;
    WCHAR path[kPathCapacity];
    WCHAR folder[kPathCapacity];
    uint64_t size = 0;
    SYSTEMTIME changed{};
    // A file that does not exist is an ordinary start, so no message is shown.
    if (!KeptFilePath(path, folder) || !GetFileFacts(path, &size, &changed)) return;

    char* bytes = ReadTextFile(path, kMostFileBytes);
    std::string bad;
    if (bytes == nullptr || !CheckKeptSettingsText(bytes, &bad)) {
        // At most 40 bytes of the bad line are quoted, which keeps a long path from filling the
        // message.
        const std::string text =
            bytes == nullptr
                ? std::string("can't read kept settings: the defaults are used")
                : "kept settings not used, at \"" + bad.substr(0, 40) + "\": the defaults are used";
        std::free(bytes);
        MessageBoxW(window, platform::FromUtf8(text).c_str(), u"Error", MB_OK);
        // fileHeld is still 0 here, so the refused file is not deleted while Keep settings is off;
        // turning it on replaces the file.
        return;
    }
    const std::string text = bytes;
    std::free(bytes);
    // The switch has no line of its own: a file that could be used means it was on.
    appState.keepSettings = 1;
    fileHeld = 1;
    // Holds the text as read. If the choices come out differently once applied, the next
    // KeepSettingsAfterMessage sees the difference and rewrites the file.
    fileText = text;
    // The table is the outer loop, so its order decides and not the file's: a "layer" line
    // standing above "map" is still applied after it.
    for (const KeptChoice& choice : keptChoices) {
        ForEachLine(text, [&](std::string_view, std::string_view name, std::string_view value) {
            if (name == choice.name) ApplyValue(choice, value);
            return true;
        });
    }
    appState.clearScreenPending = 1;
    UpdateWindow(window);
}

void KeepSettingsAfterMessage() {
    if (!appState.keptSettingsUsed) return;
    WCHAR path[kPathCapacity];
    WCHAR folder[kPathCapacity];
    if (appState.keepSettings == 0) {
        // Deletes only a file this run has read or written, and fileHeld is then cleared so that
        // the deletion is not repeated at each message.
        if (fileHeld && KeptFilePath(path, folder)) DeleteFileW(path);
        fileHeld = 0;
        fileText.clear();
        return;
    }
    // Built anew at each call while the switch is on, so code that changes a choice does not have
    // to report it.
    std::string text = KeptSettingsText();
    // Without a held file the text is written even if nothing has changed, which creates the file
    // when the switch is first turned on.
    if (fileHeld && text == fileText) return;
    // Tried once for each change: a disk that refuses it is not asked again at every message.
    fileHeld = 1;
    fileText = std::move(text);
    if (KeptFilePath(path, folder) && CreateFolderW(folder)) {
        ReplaceFileWhole(path, fileText.data(), static_cast<DWORD>(fileText.size()));
    }
}
