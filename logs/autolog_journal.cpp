#include "logs/autolog_journal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/app_state.h"
#include "logs/autolog_file.h"
#include "logs/autolog_sampling.h"
#include "logs/journal_folder.h"

namespace {

// "%5d:" of the count plus one, as the autolog file's header counts; at most " 5001:".
void FormatHeader(int32_t count, char* header) {
    char text[kAutologJournalHeader + 1];
    std::snprintf(text, sizeof text, "%5d:", std::clamp(count, 0, kLogSlots) + 1);
    std::memcpy(header, text, kAutologJournalHeader);
}

BOOL WriteHeader(int32_t count) {
    char header[kAutologJournalHeader];
    FormatHeader(count, header);
    return WriteFileAt(appState.autologJournal, 0, header, kAutologJournalHeader) &&
           FlushFileBuffers(appState.autologJournal);
}

void CloseJournal() {
    if (appState.autologJournal != INVALID_HANDLE_VALUE) CloseHandle(appState.autologJournal);
    appState.autologJournal = INVALID_HANDLE_VALUE;
    appState.autologJournalCount = 0;
    appState.autologJournalEnd = 0;
}

// A new live journal of the whole store: the records under an empty header, then the header.
// One that cannot be written whole is deleted: the next sample tries again.
void StartJournal() {
    CloseJournal();
    if (!OpenJournalFolder()) return;
    WCHAR path[260];
    LiveJournalPath(kJournalAutolog, path);
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!NoteJournalWrite(file != INVALID_HANDLE_VALUE)) return;
    appState.autologJournal = file;
    const int32_t count = std::clamp(appState.logCount, 0, kLogSlots);
    const int32_t budget = AutologTextBudget(count) + kAutologJournalHeader;
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(budget)));
    int32_t length = kAutologJournalHeader;
    BOOL written = FALSE;
    if (text != nullptr) {
        FormatHeader(0, text);
        for (int32_t slot = 0; slot < count; ++slot)
            length += WriteAutologRecord(text + length, slot);
        written = WriteFileAt(file, 0, text, static_cast<DWORD>(length)) &&
                  FlushFileBuffers(file) && WriteHeader(count);
    }
    std::free(text);
    if (!NoteJournalWrite(written)) {
        CloseJournal();
        DeleteFileW(path);
        return;
    }
    FlushFolder(appState.journalFolder);  // the new name lasts too
    appState.autologJournalCount = count;
    appState.autologJournalEnd = length;
}

}  // namespace

void JournalSample(int32_t slot) {
    if (appState.journalSlot < 0) return;
    // A journal whose file went away (its folder removed) starts again, the whole store in it.
    if (appState.autologJournal != INVALID_HANDLE_VALUE && !FileHasName(appState.autologJournal)) {
        CloseJournal();
    }
    if (appState.autologJournal == INVALID_HANDLE_VALUE || slot < appState.autologJournalCount) {
        if (appState.autologJournal != INVALID_HANDLE_VALUE) return RestartAutologJournal();
        return StartJournal();
    }
    // Records a full disk kept out before are written now, in order, each before its header.
    for (int32_t next = appState.autologJournalCount; next <= slot; ++next) {
        char record[64];
        const int32_t length = WriteAutologRecord(record, next);
        if (!WriteFileAt(appState.autologJournal, static_cast<uint64_t>(appState.autologJournalEnd),
                         record, static_cast<DWORD>(length)) ||
            !FlushFileBuffers(appState.autologJournal) || !WriteHeader(next + 1)) {
            NoteJournalWrite(FALSE);
            return;
        }
        NoteJournalWrite(TRUE);
        appState.autologJournalCount = next + 1;
        appState.autologJournalEnd += length;
    }
}

void CompleteAutologJournal() {
    if (appState.autologJournal != INVALID_HANDLE_VALUE && !FileHasName(appState.autologJournal)) {
        CloseJournal();
    }
    if (appState.logCount > 0 && (appState.autologJournal == INVALID_HANDLE_VALUE ||
                                  appState.autologJournalCount < appState.logCount)) {
        JournalSample(appState.logCount - 1);
    }
}

void RestartAutologJournal() {
    CloseJournal();
    if (!OpenJournalFolder()) return;
    WCHAR path[260];
    LiveJournalPath(kJournalAutolog, path);
    RetireJournal(kJournalAutolog, path, nullptr);
    if (appState.logCount > 0) StartJournal();
}
