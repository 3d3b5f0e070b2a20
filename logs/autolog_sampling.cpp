#include "logs/autolog_sampling.h"

#include "base/app_state.h"
#include "base/number_text.h"
#include "logs/autolog_journal.h"

static_assert(sizeof AppState::logLatitude == kLogSlots * sizeof(float) &&
              sizeof AppState::logLongitude == kLogSlots * sizeof(float) &&
              sizeof AppState::logTime == kLogSlots * sizeof(float));

void SampleFix(float latitude, float longitude) {
    if (appState.autologOn == 0) return;
    // Not a ring: the old samples stay in their slots but are no longer counted.
    if (appState.logCount > appState.logLastIndex) {
        appState.logCount = 0;
        RestartAutologJournal();
        return;
    }
    ++appState.autologTick;
    if (appState.autologTick < appState.autologInterval) return;
    const int32_t slot = appState.logCount;
    if (slot < 0 || slot >= kLogSlots) return;  // only a corrupted count gets here
    appState.logLatitude[slot] = latitude;
    appState.logLongitude[slot] = longitude;
    appState.logTime[slot] = NarrowToFloat(RealPrefix(appState.fix.timeText));
    appState.logCount = slot + 1;
    appState.autologTick = 0;
    JournalSample(slot);
}
