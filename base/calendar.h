// Dates as day counts since 1970-01-01 (proleptic Gregorian), for the clock's dates in file
// names and GPX times.
#pragma once

#include <cstdint>

void CivilFromDays(int64_t days, int64_t& year, int32_t& month, int32_t& day);
int64_t DaysFromCivil(int64_t year, int32_t month, int32_t day);
