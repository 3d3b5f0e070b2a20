// The program's state by field name, for the script front end's dumps and expectations.
#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/program_entry.h"
#include "base/app_state.h"
#include "gps/fix_status.h"
#include "platform/platform.h"

namespace {

// Turns one value of the running program into text, looked up by name. FormatAppStateField first
// answers three names whose values come from function calls, then searches a table that pairs each
// name with an address inside appState and a kind saying how to read what lies there. The table
// holds addresses, not copies, so a call shows the state as it is at that moment. Nothing here
// changes the state.
enum class FieldKind { Int, Float, Double, Text, WideText, Handle, Status };

// The address has lost its type, so the kind alone decides the cast made when the field is read. A
// row whose kind does not match its member still compiles and then reads the wrong bytes.
struct Field {
    const char* name;
    FieldKind kind;
    const void* address;
    size_t capacity;  // characters, for texts
};

// The member must be an int32_t. A place may reach into a nested record: view.invertView becomes
// &appState.view.invertView.
#define INT_FIELD(name, place) \
    { name, FieldKind::Int, &appState.place, 0 }
#define DOUBLE_FIELD(name, place) \
    { name, FieldKind::Double, &appState.place, 0 }
#define STATUS_FIELD(name, place) \
    { name, FieldKind::Status, &appState.status.place, 0 }
// The place must be an array member: it decays to the address of its first character while sizeof
// still measures the whole array. For a pointer, sizeof would give the size of the pointer.
#define TEXT_FIELD(name, place) \
    { name, FieldKind::Text, appState.place, sizeof appState.place }
// The capacity counts characters, not bytes: an array of 100 WCHARs takes 200 bytes and gives 100.
#define WIDE_FIELD(name, place) \
    { name, FieldKind::WideText, appState.place, sizeof appState.place / sizeof(WCHAR) }

// The names are what callers ask for and need not follow the member's path, as "lat1" for
// calibration.lat1. The search takes the first match, so a second row with the same name would
// never be reached.
const Field fields[] = {
    INT_FIELD("screenWidth", screenWidth),
    INT_FIELD("screenHeight", screenHeight),
    INT_FIELD("gpsRunning", gpsRunning),
    INT_FIELD("viewCenterX", view.viewCenterX),
    INT_FIELD("viewCenterY", view.viewCenterY),
    {"zoom", FieldKind::Float, &appState.view.zoom, 0},
    INT_FIELD("invertView", view.invertView),
    INT_FIELD("nightView", view.nightView),
    INT_FIELD("clearScreenPending", clearScreenPending),
    INT_FIELD("panStartX", panStartX),
    INT_FIELD("panStartY", panStartY),
    INT_FIELD("trackOn", trackOn),
    INT_FIELD("smallCursor", smallCursor),
    INT_FIELD("mapLoaded", mapLoaded),
    INT_FIELD("imageWidth", imageWidth),
    INT_FIELD("imageHeight", imageHeight),
    DOUBLE_FIELD("lat1", calibration.lat1),
    DOUBLE_FIELD("lon1", calibration.lon1),
    DOUBLE_FIELD("lat2", calibration.lat2),
    DOUBLE_FIELD("lon2", calibration.lon2),
    INT_FIELD("x1", calibration.x1),
    INT_FIELD("y1", calibration.y1),
    INT_FIELD("x2", calibration.x2),
    INT_FIELD("y2", calibration.y2),
    WIDE_FIELD("calibrationPath", calibrationPath),
    WIDE_FIELD("mapImagePath", mapImagePath),
    INT_FIELD("generatedMap", generatedMap),
    TEXT_FIELD("sentenceText", sentenceText),
    WIDE_FIELD("nmeaText", nmeaText),
    INT_FIELD("sentenceValid", sentenceValid),
    INT_FIELD("fixValid", fixValid),
    {"portHandle", FieldKind::Handle, &appState.portHandle, 0},
    TEXT_FIELD("timeText", fix.timeText),
    TEXT_FIELD("latitudeText", fix.latitudeText),
    TEXT_FIELD("latHemisphereText", fix.latHemisphereText),
    TEXT_FIELD("longitudeText", fix.longitudeText),
    TEXT_FIELD("lonHemisphereText", fix.lonHemisphereText),
    TEXT_FIELD("qualityText", fix.qualityText),
    WIDE_FIELD("positionText", fix.positionText),
    INT_FIELD("baudRate", serial.baudRate),
    INT_FIELD("dataBits", serial.dataBits),
    INT_FIELD("parity", serial.parity),
    INT_FIELD("forceNmea", serial.forceNmea),
    INT_FIELD("gpsPort", gpsPort),
    INT_FIELD("keepSettings", keepSettings),
    INT_FIELD("logCount", logCount),
    INT_FIELD("autologOn", autologOn),
    INT_FIELD("autologInterval", autologInterval),
    INT_FIELD("autologTick", autologTick),
    INT_FIELD("logLastIndex", logLastIndex),
    INT_FIELD("autologShowPending", autologShowPending),
    WIDE_FIELD("autologPath", autologPath),
    WIDE_FIELD("manualLogText", manualLogText),
    INT_FIELD("manualLogCounter", manualLogCounter),
    WIDE_FIELD("logReadPath", logReadPath),
    WIDE_FIELD("logWritePath", logWritePath),
    INT_FIELD("penSize", penSize),
    INT_FIELD("penRed", penRed),
    INT_FIELD("penGreen", penGreen),
    INT_FIELD("penBlue", penBlue),
    {"penIntensity", FieldKind::Float, &appState.penIntensity, 0},
    {"surfaceScale", FieldKind::Float, &appState.surfaceScale, 0},
    INT_FIELD("autoColor", autoColor),
    INT_FIELD("labelsOn", labelsOn),
    WIDE_FIELD("shapePath", shapePath),
    DOUBLE_FIELD("surfaceAspect", surfaceAspect),
    WIDE_FIELD("nmeaLogText", nmeaLogText),
    STATUS_FIELD("speedKnots", speedKnots),
    STATUS_FIELD("courseDegrees", courseDegrees),
    STATUS_FIELD("altitudeMetres", altitudeMetres),
    STATUS_FIELD("satellitesUsed", satellitesUsed),
    STATUS_FIELD("hdop", hdop),
    INT_FIELD("statusStripOn", statusStripOn),
    INT_FIELD("statusUnits", statusUnits),
};

// std::to_chars writes no terminating zero, so the end comes from result.ptr. The shortest form of
// a double needs at most 24 characters, which fit in the 32.
std::string Shortest(double number) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
}

