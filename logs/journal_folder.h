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

// Claims a slot once in the run, keeping what an earlier run left in it (its names in
// leftJournals); FALSE when no state
// folder or free slot is to be had, and then for the rest of the run: the logs work on without
// journals.
BOOL OpenJournalFolder();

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

// At the end of a clean run: every journal of the slot kept, the slot let go.
void CloseJournals();
