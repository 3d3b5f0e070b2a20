// Bringing the journals of an earlier run back: "--recover".
#pragma once

#include "platform/platform.h"

// After start-up, with the main window, when recovery was asked for (RequestJournalRecovery,
// called by the front end for "--recover"): the kept autolog journal of FindJournalToRecover is
// loaded into the store as "load" loads a file (with its "points read" box), and the kept
// notebook journal is appended to the notebook: what a run that did not end left in this run's
// slot, or else the last kept. Nothing happens otherwise.
void RecoverJournals(HWND window);

// "--recover": after start-up the program brings back the last journals of its logs.
void RequestJournalRecovery();
