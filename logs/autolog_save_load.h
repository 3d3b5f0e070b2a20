// Saving the autolog store to a chosen file and loading it back, with the messages the user
// sees; the file dialogs hand over the path they confirmed.
#pragma once

#include "platform/platform.h"

// Writes the store to `path` as one whole replacement: a failed save leaves the file that was
// there as it was. An empty store says "no data to save!" and touches no file. Every failure
// ends with "can't write autolog file". Boxes are owned by `owner`.
BOOL SaveAutolog(HWND owner, LPCWSTR path);

// Reads the file at `path` into the store; see ReadAutologFile. A file that cannot be read, or
// that is larger than kMostAutologFileBytes, leaves the store as it was. Every failure ends with
// "can't read autolog file".
BOOL LoadAutolog(HWND owner, LPCWSTR path);