// 8-bit texts from the receiver may hold anything: control bytes are shown escaped.
void AppendText(std::string& value, const char* text, size_t capacity) {
    // Stops at the capacity as well as at a zero, so a buffer filled to its last byte is not read
    // past its end.
    for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
        // Where plain char is signed, a byte from 0x80 up would be negative and pass the test for
        // control bytes below.
        auto c = static_cast<unsigned char>(text[i]);
        // The backslash is escaped too, so that a real one cannot be mistaken for the start of an
        // escape: a carriage return gives \x0D, a backslash \x5C.
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            value += escaped;
        } else if (c >= 0x80) {
            // Two UTF-8 bytes cover 0x80 to 0xFF: 0xE9 gives 0xC3, then 0xA9.
            value += static_cast<char>(0xC0 | (c >> 6));  // a byte widens to its code point
            value += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            value += static_cast<char>(c);
        }
    }
}

}  // namespace

// The status values as last received ("none" before any), and the two read at the clock's now.
bool FormatAppStateField(std::string_view name, std::string& value) {
    // Kept by the platform's shell, not in the state record.
    if (name == "screenKeptOn") {
        value = ScreenKeptOn() ? "1" : "0";
        return true;
    }
    if (name == "satellitesInView") {
        value = std::to_string(SatellitesInView(appState.status, GetTickCount64()));
        return true;
    }
    if (name == "statusAgeMs") {
        value = std::to_string(StatusAgeMs(appState.status, GetTickCount64()));
        return true;
    }
    for (const Field& field : fields) {
        if (name != field.name) continue;
        // AppendText only adds to the string, so what the caller left in it must go first.
        value.clear();
        switch (field.kind) {
            case FieldKind::Int:
                value = std::to_string(*static_cast<const int32_t*>(field.address));
                break;
            case FieldKind::Float: {
                // printf's "%.9g", without the locale's decimal point.
                char text[32];
                // Nine significant digits are enough to tell any two floats apart: 1.0f gives "1",
                // 0.1f gives "0.100000001".
                float number = *static_cast<const float*>(field.address);
                auto result =
                    std::to_chars(text, text + sizeof text, number, std::chars_format::general, 9);
                value.assign(text, result.ptr);
                break;
            }
            case FieldKind::Double: {
                // The shortest text that reads back as the same double, in any locale.
                char text[32];
                double number = *static_cast<const double*>(field.address);
                auto result = std::to_chars(text, text + sizeof text, number);
                value.assign(text, result.ptr);
                break;
            }
            case FieldKind::Text:
                AppendText(value, static_cast<const char*>(field.address), field.capacity);
                break;
            case FieldKind::WideText: {
                const auto* text = static_cast<const WCHAR*>(field.address);
                size_t length = 0;
                while (length < field.capacity && text[length] != 0) ++length;
                value = platform::ToUtf8(std::u16string_view(text, length));
                break;
            }
            case FieldKind::Status: {
                const auto* status = static_cast<const StatusValue*>(field.address);
                // The flag is tested before the number, so a value not yet received is not shown
                // as a real 0.
                value = status->known != 0 ? Shortest(status->value) : "none";
                break;
            }
            case FieldKind::Handle: {
                HANDLE handle = *static_cast<const HANDLE*>(field.address);
                // Both null and INVALID_HANDLE_VALUE, which CreateFile returns on failure, count
                // as no handle.
                value = handle == INVALID_HANDLE_VALUE || handle == nullptr ? "none" : "open";
                break;
            }
        }
        return true;
    }
    // An unknown name leaves the caller's string as it was.
    return false;
}
