// Reads one .ndx file's text into a calibration, checks every field against a reading of the
// same text by strtok, strtol and strtod (the plain way the format is defined), then loads the
// text from a file and projects the two reference points through what was read. A text that
// is a world file instead loads as the two points that follow from it, or leaves the
// calibration as it was.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/projection.h"
#include "fuzz/first_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/scratch_path.h"
#include "map/calibration_file.h"
#include "map/world_calibration.h"
#include "map/world_file.h"

namespace {

bool SameDouble(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameCalibration(const MapCalibration& a, const MapCalibration& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 &&
           SameDouble(a.lat1, b.lat1) && SameDouble(a.lon1, b.lon1) && SameDouble(a.lat2, b.lat2) &&
           SameDouble(a.lon2, b.lon2);
}

// What a calibration holds before a read, so that the fields a short file leaves show.
MapCalibration Sentinel() {
    return {-7.5, -8.5, -9.5, -10.5, -11, -12, -13, -14};
}

// The reading as the format defines it, on a copy: comma-separated fields, integers as atoi
// would read them but saturated, reals as atof. Returns how many fields there were, at most 8.
int32_t ReferenceRead(const char* input, MapCalibration& calibration) {
    std::vector<char> copy(input, input + std::strlen(input) + 1);
    int32_t* const integers[] = {&calibration.x1, &calibration.y1, nullptr, nullptr,
                                 &calibration.x2, &calibration.y2, nullptr, nullptr};
    double* const reals[] = {nullptr, nullptr, &calibration.lon1, &calibration.lat1,
                             nullptr, nullptr, &calibration.lon2, &calibration.lat2};
    int32_t count = 0;
    for (const char* field = std::strtok(copy.data(), ","); field != nullptr && count < 8;
         field = std::strtok(nullptr, ",")) {
        if (integers[count] != nullptr) {
            const long value = std::strtol(field, nullptr, 10);
            *integers[count] = value > INT_MAX   ? INT_MAX
                               : value < INT_MIN ? INT_MIN
                                                 : static_cast<int32_t>(value);
        } else {
            *reals[count] = std::strtod(field, nullptr);
        }
        ++count;
    }
    return count;
}

// One axis of the projection maps its reference points onto their pixels whenever the span
// between them is a usable divisor (neither zero nor NaN), and point 2 when it is also finite.
bool SpanUsable(double a, double b) {
    const double span = b - a;
    return span != 0.0 && !std::isnan(span);
}

void CheckReferencePoints(const MapCalibration& c) {
    appState.calibration = c;
    const bool usable = SpanUsable(c.lat1, c.lat2) && SpanUsable(c.lon1, c.lon2);
    const ImagePixel first = ProjectToPixel(c.lat1, c.lon1);
    const ImagePixel second = ProjectToPixel(c.lat2, c.lon2);
    if (!usable) {
        FUZZ_CHECK(first.x == kOffImagePixel && first.y == kOffImagePixel);
        FUZZ_CHECK(second.x == kOffImagePixel && second.y == kOffImagePixel);
        return;
    }
    // Reference pixels past 2^30 come out clamped to it, as every pixel does.
    auto clamped = [](int32_t pixel) { return std::clamp(pixel, -kPixelLimit, kPixelLimit); };
    if (std::isfinite(c.lat1) && std::isfinite(c.lon1)) {
        FUZZ_CHECK(first.x == clamped(c.x1) && first.y == clamped(c.y1));
    }
    if (std::isfinite(c.lat2 - c.lat1) && std::isfinite(c.lon2 - c.lon1)) {
        FUZZ_CHECK(second.x == clamped(c.x2) && second.y == clamped(c.y2));
    }
    // Any other position lands somewhere or nowhere, but never by an overflowing conversion.
    ProjectToPixel(c.lat1 / 2 + c.lat2 / 2, c.lon1 / 2 + c.lon2 / 2);
    ProjectToPixel(2 * c.lat2 - c.lat1, 2 * c.lon2 - c.lon1);
}

std::u16string ScratchPath() {
    const std::string path = FuzzScratchPath("calibration_fuzzer") + ".ndx";
    return std::u16string(path.begin(), path.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A cap on work per input: eight fields need no more, however padded.
    if (size > 1 << 16) return 0;
    static const std::u16string path = ScratchPath();
    OnFirstInput([] { ResetAppState(); });

    // The loader reads the file whole and ends it with a NUL; the text ends at the first one.
    const std::string input(reinterpret_cast<const char*>(data), size);
    MapCalibration read = Sentinel();
    const int32_t stored = ParseCalibrationText(input.c_str(), read);
    MapCalibration expected = Sentinel();
    FUZZ_CHECK(stored == ReferenceRead(input.c_str(), expected));
    FUZZ_CHECK(SameCalibration(read, expected));

    // The same bytes from a file, NULs and all.
    WriteScratchFile(std::string(path.begin(), path.end()), data, size);
    appState.calibration = Sentinel();
    const BOOL loaded = LoadCalibration(path.c_str());
    std::remove(std::string(path.begin(), path.end()).c_str());
    if (size > kMostCalibrationBytes) {
        // Refused from its size: nothing is read.
        FUZZ_CHECK(loaded == FALSE);
        FUZZ_CHECK(SameCalibration(appState.calibration, Sentinel()));
        CheckReferencePoints(read);
        return 0;
    }
    WorldFile world{};
    if (ParseWorldFileText(input.c_str(), &world)) {
        // No map is loaded: the calibration is for an image of the size the view knows.
        MapCalibration fromWorld = Sentinel();
        double offPixels = 0;
        const bool calibrated =
            CalibrateFromWorld(world, nullptr, appState.imageWidth, appState.imageHeight,
                               &fromWorld, &offPixels) == kWorldCalibrated;
        FUZZ_CHECK(loaded == (calibrated ? TRUE : FALSE));
        FUZZ_CHECK(SameCalibration(appState.calibration, fromWorld));
        CheckReferencePoints(fromWorld);
        return 0;
    }
    FUZZ_CHECK(loaded == (stored == kCalibrationFieldCount ? TRUE : FALSE));
    FUZZ_CHECK(SameCalibration(appState.calibration, expected));

    CheckReferencePoints(read);
    return 0;
}
