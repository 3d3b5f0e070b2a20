// The notebook as GPX 1.1 waypoints. Each entry whose position line is whole becomes a
// waypoint at that position, named by the entry's number, with the entry's time of day and
// the entry's text, remarks included, up to the next such entry as its description; text
// before the first one is the file's description. So every character of the notebook is kept
// and a notebook saved and read again is the same.
//   1) 12h35m19s, 12deg58.8239min N, 80deg13.2349min E. parked here
// Reading appends the file's description and, for each waypoint, its description when that
// starts with an entry of this form, else an entry made of the waypoint's name (or its place
// in the file), its position line and its description.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Room for the GPX of the first `length` characters of a notebook, terminator included.
int32_t ManualLogGpxBudget(int32_t length);

// Writes the GPX of `notebook` (`length` characters) into `text`, terminated; returns its
// length, or -1 when `capacity` is below ManualLogGpxBudget(length).
int32_t WriteManualLogGpx(const WCHAR* notebook, int32_t length, char* text, int32_t capacity);

// Appends the text of a GPX file to `notebook`. FALSE, with the notebook as it was, when
// ReadGpx refuses the file, it holds neither a waypoint nor a description, or its text does
// not fit the notebook's room.
BOOL AppendManualLogGpx(WCHAR* notebook, int32_t capacity, const char* bytes, int32_t length);
