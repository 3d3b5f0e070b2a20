// Filling the autolog store of appState with samples for a test.
#pragma once

#include <cstdint>
#include <vector>

#include "base/app_state.h"

struct Sample {
    float lat, lon, time;
};

// Slots 0 to the end of `samples` and logCount; the slots after them are left as they are.
inline void Store(const std::vector<Sample>& samples) {
    for (size_t i = 0; i < samples.size(); ++i) {
        appState.logLatitude[i] = samples[i].lat;
        appState.logLongitude[i] = samples[i].lon;
        appState.logTime[i] = samples[i].time;
    }
    appState.logCount = static_cast<int32_t>(samples.size());
}
