#include "base/app_state.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

template <size_t N>
void SetWide(WCHAR (&field)[N], std::u16string_view text) {
    size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, field);
    field[n] = 0;
}

// Sets the fields whose start value is not zero.
void SetStartValues(AppState& initial) {
    initial.screenWidth = 240;
    initial.screenHeight = 320;
#if !EDITION_ROVINA2
    initial.activateInfo.cbSize = sizeof(SHACTIVATEINFO);
#endif

    initial.view.zoom = 1.0f;
    initial.clearScreenPending = 1;
    initial.imageWidth = 4000;
    initial.imageHeight = 4000;

    initial.calibration = {12.980398, 80.220582, 13.008697, 80.264992, 151, 794, 1190, 113};
    SetWide(initial.calibrationPath, u"home.ndx");
    SetWide(initial.mapImagePath, u"home.bmp");

    SetWide(initial.nmeaText, u"no data available");
    initial.portHandle = INVALID_HANDLE_VALUE;

    std::strcpy(initial.fix.timeText, "No time");
    std::strcpy(initial.fix.qualityText, "0");
#if EDITION_ROVINA2
    SetWide(initial.fix.positionText, u"no fix");
#else
    SetWide(initial.fix.positionText, u"no fix ");
#endif

    initial.serial.baudRate = 4800;
    initial.serial.dataBits = 8;
    initial.serial.parity = 0;

    initial.autologOn = 1;
    initial.autologInterval = 10;
    initial.logLastIndex = 4999;
    SetWide(initial.autologPath, u"autolog.txt");

    SetWide(initial.logReadPath, u"log.txt");
    SetWide(initial.logWritePath, u"log.txt");
    initial.journalLock = INVALID_HANDLE_VALUE;
    initial.autologJournal = INVALID_HANDLE_VALUE;

    initial.fixDetails.secondsOfDay = -1.0;  // no fix yet
    initial.fixDetails.satellites = -1;
    initial.fixDetails.hdop = -1.0;
    initial.fixDetails.speed = -1.0;
    initial.fixDetails.course = -1.0;
    initial.track.intervalSeconds = 1;
    initial.track.gapSeconds = 10;
    initial.track.file = INVALID_HANDLE_VALUE;
    SetWide(initial.shownTrack.path, u"track.gpx");

    initial.penSize = 2;
    initial.penRed = 255;  // yellow
    initial.penGreen = 255;
    initial.penBlue = 0;
    initial.penIntensity = 1.0f;
    initial.surfaceScale = 2.0f;
    initial.autoColor = 1;
    initial.labelsOn = 1;

    SetWide(initial.shapePath, u"home.shp");
    initial.surfaceAspect = 1.0;
}

// Zeroes the state page by page, leaving alone the pages that hold only zeros: at start those
// have never been written and take no memory (the logs' and the notebooks' buffers, about
// 180 KB, unused until a log or a notebook is).
void ClearState(AppState& state) {
    auto* bytes = reinterpret_cast<unsigned char*>(&state);
    constexpr size_t kPage = 4096;
    for (size_t at = 0; at < sizeof state; at += kPage) {
        size_t n = std::min(kPage, sizeof state - at);
        if (std::any_of(bytes + at, bytes + at + n, [](unsigned char b) { return b != 0; }))
            std::memset(bytes + at, 0, n);
    }
}

}  // namespace

// Zero before any code runs; the start values are set in place, so that no copy of the state
// passes through the stack.
AppState appState;
[[maybe_unused]] static const bool startValuesSet = (SetStartValues(appState), true);

void ResetAppState() {
    ClearState(appState);
    SetStartValues(appState);
}
