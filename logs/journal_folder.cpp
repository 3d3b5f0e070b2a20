/*
 * Keeps the journals' files in the state folder: it claims a slot, names the live files, and moves
 * finished ones to dated names. Each running program holds one slot through a lock file, and its
 * live journals carry that slot's name. `journalSlot` in appState steers it all: negative means no
 * journals, 0 none claimed yet, positive a slot held. OpenJournalFolder must have succeeded before
 * live paths are built, and CloseJournals gives the slot back at the end.
 */
#include "logs/journal_folder.h"

#include <cstdio>
#include <cstring>

#include "base/app_state.h"
#include "base/calendar.h"
#include "logs/autolog_journal.h"
#include "logs/manual_log_journal.h"

namespace {

#if EDITION_ROVINA2
constexpr char kEdition[] = "rovina2";
#else
constexpr char kEdition[] = "vela5";
#endif
// So many programs of one edition can journal at the same time; a further one finds no lock and
// its journal counts as failing.
constexpr int32_t kSlots = 9;
constexpr int32_t kKeptJournals = 20;
constexpr uint64_t kKeptBytes = 8 << 20;
// Room left in a 260-character path for the longest name below.
constexpr DWORD kLongestFolder = 200;

// Indexed by the kind constants, so the order must match them. The words are part of the file
// names: changing one hides the journals already kept from the searches by prefix.
const char* const kKindNames[] = {"autolog", "notebook"};

// `folder`, then the 8-bit `name`, terminated; paths stay within 260 characters.
void BuildPath(WCHAR* path, const WCHAR* folder, const char* name) {
    int32_t n = 0;
    // Both loops stop at 259, leaving the last place for the terminator. The size of `path` is not
    // known here, so callers with smaller buffers must pass short texts.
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

// Holds no slot number, so all slots share one set of kept journals. The dash at the end keeps
// live files out of searches and pruning: "vela5-autolog-" matches neither "vela5-autolog.txt" nor
// "vela5-2-autolog.txt".
void KeptPrefix(int32_t kind, char* prefix, size_t capacity) {
    std::snprintf(prefix, capacity, "%s-%s-", kEdition, kKindNames[kind]);
}

constexpr int64_t kMillisecondsADay = 86400000;

int64_t Milliseconds(const SYSTEMTIME& time) {
    return DaysFromCivil(time.wYear, time.wMonth, time.wDay) * kMillisecondsADay +
           ((time.wHour * 60 + time.wMinute) * 60 + time.wSecond) * 1000 + time.wMilliseconds;
}

// "20261224-153000.123.txt" of a time in milliseconds since 1970.
void KeptSuffix(int64_t milliseconds, char* suffix, size_t capacity) {
    const int64_t days = milliseconds / kMillisecondsADay;
    const int64_t inDay = milliseconds % kMillisecondsADay;
    int64_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    CivilFromDays(days, year, month, day);
    // Fixed widths with leading zeros make the order of the names the order of the times.
    std::snprintf(suffix, capacity, "%04lld%02d%02d-%02lld%02lld%02lld.%03lld.txt",
                  static_cast<long long>(year), month, day, static_cast<long long>(inDay / 3600000),
                  static_cast<long long>(inDay / 60000 % 60),
                  static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
}

// The time of a kept name's suffix; FALSE for a name of another form.
BOOL KeptTime(const WCHAR* suffix, int64_t* milliseconds) {
    char narrow[32];
    int32_t n = 0;
    for (; suffix[n] != 0 && n < 31; ++n) narrow[n] = static_cast<char>(suffix[n]);
    narrow[n] = 0;
    SYSTEMTIME time{};
    int parts[7] = {};
    int length = 0;
    // %n is not counted in the 7 and is stored only once ".txt" has matched. `length` therefore
    // stays 0 for another ending, and comparing it with `n` refuses anything that follows.
    if (std::sscanf(narrow, "%4d%2d%2d-%2d%2d%2d.%3d.txt%n", &parts[0], &parts[1], &parts[2],
                    &parts[3], &parts[4], &parts[5], &parts[6], &length) != 7 ||
        length != n) {
        return FALSE;
    }
    time.wYear = static_cast<WORD>(parts[0]);
    time.wMonth = static_cast<WORD>(parts[1]);
    time.wDay = static_cast<WORD>(parts[2]);
    time.wHour = static_cast<WORD>(parts[3]);
    time.wMinute = static_cast<WORD>(parts[4]);
    time.wSecond = static_cast<WORD>(parts[5]);
    time.wMilliseconds = static_cast<WORD>(parts[6]);
    *milliseconds = Milliseconds(time);
    return TRUE;
}

}  // namespace

uint64_t EmptyJournalSize(int32_t kind) {
    // An autolog journal without samples still holds its padded header, so that size counts as
    // empty.
    return kind == kJournalAutolog ? kAutologJournalHeader : 0;
}

BOOL OpenJournalFolder() {
    // Not noted as a failed write: with journals off there is nothing to tell the user.
    if (appState.journalSlot < 0) return FALSE;
    const bool lost = appState.journalSlot > 0 && !FileHasName(appState.journalLock);
    if (appState.journalSlot > 0 && !lost) return TRUE;
    if (lost) {
        // The folder was removed, the lock with it: a slot of the folder made again, where the
        // next sample starts the autolog's journal again, whole, and the notebook's is written
        // again once the slot is claimed.
        CloseHandle(appState.journalLock);
        appState.journalLock = INVALID_HANDLE_VALUE;
        appState.journalSlot = 0;
        if (appState.autologJournal != INVALID_HANDLE_VALUE) CloseHandle(appState.autologJournal);
        appState.autologJournal = INVALID_HANDLE_VALUE;
    }
    if (!GetStateFolder(appState.journalFolder, kLongestFolder)) return NoteJournalWrite(FALSE);
    for (int32_t slot = 1; slot <= kSlots; ++slot) {
        WCHAR lockPath[260];
        SlotFilePath(slot, ".lock", lockPath);
        HANDLE lock = LockFileExclusive(lockPath);
        // Typically held by another running program; the next slot is tried.
        if (lock == INVALID_HANDLE_VALUE) continue;
        appState.journalLock = lock;
        // Set before the loop below, because LiveJournalPath builds its names from it.
        appState.journalSlot = slot;
        for (int32_t kind : {kJournalAutolog, kJournalNotebook}) {
            WCHAR live[260];
            LiveJournalPath(kind, live);
            // Cleared first, since RetireJournal fills the name only when it has moved a file.
            appState.leftJournals[kind][0] = 0;
            // A live file found under a slot just claimed was left by a program that did not reach
            // CloseJournals. It is kept, and its name remembered for FindJournalToRecover.
            RetireJournal(kind, live, appState.leftJournals[kind]);
        }
        if (lost) JournalNotebook();
        return TRUE;
    }
    return NoteJournalWrite(FALSE);
}

// Only records the state and hands `written` back, so callers can return or test it in one step;
// the box comes from ReportJournalWriting.
BOOL NoteJournalWrite(BOOL written) {
    appState.journalFailing = written ? 0 : 1;
    return written;
}

void ReportJournalWriting(HWND owner) {
    // MessageBoxW runs a message loop, so this can be entered again while a box is open; the inner
    // call leaves the telling to the outer loop.
    if (appState.journalTelling != 0) return;
    appState.journalTelling = 1;
    // A change while the box is open is told when it closes.
    while (appState.journalFailing != appState.journalFailingTold) {
        appState.journalFailingTold = appState.journalFailing;
        const char* what =
            appState.journalFailing != 0 ? "can't write journal" : "journal written again";
        WCHAR text[320];
        int32_t n = 0;
        for (; what[n] != 0; ++n) text[n] = static_cast<WCHAR>(what[n]);
        if (appState.journalFolder[0] != 0) {
            for (const char* in = " in "; *in != 0; ++in) text[n++] = static_cast<WCHAR>(*in);
            for (int32_t i = 0; appState.journalFolder[i] != 0 && n < 319; ++i) {
                text[n++] = appState.journalFolder[i];
            }
        }
        text[n] = 0;
        MessageBoxW(owner, text, u"journal", MB_OK);
    }
    appState.journalTelling = 0;
}

void LiveJournalPath(int32_t kind, WCHAR* path) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "-%s.txt", kKindNames[kind]);
    SlotFilePath(appState.journalSlot, suffix, path);
}

