// Saving the autolog store to a chosen file and loading it back, with the messages the user
// sees; the file dialogs hand over the path they confirmed.
#pragma once

#include "platform/platform.h"

// A name ending in ".gpx", in any case, is written and read as GPX (autolog_gpx.h), any other
// as an autolog file.

// Writes the store to `path` as one whole replacement: a failed save leaves the file that was
// there as it was. An empty store says "no data to save!" and touches no file. Every failure
// ends with "can't write autolog file". Boxes are owned by `owner`.
BOOL SaveAutolog(HWND owner, LPCWSTR path);

// Reads the file at `path` into the store; see ReadAutologFile and ReadAutologGpx. A file that
// cannot be read, that is larger than kMostAutologFileBytes (kLargestGpxFile for GPX), or a GPX
// file refused, leaves the store as it was. Every failure ends with "can't read autolog file".
// The journal starts again with the store that is left.
BOOL LoadAutolog(HWND owner, LPCWSTR path);
