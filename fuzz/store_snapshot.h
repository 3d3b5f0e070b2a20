// A copy of the autolog store for the harnesses that check what a reading did to it.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/app_state.h"
#include "logs/autolog_sampling.h"

struct Store {
    float latitude[kLogSlots];
    float longitude[kLogSlots];
    float time[kLogSlots];
    int32_t count;
};

inline void Snapshot(Store& store) {
    std::memcpy(store.latitude, appState.logLatitude, sizeof store.latitude);
    std::memcpy(store.longitude, appState.logLongitude, sizeof store.longitude);
    std::memcpy(store.time, appState.logTime, sizeof store.time);
    store.count = appState.logCount;
}

// Every slot compared, not only the counted ones: a write past a slot shows.
inline bool StoreIs(const Store& want) {
    return appState.logCount == want.count &&
           std::memcmp(appState.logLatitude, want.latitude, sizeof want.latitude) == 0 &&
           std::memcmp(appState.logLongitude, want.longitude, sizeof want.longitude) == 0 &&
           std::memcmp(appState.logTime, want.time, sizeof want.time) == 0;
}