// The live file must be closed first: the autolog's is opened without sharing, and an open handle
// would make the move fail. FALSE without a noted failure means there was nothing to keep.
BOOL RetireJournal(int32_t kind, const WCHAR* livePath, WCHAR* keptName) {
    uint64_t size = 0;
    SYSTEMTIME written{};
    if (!GetFileFacts(livePath, &size, &written)) return FALSE;
    // Empty journals are deleted so that they do not push real ones out of the limited number
    // kept.
    if (size <= EmptyJournalSize(kind)) {
        DeleteFileW(livePath);
        return FALSE;
    }
    char prefix[64];
    KeptPrefix(kind, prefix, sizeof prefix);
    WCHAR widePrefix[64];
    BuildPath(widePrefix, u"", prefix);
    // After the last kept one, whatever the clock says.
    int64_t time = Milliseconds(written);
    WCHAR last[128];
    int64_t lastTime = 0;
    // If the last one kept is of 15:30:00.123 and this one was written at 15:29 by a clock set
    // back, it is named 15:30:00.124. A last name of another form leaves the time as it is.
    if (FindLastFile(appState.journalFolder, widePrefix, last, 128) &&
        KeptTime(last + std::strlen(prefix), &lastTime) && time <= lastTime) {
        time = lastTime + 1;
    }
    char name[128];
    WCHAR kept[260];
    BOOL moved = FALSE;
    // One kept in the same millisecond by another program takes the next free one.
    for (int32_t attempt = 0; attempt < 1000 && !moved; ++attempt, ++time) {
        char suffix[64];
        KeptSuffix(time, suffix, sizeof suffix);
        std::snprintf(name, sizeof name, "%s%s", prefix, suffix);
        BuildPath(kept, appState.journalFolder, name);
        // MoveFileW fails when the target exists, so a kept journal is not overwritten, and the
        // loop ends with `name` holding the one that worked.
        moved = MoveFileW(livePath, kept);
    }
    FlushFolder(appState.journalFolder);
    // Pruned after the move, so that the new journal counts towards the limits.
    PruneFiles(appState.journalFolder, widePrefix, kKeptJournals, kKeptBytes);
    if (moved && keptName != nullptr) BuildPath(keptName, u"", name);
    return NoteJournalWrite(moved);
}

