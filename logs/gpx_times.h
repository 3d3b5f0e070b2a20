// GPX times of the logs' times of day. GGA gives only the time of day. Written times take
// their dates from the clock at the moment of writing: the last point's date is today
// (yesterday when its time of day is still to come), and each step back across midnight, seen
// as a time of day later than the next point's, is one day earlier. Read times keep only their
// time of day, in UTC.
#pragma once

#include <cstdint>

// Days since 1970-01-01 of the clock's UTC date, and the clock's time of day as hhmmss.
struct GpxClock {
    int64_t today;
    float timeOfDay;
};
GpxClock ReadGpxClock();

// A time of day held as hhmmss with an optional fraction (12:35:19.5 is 123519.5) that has a
// GPX form: hours below 24, minutes and seconds below 60.
bool IsTimeOfDay(float time);
// The day of each of `count` times of day, in order, by the rule above; times that are no time
// of day keep the day of the next one.
void AssignDays(const float* times, int32_t count, GpxClock clock, int64_t* days);
// "<time>2026-12-24T12:35:19.5Z</time>" of the time of day on `day`; its fraction is the
// shortest that reads back as the same float.
char* AppendGpxTime(char* out, float time, int64_t day);
constexpr int32_t kLongestGpxTime = 64;
// The UTC time of day of an XML dateTime as hhmmss with its fraction; false when the text is no
// dateTime.
bool ParseGpxTime(const char* text, int32_t length, float& time);
