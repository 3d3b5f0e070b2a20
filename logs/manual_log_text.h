// The manual log's notebook as text: its numbered entries, and its file, which holds one byte
// for each character and nothing else:
//   1) 12:35:19 12 58.82 N 80 13.23 E. 2) 12:40:02 12 58.90 N 80 13.30 E. caf\xE9\r\n
// Saving keeps the low 8 bits of each character; reading makes each byte the character of the
// same code, up to the first NUL.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The notebook's buffer, terminator included, and the length at which it takes no more entries.
constexpr int32_t kManualLogCapacity = 40000;
constexpr int32_t kManualLogFullAt = 30000;

// The characters before the terminator; `capacity` when there is none.
int32_t ManualLogLength(const WCHAR* notebook, int32_t capacity);

// Appends "<number>) " and `position` (terminated) and terminates the notebook; appends what
// fits when the entry does not fit whole.
void AppendManualLogEntry(WCHAR* notebook, int32_t capacity, int32_t number, const WCHAR* position);

// The file's bytes for the first `length` characters of `notebook`, into `bytes`, which holds
// at least `length`. Returns `length`.
int32_t EncodeManualLog(const WCHAR* notebook, int32_t length, BYTE* bytes);

// Appends the characters of a file's `count` bytes up to the first NUL among them. A file of
// more bytes than the notebook has room for after its text is refused whole: FALSE, and the
// notebook is left as it was.
BOOL AppendManualLogBytes(WCHAR* notebook, int32_t capacity, const BYTE* bytes, int64_t count);
