// Bringing the journals of an earlier run back: "--recover".
#pragma once

#include "platform/platform.h"

// After start-up, with the main window, when recovery was asked for (RequestJournalRecovery,
// called by the front end for "--recover"): the newest kept autolog
// journal is loaded into the store as "load" loads a file (with its "points read" box), and the
// newest kept notebook journal is appended to the notebook. A journal that a run which did not
// end left in this run's slot is kept first, so it is the newest. Nothing happens otherwise.
void RecoverJournals(HWND window);

// "--recover": after start-up the program brings back the last journals of its logs.
void RequestJournalRecovery();
