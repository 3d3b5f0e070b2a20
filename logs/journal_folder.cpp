#include "logs/journal_folder.h"

#include <cstdio>

#include "base/app_state.h"

namespace {

#if EDITION_ROVINA2
constexpr char kEdition[] = "rovina2";
#else
constexpr char kEdition[] = "vela5";
#endif
constexpr int32_t kSlots = 9;
constexpr int32_t kKeptJournals = 20;
constexpr uint64_t kKeptBytes = 8 << 20;
// Room left in a 260-character path for the longest name below.
constexpr DWORD kLongestFolder = 200;

const char* const kKindNames[] = {"autolog", "notebook"};

// `folder`, then the 8-bit `name`, terminated; paths stay within 260 characters.
void BuildPath(WCHAR* path, const WCHAR* folder, const char* name) {
    int32_t n = 0;
    for (; folder[n] != 0 && n < 259; ++n) path[n] = folder[n];
    for (const char* c = name; *c != 0 && n < 259; ++c) path[n++] = static_cast<WCHAR>(*c);
    path[n] = 0;
}

// "vela5" for slot 1, "vela5-2" to "vela5-9" for the others.
void SlotName(int32_t slot, char* name, size_t capacity) {
    if (slot == 1) {
        std::snprintf(name, capacity, "%s", kEdition);
    } else {
        std::snprintf(name, capacity, "%s-%d", kEdition, slot);
    }
}

void SlotFilePath(int32_t slot, const char* suffix, WCHAR* path) {
    char slotName[32];
    SlotName(slot, slotName, sizeof slotName);
    char name[64];
    std::snprintf(name, sizeof name, "%s%s", slotName, suffix);
    BuildPath(path, appState.journalFolder, name);
}

void KeptPrefix(int32_t kind, char* prefix, size_t capacity) {
    std::snprintf(prefix, capacity, "%s-%s-", kEdition, kKindNames[kind]);
}

}  // namespace

uint64_t EmptyJournalSize(int32_t kind) {
    return kind == kJournalAutolog ? kAutologJournalHeader : 0;
}

BOOL OpenJournalFolder() {
    if (appState.journalSlot != 0) return appState.journalSlot > 0 ? TRUE : FALSE;
    appState.journalSlot = -1;
    if (!GetStateFolder(appState.journalFolder, kLongestFolder)) return FALSE;
    for (int32_t slot = 1; slot <= kSlots; ++slot) {
        WCHAR lockPath[260];
        SlotFilePath(slot, ".lock", lockPath);
        HANDLE lock = LockFileExclusive(lockPath);
        if (lock == INVALID_HANDLE_VALUE) continue;
        appState.journalLock = lock;
        appState.journalSlot = slot;
        for (int32_t kind : {kJournalAutolog, kJournalNotebook}) {
            WCHAR live[260];
            LiveJournalPath(kind, live);
            RetireJournal(kind, live);
        }
        return TRUE;
    }
    return FALSE;
}

void LiveJournalPath(int32_t kind, WCHAR* path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%s.txt", kKindNames[kind]);
    SlotFilePath(appState.journalSlot, suffix, path);
}

BOOL RetireJournal(int32_t kind, const WCHAR* livePath) {
    uint64_t size = 0;
    SYSTEMTIME written{};
    if (!GetFileFacts(livePath, &size, &written)) return FALSE;
    if (size <= EmptyJournalSize(kind)) {
        DeleteFileW(livePath);
        return FALSE;
    }
    char prefix[64];
    KeptPrefix(kind, prefix, sizeof prefix);
    // Two journals kept in the same millisecond take the next free one: names stay in order.
    int32_t millisecond = written.wMilliseconds;
    for (int32_t attempt = 0; attempt < 1000; ++attempt, ++millisecond) {
        char name[128];
        std::snprintf(name, sizeof name, "%s%04d%02d%02d-%02d%02d%02d.%03d.txt", prefix,
                      written.wYear, written.wMonth, written.wDay, written.wHour, written.wMinute,
                      written.wSecond, millisecond % 1000);
        WCHAR kept[260];
        BuildPath(kept, appState.journalFolder, name);
        if (MoveFileW(livePath, kept)) break;
    }
    const BOOL kept = GetFileFacts(livePath, nullptr, nullptr) ? FALSE : TRUE;
    FlushFolder(appState.journalFolder);
    WCHAR widePrefix[64];
    BuildPath(widePrefix, u"", prefix);
    PruneFiles(appState.journalFolder, widePrefix, kKeptJournals, kKeptBytes);
    return kept;
}

BOOL FindLastJournal(int32_t kind, WCHAR* path) {
    if (!OpenJournalFolder()) return FALSE;
    char prefix[64];
    KeptPrefix(kind, prefix, sizeof prefix);
    WCHAR widePrefix[64];
    BuildPath(widePrefix, u"", prefix);
    WCHAR name[128];
    if (!FindLastFile(appState.journalFolder, widePrefix, name, 128)) return FALSE;
    int32_t n = 0;
    for (; appState.journalFolder[n] != 0; ++n) path[n] = appState.journalFolder[n];
    for (int32_t i = 0; name[i] != 0 && n < 259; ++i) path[n++] = name[i];
    path[n] = 0;
    return TRUE;
}

void CloseJournals() {
    if (appState.journalSlot <= 0) return;
    if (appState.autologJournal != INVALID_HANDLE_VALUE) CloseHandle(appState.autologJournal);
    appState.autologJournal = INVALID_HANDLE_VALUE;
    for (int32_t kind : {kJournalAutolog, kJournalNotebook}) {
        WCHAR live[260];
        LiveJournalPath(kind, live);
        RetireJournal(kind, live);
    }
    CloseHandle(appState.journalLock);
    appState.journalLock = INVALID_HANDLE_VALUE;
    appState.journalSlot = 0;
}
