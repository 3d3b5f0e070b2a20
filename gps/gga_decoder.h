// GGA fix decoding: the field texts, the fix flag, the position line and signed degrees.
#pragma once

#include <cstdint>

#include "base/app_state.h"

constexpr int32_t kGgaFieldCount = 6;  // time, latitude, N/S, longitude, E/W, quality

// Decodes appState.sentenceText, a GGA sentence that passed its checksum, into appState.fix and
// fixValid; for a fix rebuilds positionText and hands the position to PlaceFix.
void DecodeGga();

// Copies GGA fields 1 to 6 of `sentence` by position into the six field texts of `fix`, which
// the caller has cleared. A field ends at "," or at the "*" of the checksum, which ends the
// fields; an empty field stays empty; a field longer than its text is cut to fit. Returns
// how many of the six fields the sentence has.
int32_t CopyGgaFields(const char* sentence, FixState& fix);

// 1 when the number at the start of `qualityText` (atoi's reading) is non-zero.
int32_t QualityIsFix(const char* qualityText);

// "16h12m29s, 37deg23.2475min N, 121deg58.3416min W. " from the fixed character positions of
// the field texts.
void BuildPositionLine(const FixState& fix, WCHAR (&line)[60]);

// Degrees from "ddmm.mmmm" and "dddmm.mmmm", negated for "S" and "W" exactly.
float LatitudeDegrees(const char* latitudeText, const char* hemisphereText);
float LongitudeDegrees(const char* longitudeText, const char* hemisphereText);
