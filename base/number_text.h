// Numbers read and written as the C library does in the "C" locale, whatever locale the front
// end has set: the map and log files always use "." as the decimal point. The one place where
// the program reaches the C library's locales.
#pragma once

#include <cstdint>

// atoi's reading (leading white space skipped, longest integer prefix, 0 without one),
// saturated at the 32-bit limits instead of overflowing.
int32_t IntegerPrefix(const char* text);

// atof's reading in the "C" locale (leading white space skipped, longest numeric prefix, 0
// without one).
double RealPrefix(const char* text);
// The same, with `end` set past the number read (to `text` when there is none).
double RealPrefix(const char* text, const char** end);

// The float nearest to `value`, as an IEEE conversion rounds it: beyond the largest float it is
// infinity, without the undefined behaviour of a plain cast.
float NarrowToFloat(double value);

// printf's "%.<precision>f" of `value` into `out`, terminated; returns the length, or -1 when
// the text and its terminator do not fit `capacity`.
int32_t FormatFixed(char* out, int32_t capacity, double value, int32_t precision);

// The next comma-separated field at `cursor`, which moves past it; a run of commas counts as
// one, and nullptr means no field is left. No numeric prefix runs over a comma, so a field is
// converted in place, however long it is.
const char* NextField(const char*& cursor);
