// Reads one GPX file into the autolog store and into the notebook. A refused file must leave
// each as it was; an accepted one must fill the store with points in range, within its slots,
// and the notebook within its room. Each result is then written as GPX and read back, which
// must give the same store, float for float, and the same notebook, character for character.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/app_state.h"
#include "fuzz/first_input.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/store_snapshot.h"
#include "logs/autolog_gpx.h"
#include "logs/autolog_sampling.h"
#include "logs/manual_log_gpx.h"
#include "logs/manual_log_text.h"

namespace {

// Kept between inputs: fresh ones each time would cost more than the reading itself.
Store before;
Store read;
WCHAR notebook[kManualLogCapacity];
WCHAR again[kManualLogCapacity];
std::vector<char> text;

void SeedStore() {
    std::memset(appState.logLatitude, 0, sizeof appState.logLatitude);
    std::memset(appState.logLongitude, 0, sizeof appState.logLongitude);
    std::memset(appState.logTime, 0, sizeof appState.logTime);
    appState.logLatitude[0] = 13.0f;
    appState.logLongitude[0] = 80.0f;
    appState.logTime[0] = 123519.0f;
    appState.logCount = 1;
}

void CheckStore(const uint8_t* data, size_t size) {
    SeedStore();
    Snapshot(before);
    const BOOL accepted =
        ReadAutologGpx(nullptr, reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    if (!accepted) {
        FUZZ_CHECK(StoreIs(before));
        return;
    }
    FUZZ_CHECK(appState.logCount >= 1 && appState.logCount <= kLogSlots);
    for (int32_t i = 0; i < appState.logCount; ++i) {
        FUZZ_CHECK(std::fabs(appState.logLatitude[i]) <= 90.0f);
        FUZZ_CHECK(std::fabs(appState.logLongitude[i]) <= 180.0f);
        FUZZ_CHECK(appState.logTime[i] >= 0.0f && appState.logTime[i] < 240000.0f);
    }
    Snapshot(read);
    const int32_t budget = AutologGpxBudget(appState.logCount);
    text.assign(static_cast<size_t>(budget), 0);
    const int32_t length = WriteAutologGpx(text.data(), budget);
    FUZZ_CHECK(length > 0 && length < budget);
    SeedStore();
    FUZZ_CHECK(ReadAutologGpx(nullptr, text.data(), length) == TRUE);
    FUZZ_CHECK(StoreIs(read));
}

void CheckNotebook(const uint8_t* data, size_t size) {
    // A little text already there, which a refused file must leave alone.
    const char16_t kFirst[] = u"0) earlier ";
    std::memcpy(appState.manualLogText, kFirst, sizeof kFirst);
    const BOOL accepted =
        AppendManualLogGpx(appState.manualLogText, kManualLogCapacity,
                           reinterpret_cast<const char*>(data), static_cast<int32_t>(size));
    const int32_t length = ManualLogLength(appState.manualLogText, kManualLogCapacity);
    FUZZ_CHECK(length < kManualLogCapacity);
    if (!accepted) {
        FUZZ_CHECK(std::memcmp(appState.manualLogText, kFirst, sizeof kFirst) == 0);
        return;
    }
    std::memcpy(notebook, appState.manualLogText, sizeof notebook);
    const int32_t budget = ManualLogGpxBudget(length);
    text.assign(static_cast<size_t>(budget), 0);
    const int32_t written = WriteManualLogGpx(notebook, length, text.data(), budget);
    FUZZ_CHECK(written > 0 && written < budget);
    again[0] = 0;
    FUZZ_CHECK(AppendManualLogGpx(again, kManualLogCapacity, text.data(), written) == TRUE);
    FUZZ_CHECK(ManualLogLength(again, kManualLogCapacity) == length);
    FUZZ_CHECK(std::memcmp(again, notebook, sizeof(WCHAR) * static_cast<size_t>(length)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A cap on work per input: larger files say nothing new about the reader.
    if (size > 1 << 20) return 0;
    OnFirstInput([] { ResetAppState(); });
    CheckStore(data, size);
    CheckNotebook(data, size);
    return 0;
}
