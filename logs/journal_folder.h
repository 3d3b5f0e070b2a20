// Where the logs' journals live: the state folder (platform's GetStateFolder), one slot a
// running program, held by a lock, and the journals of finished runs under dated names:
//   vela5.lock  vela5-autolog.txt  vela5-notebook.txt        the running program's (slot 1)
//   vela5-2.lock  vela5-2-autolog.txt ...                     a second running one (rovina2)
//   vela5-autolog-20261224-153000.123.txt                     kept: the UTC time of its last write
// A kept journal's name is the time of its last write, or a millisecond after the last kept
// name when that is not later (a clock that was behind): the names' order is the order in
// which they were kept, whatever the clock said. A journal left behind by a run that did not
// end (its slot's lock is free) is kept under its dated name when its slot is claimed again.
// The folder keeps the last 20 of each kind, and 8 MiB of each at most.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kJournalAutolog = 0;
constexpr int32_t kJournalNotebook = 1;
// The autolog journal's header, padded so that it is rewritten in place: "    1:" to " 5001:".
constexpr int32_t kAutologJournalHeader = 6;

// Claims a slot, keeping what an earlier run left in it (its names in leftJournals); once in
// the run, and again when the folder went away (removed with the slot's lock while the program
// ran), so that the folder is made again. FALSE when no state folder or free slot is to be
// had: the logs work on without journals, and the next write tries again. Always FALSE when
// journalSlot is -1.
BOOL OpenJournalFolder();

// What became of a journal's write: a failure, or the first write that works after one, is
// told by ReportJournalWriting. Returns `written`.
BOOL NoteJournalWrite(BOOL written);
// When the journals stopped being written, or were written again after that, since the person
// was last told: a box over `owner` says so, "can't write journal in FOLDER" or "journal
// written again in FOLDER", captioned "journal". Never called inside the poll, which reports
// nothing: the main loop calls it after each message it has handled.
void ReportJournalWriting(HWND owner);

// The live journal of `kind` of this run's slot; OpenJournalFolder must have succeeded.
void LiveJournalPath(int32_t kind, WCHAR* path);

// Keeps the live journal of `kind` under its dated name, or deletes it when it holds nothing
// (no more than EmptyJournalSize bytes), then prunes the kept ones. TRUE when it kept one, and
// then its name (without the folder) in `keptName` unless that is null.
BOOL RetireJournal(int32_t kind, const WCHAR* livePath, WCHAR* keptName);
uint64_t EmptyJournalSize(int32_t kind);

// The kept journal of `kind` that "--recover" brings back, in `path`: the one that the claim of
// this run's slot kept, left by a run that did not end, or else the last kept; FALSE when
// there is none.
BOOL FindJournalToRecover(int32_t kind, WCHAR* path);

// At the end of a clean run: every journal of the slot kept, the slot let go. Journals that
// went away since their last write (the folder removed) are written again first.
void CloseJournals();
