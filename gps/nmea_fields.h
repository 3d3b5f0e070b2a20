// The fields of received sentences, and the walk over every sentence of a received block
// that the decoders beside the poll's frame share.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kMostNmeaFields = 24;  // a GSV sentence with its signal field has 22

// A sentence (without its CR LF) cut at its commas, up to its "*": field 0 is "$GPRMC".
struct NmeaFields {
    const char* start[kMostNmeaFields];
    int32_t length[kMostNmeaFields];
    int32_t count;
};

NmeaFields SplitNmeaFields(const char* sentence, int32_t length);

// The finite number the field starts with; FALSE when it is missing, empty or starts with none.
BOOL NmeaNumber(const NmeaFields& fields, int32_t index, double* value);

// A "hhmmss.sss" field as seconds since midnight.
BOOL NmeaSecondsOfDay(const NmeaFields& fields, int32_t index, double* seconds);

// The first letter of a one-letter field, or 0.
char NmeaLetter(const NmeaFields& fields, int32_t index);

// Walks the sentences of a received block: from *position on, finds the next "$" whose
// sentence ends (at CR) within the block and passes its checksum, and gives its start and
// length (without CR LF); *position moves past that "$". FALSE once no further sentence ends
// in the block.
BOOL NextCheckedSentence(const BYTE* block, int32_t blockSize, int32_t* position,
                         const char** sentence, int32_t* length);
