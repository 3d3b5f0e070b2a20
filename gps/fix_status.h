// The status a field user reads: speed, course, altitude, time, date, satellites, fix mode and
// DOPs, decoded from every sentence of the block each poll reads.
#pragma once

#include <cstdint>

#include "base/app_state.h"

// Values older than this are stale: shown as such, never as current.
constexpr uint64_t kStatusStaleMs = 5000;

// Takes into appState.status every value of the RMC, VTG, GGA, GSA, GSV and GLL sentences of
// appState.receiveBlock that pass their checksum, from any talker, stamped with the tick now.
void DecodeFixStatus();

// The value when known and no older than kStatusStaleMs at `now`.
BOOL StatusCurrent(const StatusValue& value, uint64_t now);

// The satellites in view: the sum over the systems whose GSV count is current; -1 for none.
int32_t SatellitesInView(const FixStatus& status, uint64_t now);

// Milliseconds since the latest sentence that gave the status a value; -1 before any.
int64_t StatusAgeMs(const FixStatus& status, uint64_t now);
