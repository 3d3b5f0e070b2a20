// Saving the manual log's notebook to a file chosen in the file dialog, and appending a file to
// it. Each shows what went wrong in a box captioned "Error" over `owner` and returns FALSE;
// success is silent. A name ending in ".gpx", in any case, is written and read as GPX
// waypoints (manual_log_gpx.h), any other as a manual log file.
#pragma once

#include "platform/platform.h"

// Offers logWritePath. Writes the notebook as one whole replacement of the file chosen, so a
// failed save ("can't write log file") leaves the file that was there as it was. A cancelled
// dialog: "can't open log file" (rovina2: nothing).
BOOL WriteManualLog(HWND owner);

// Offers logReadPath. Appends the file chosen to the notebook; the entry counter stays. A file
// that cannot be opened or read, or that has more bytes than the notebook has room for, is
// refused whole with "can't read log file". A cancelled dialog: "can't open log file".
BOOL ReadManualLog(HWND owner);
