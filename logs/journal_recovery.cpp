/*
 * Brings an earlier run's kept journals back into this run: the autolog through LoadAutolog, then
 * the notebook by appending. The request only sets a flag, so it must come before RecoverJournals
 * is called.
 */
#include "logs/journal_recovery.h"

#include <cstdlib>

#include "base/app_state.h"
#include "logs/autolog_save_load.h"
#include "logs/journal_folder.h"
#include "logs/manual_log_journal.h"
#include "logs/manual_log_text.h"

namespace {

void RecoverNotebook() {
    WCHAR path[260];
    if (!FindJournalToRecover(kJournalNotebook, path)) return;
    DWORD length = 0;
    BYTE* bytes = ReadFileWhole(path, kManualLogCapacity - 1, &length);
    if (bytes != nullptr &&
        AppendManualLogBytes(appState.manualLogText, kManualLogCapacity, bytes, length)) {
        // Journalled only when something was appended, so that this run's live journal holds it
        // too.
        JournalNotebook();
    }
    std::free(bytes);
}

}  // namespace

void RequestJournalRecovery() {
    appState.recoverJournals = 1;
}

void RecoverJournals(HWND window) {
    if (appState.recoverJournals == 0) return;
    WCHAR path[260];
    if (FindJournalToRecover(kJournalAutolog, path)) LoadAutolog(window, path);
    RecoverNotebook();
}
