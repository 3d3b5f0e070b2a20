// What the track recorder needs of a fix beyond the position line: the GGA fields in full
// precision, and the date, speed and course of an RMC sentence in the same received block.
#pragma once

#include "base/app_state.h"

// For a GGA fix just decoded from appState.sentenceText: fills appState.fixDetails from it
// and from any RMC sentence of appState.receiveBlock that passes its checksum and reports a
// valid fix. The date of an RMC is kept for later fixes; its speed and course only for the
// fix of its own time.
void DecodeFixDetails();

// Degrees from "ddmm.mmmm" (or "dddmm.mmmm") and its hemisphere letter, in double; FALSE when
// the text holds no number.
BOOL NmeaDegrees(const char* text, int32_t length, char hemisphere, double* degrees);
