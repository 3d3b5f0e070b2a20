// The notebook's journal: a manual log file in the state folder (journal_folder.h) that holds
// the notebook as it stands after each change, in the form the notebook's "Read" takes. Each
// change replaces the file whole, so a crash leaves the last notebook or the one before. A
// failing journal is told by ReportJournalWriting.
#pragma once

// After the notebook changed: an entry added, a file read, the edit field taken in by "Save",
// "Clear". A notebook left empty keeps the journal so far under its dated name.
void JournalNotebook();
