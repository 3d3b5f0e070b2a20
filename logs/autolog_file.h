// The autolog file: 8-bit text without line breaks, the header N and a colon, then one record
// of three fields for each of the store's first N - 1 slots, every field followed by a comma:
//   4:123519,80.220581,12.980398,123529,80.221001,12.981000,123539,80.221603,12.981500,
//     time   longitude latitude  ...
// Times are whole seconds of hhmmss, positions "%f" of the float. The header is the sample
// count plus one; files of the older form counted the samples and left out the first one, and
// read the same way: their N - 1 records fill slots 0 to N - 2.
#pragma once

#include <cstdint>

#include "logs/autolog_sampling.h"
#include "platform/platform.h"

// The longest file the store can take: a header of at most 100 bytes, then 5000 records of
// three fields of at most 15 characters, each with its comma. A longer file is refused from
// its size before it is read.
constexpr DWORD kMostAutologFileBytes = 100 + kLogSlots * 3 * (15 + 1);

// Room for the text of a store of `count` samples, terminator included: 45 bytes a record (a
// record from a real fix needs at most 30) and 100 for the header.
int32_t AutologTextBudget(int32_t count);

// Writes the store's text into `text`, terminated, and returns its length; -1 when `capacity`
// is below AutologTextBudget(logCount). A value whose usual form would take more than 19
// characters, or a record that would pass its 45 bytes, is written in the shortest form that
// reads back as the same float ("-123456789e-46"); only values from a foreign file get there.
int32_t WriteAutologFile(char* text, int32_t capacity);

// The record of the store's slot `slot`, "time,longitude,latitude,", in at most 45 bytes, not
// terminated; returns its length.
int32_t WriteAutologRecord(char* out, int32_t slot);

// Reads a file's text, ended by its first NUL, into the store. A header below 1 or above 5001
// is refused before anything changes. The records are taken up to the header minus one, as
// far as they are whole: three fields and the comma after the last, so that a file cut short
// (a power cut, a full disk) gives the records it holds in full and no number cut short. A file
// that holds none of the records its header counts is refused with the store unchanged.
// Otherwise the store is emptied, filled with the whole records in order, and a box captioned
// "points read" over `owner` tells their count. Text without a header (empty, or only colons)
// fails with the store empty.
//
// Fields are separated by commas, a run of them counting as one; the header is the text before
// the first colon after any leading ones. Each is converted as atoi or atof would in the "C"
// locale, however long it is; white space and line breaks belong to their field.
BOOL ReadAutologFile(HWND owner, const char* text);

// logCount 0 and every slot of the three arrays 0.
void EmptyLogStore();

// The box captioned "points read" over `owner` whose text is `count`, as a load announces it.
void ShowPointsRead(HWND owner, int32_t count);