BOOL FindJournalToRecover(int32_t kind, WCHAR* path) {
    if (!OpenJournalFolder()) return FALSE;
    WCHAR name[128];
    // The journal this program found in its own slot comes first; the newest kept one may be
    // another program's.
    if (appState.leftJournals[kind][0] != 0) {
        BuildPath(name, appState.leftJournals[kind], "");
    } else {
        char prefix[64];
        KeptPrefix(kind, prefix, sizeof prefix);
        WCHAR widePrefix[64];
        BuildPath(widePrefix, u"", prefix);
        if (!FindLastFile(appState.journalFolder, widePrefix, name, 128)) return FALSE;
    }
    int32_t n = 0;
    for (; appState.journalFolder[n] != 0; ++n) path[n] = appState.journalFolder[n];
    for (int32_t i = 0; name[i] != 0 && n < 259; ++i) path[n++] = name[i];
    path[n] = 0;
    // The remembered file may have been pruned or removed since, so its presence is checked last.
    return GetFileFacts(path, nullptr, nullptr);
}

void CloseJournals() {
    if (appState.journalSlot <= 0) return;
    // What the journals lost since their last write (the folder removed, a disk that was full)
    // is written first, so that it is kept.
    if (!FileHasName(appState.journalLock)) OpenJournalFolder();
    CompleteAutologJournal();
    // Completing the journal can go through OpenJournalFolder, which drops the slot if the folder
    // is lost again and no new one can be claimed.
    if (appState.journalSlot <= 0) return;
    if (appState.autologJournal != INVALID_HANDLE_VALUE) CloseHandle(appState.autologJournal);
    appState.autologJournal = INVALID_HANDLE_VALUE;
    for (int32_t kind : {kJournalAutolog, kJournalNotebook}) {
        WCHAR live[260];
        LiveJournalPath(kind, live);
        RetireJournal(kind, live, nullptr);
    }
    // Released last: once the lock is free, another program may claim the slot and retire whatever
    // live files it finds there.
    CloseHandle(appState.journalLock);
    appState.journalLock = INVALID_HANDLE_VALUE;
    appState.journalSlot = 0;
}
