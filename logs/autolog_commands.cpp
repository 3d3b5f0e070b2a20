/*
 * Most of these menu commands only set autolog fields or clear the map; erasing also empties the
 * store and restarts the journal.
 */
#include "logs/autolog_commands.h"

#include "base/app_state.h"
#include "logs/autolog_file.h"
#include "logs/autolog_journal.h"
#include "shape/map_clear.h"

// Draws nothing itself: ShowLog does the stamping and lowers the flag.
void RequestLogDisplay() {
    appState.autologShowPending = 1;
}

void ClearLogMarks(HWND window) {
    ClearMap(window);
#if EDITION_ROVINA2
    UpdateWindow(window);
#endif
}

void SetAutologOn(int32_t on) {
    appState.autologOn = on;
}

void SetAutologInterval(int32_t interval) {
    appState.autologInterval = interval;
}

void EraseLog(HWND window) {
    EmptyLogStore();
    RestartAutologJournal();
#if !EDITION_ROVINA2
    ClearMap(window);  // rovina2 leaves the marks drawn on the map
#endif
    MessageBoxW(window, u"Erased current logged data", u"Autolog", MB_OK);
}
