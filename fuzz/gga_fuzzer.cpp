// Decodes one sentence as a GGA sentence that passed its checksum, on a map of the whole earth
// with the autolog on, so that every fix within the latitude and longitude ranges is placed and
// sampled. Checks the field texts, the fix flag, the position line and the sample against
// readings written independently, and that nothing else in appState changed: the fields live
// side by side there, so a write past one lands in its neighbour instead of a redzone.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "base/app_state.h"
#include "fuzz/first_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/gga_fields.h"
#include "gps/gga_decoder.h"
#include "logs/autolog_sampling.h"

namespace {

// "16h12m29s, 37deg23.2475min N, 121deg58.3416min W. ": characters at fixed positions of the
// field texts between fixed pieces, cut to what the line holds.
std::u16string ReferenceLine(const FixState& fix) {
    std::string line;
    auto Take = [&line](const char* text, size_t first, size_t last) {
        const size_t length = std::strlen(text);
        for (size_t i = first; i <= last && i < length; ++i) line += text[i];
    };
    Take(fix.timeText, 0, 1);
    line += "h";
    Take(fix.timeText, 2, 3);
    line += "m";
    Take(fix.timeText, 4, 5);
    line += "s, ";
    Take(fix.latitudeText, 0, 1);
    line += "deg";
    Take(fix.latitudeText, 2, 3);
    line += ".";
    Take(fix.latitudeText, 5, 9);
    line += "min ";
    Take(fix.latHemisphereText, 0, 0);
    line += ", ";
    Take(fix.longitudeText, 0, 2);
    line += "deg";
    Take(fix.longitudeText, 3, 4);
    line += ".";
    Take(fix.longitudeText, 6, 9);
    line += "min ";
    Take(fix.lonHemisphereText, 0, 0);
    line += ". ";
    line.resize(std::min(line.size(), std::size(fix.positionText) - 1));
    std::u16string wide;
    for (char c : line) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}

// Degrees and minutes at most two digits each (three for the longitude's degrees) and a
// four-digit fraction of a minute, negated exactly for "S" and "W".
void CheckDegrees(float degrees, const char* hemisphere, const char* negative, float limit) {
    const bool south = std::strcmp(hemisphere, negative) == 0;
    FUZZ_CHECK(south ? degrees <= 0.0f : degrees >= 0.0f);
    FUZZ_CHECK(degrees >= -limit && degrees <= limit);
}

void Prepare() {
    appState.fix = {};
    appState.fixValid = 0;
    appState.view.viewCenterX = -1;
    appState.view.viewCenterY = -1;
    appState.logCount = 2;
    appState.autologTick = 0;
    appState.logLatitude[2] = -1.0f;
    appState.logLongitude[2] = -1.0f;
    appState.logTime[2] = -1.0f;
}

// Ten pixels a degree, north up, from 90 N 180 W at the top left corner.
void SetUpWorldMap() {
    appState.calibration = {90.0, -180.0, -90.0, 180.0, 0, 0, 3600, 1800};
    appState.mapLoaded = 1;
    appState.imageWidth = 3600;
    appState.imageHeight = 1800;
    appState.autologOn = 1;
    appState.autologInterval = 1;
    appState.logLastIndex = kLogSlots - 1;
}

AppState before;
AppState after;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OnFirstInput([] {
        ResetAppState();
        SetUpWorldMap();
        appState.journalSlot = -1;  // no journal: a fuzz run writes no files of its own
        appState.track.paused = 1;  // nor a track
    });
    Prepare();
    // A frame is at most the 199 bytes a block holds before its terminator; it ends at its
    // first NUL, as the decoder reads it.
    const size_t length =
        size < sizeof appState.sentenceText ? size : sizeof appState.sentenceText - 1;
    std::memset(appState.sentenceText, 0, sizeof appState.sentenceText);
    if (length > 0) std::memcpy(appState.sentenceText, data, length);
    const char* sentence = appState.sentenceText;
    std::memcpy(&before, &appState, sizeof before);

    DecodeGga();

    const FixState& fix = appState.fix;
    FUZZ_CHECK(FixTextsTerminated(fix));
    CheckFieldsCutFrom(fix, sentence);

    size_t ignored = 0;
    const bool allFields = GgaField(sentence, 6, ignored) != nullptr;
    // A quality text holds at most seven characters: atoi cannot overflow on it.
    const bool fixed = allFields && std::atoi(fix.qualityText) != 0;
    FUZZ_CHECK(appState.fixValid == (fixed ? 1 : 0));

    // What the decoder may change; everything else must be as it was.
    std::memcpy(&after, &appState, sizeof after);
    std::memcpy(&after.fix, &before.fix, sizeof after.fix);
    after.fixValid = before.fixValid;
    // What the decoder keeps of a fix for the track recorder, and the recorder's own state.
    std::memcpy(&after.fixDetails, &before.fixDetails, sizeof after.fixDetails);
    std::memcpy(&after.track, &before.track, sizeof after.track);
    if (!fixed) {
        FUZZ_CHECK(fix.positionText[0] == 0);
    } else {
        FUZZ_CHECK(std::u16string(fix.positionText) == ReferenceLine(fix));
        const float latitude = LatitudeDegrees(fix.latitudeText, fix.latHemisphereText);
        const float longitude = LongitudeDegrees(fix.longitudeText, fix.lonHemisphereText);
        CheckDegrees(latitude, fix.latHemisphereText, "S", 99.0f + 99.0f / 60 + 0.02f);
        CheckDegrees(longitude, fix.lonHemisphereText, "W", 999.0f + 99.0f / 60 + 0.02f);
        // Pixels are truncated toward zero and the image size is still on the map, so up to a
        // pixel (a tenth of a degree) beyond each edge still lands on it.
        const bool nearMap =
            latitude > -90.11f && latitude < 90.11f && longitude > -180.11f && longitude < 180.11f;
        const bool placed = appState.view.viewCenterX != -1;
        // Within the map's bounds but for the rounding of its edges.
        if (latitude > -89.99f && latitude < 89.99f && longitude > -179.99f &&
            longitude < 179.99f) {
            FUZZ_CHECK(placed);
        }
        if (!nearMap) FUZZ_CHECK(!placed);
        if (placed) {
            FUZZ_CHECK(appState.view.viewCenterX >= 0 && appState.view.viewCenterX <= 3600);
            FUZZ_CHECK(appState.view.viewCenterY >= 0 && appState.view.viewCenterY <= 1800);
            FUZZ_CHECK(appState.logCount == 3 && appState.autologTick == 0);
            FUZZ_CHECK(appState.logLatitude[2] == latitude &&
                       appState.logLongitude[2] == longitude);
            // The time text read as a number, beyond the float range its infinity or limit.
            const double time = std::strtod(fix.timeText, nullptr);
            const float logged = appState.logTime[2];
            if (std::isnan(time)) {
                FUZZ_CHECK(std::isnan(logged));
            } else if (std::fabs(time) <= static_cast<double>(FLT_MAX)) {
                FUZZ_CHECK(logged == static_cast<float>(time));
            } else {
                FUZZ_CHECK(std::fabs(logged) >= FLT_MAX &&
                           std::signbit(logged) == std::signbit(time));
            }
            after.view = before.view;
            after.logCount = before.logCount;
            after.autologTick = before.autologTick;
            after.logLatitude[2] = before.logLatitude[2];
            after.logLongitude[2] = before.logLongitude[2];
            after.logTime[2] = before.logTime[2];
        }
    }
    FUZZ_CHECK(std::memcmp(&after, &before, sizeof after) == 0);
    return 0;
}
