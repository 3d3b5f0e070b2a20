#include "logs/journal_recovery.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/text_file.h"
#include "logs/autolog_save_load.h"
#include "logs/journal_folder.h"
#include "logs/manual_log_journal.h"
#include "logs/manual_log_text.h"

namespace {

#if EDITION_ROVINA2
constexpr char kProgram[] = "rovina2";
#else
constexpr char kProgram[] = "vela5";
#endif

void PrintPath(const WCHAR* path) {
    for (const WCHAR* c = path; *c != 0; ++c) std::fputc(*c < 128 ? static_cast<int>(*c) : '?', stderr);
}

void RecoverNotebook() {
    WCHAR path[260];
    if (!FindLastJournal(kJournalNotebook, path)) return;
    DWORD length = 0;
    char* bytes = ReadTextFile(path, &length);
    if (bytes != nullptr &&
        AppendManualLogBytes(appState.manualLogText, kManualLogCapacity,
                             reinterpret_cast<const BYTE*>(bytes), length)) {
        JournalNotebook();
    }
    std::free(bytes);
}

}  // namespace

void RequestJournalRecovery() {
    appState.recoverJournals = 1;
}

void RecoverOrReportJournals(HWND window) {
    if (appState.recoverJournals == 0) {
        // Claiming the slot keeps what a broken run left in it; a journal kept so (newer than
        // the newest of a clean end) is what the user may want back.
        if (!OpenJournalFolder() || appState.journalLeftBehind == 0) return;
        std::fprintf(stderr, "%s: the last run did not end cleanly; its logs are kept in ", kProgram);
        PrintPath(appState.journalFolder);
        std::fprintf(stderr, " (start with --recover to bring them back)\n");
        return;
    }
    WCHAR path[260];
    if (FindLastJournal(kJournalAutolog, path)) {
        LoadAutolog(window, path);
    }
    RecoverNotebook();
}
