/*
 * Writes the notebook to the live journal of this run's slot. The folder is opened first, because
 * LiveJournalPath needs a claimed slot, and each later change tries again when that failed.
 */
#include "logs/manual_log_journal.h"

#include <cstdlib>

#include "base/app_state.h"
#include "logs/journal_folder.h"
#include "logs/manual_log_text.h"
#include "platform/files/atomic_file.h"

void JournalNotebook() {
    if (!OpenJournalFolder()) return;
    WCHAR path[260];
    LiveJournalPath(kJournalNotebook, path);
    const int32_t length = ManualLogLength(appState.manualLogText, kManualLogCapacity);
    if (length == 0) {
        RetireJournal(kJournalNotebook, path, nullptr);
        return;
    }
    BYTE* bytes = static_cast<BYTE*>(std::malloc(static_cast<size_t>(length)));
    if (bytes == nullptr) return;
    EncodeManualLog(appState.manualLogText, length, bytes);
    NoteJournalWrite(ReplaceFileWhole(path, bytes, static_cast<DWORD>(length)));
    std::free(bytes);
}
