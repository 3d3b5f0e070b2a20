// The autolog store's journal: an autolog file in the state folder (journal_folder.h) that
// holds every sample of the store as it is taken, so that a crash or a power cut loses at most
// the sample being written. Its header is padded with leading spaces to a fixed width, which
// the autolog reader skips:
//     3:123519,80.220581,12.980398,123529,80.221001,12.981000,
// A sample's record is appended and flushed to the disk first, then the header that counts it
// is rewritten and flushed: the header never counts a record that is not on the disk. The store
// works on as before when the journal cannot be written, and ReportJournalWriting tells it.
#pragma once

#include <cstdint>

// After SampleFix has stored slot `slot`.
void JournalSample(int32_t slot);

// The samples of the store that the journal lacks (it went away with its folder, a full disk
// kept them out) written now, or the journal started again with the whole store.
void CompleteAutologJournal();

// The store was emptied or replaced (erase, a load, the restart after the last slot): the
// journal so far is kept under its dated name, and a new one holds the store as it is now.
void RestartAutologJournal();
