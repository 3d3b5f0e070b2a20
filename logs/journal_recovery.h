// Bringing the journals of an earlier run back, for "--recover", and telling at start-up when
// the last run left journals behind.
#pragma once

#include "platform/platform.h"

// "--recover" on the command line: the front end calls this before the program starts.
void RequestJournalRecovery();

// After start-up, with the main window: when recovery was asked for, the newest kept autolog
// journal is loaded into the store as "load" would load it (with its "points read" box) and the
// newest kept notebook journal read into the notebook. Otherwise, when a run ended without
// closing its journals, one line on standard error says where they are and how to bring them
// back; nothing is shown in the window.
void RecoverOrReportJournals(HWND window);
