// What the GPX files of both logs share: the document around the points, coordinates as text,
// times of day as GPX times, and text made safe for XML.
//   <?xml version="1.0" encoding="UTF-8"?>
//   <gpx version="1.1" creator="vela5" xmlns="http://www.topografix.com/GPX/1/1">
//    <trk><name>autolog</name><trkseg>
//     <trkpt lat="12.9809999" lon="80.2210007"><time>2026-12-24T12:35:29Z</time></trkpt>
// GGA gives only the time of day. Written times take their dates from the clock at the moment
// of writing: the last point's date is today (yesterday when its time of day is still to come),
// and each step back across midnight, seen as a time of day later than the next point's, is one
// day earlier. Read times keep only their time of day, in UTC.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// "name.gpx", any case: the logs' save and read take the GPX form for such a name.
bool IsGpxPath(LPCWSTR path);

// Appends `text` and returns the new end; the caller has made room.
char* AppendText(char* out, const char* text);

// The XML declaration and the opening <gpx> element of this edition, with its line break.
char* AppendGpxHeader(char* out);
// "</gpx>" and a line break.
char* AppendGpxFooter(char* out);

// The longest coordinate text: a float's fixed form that reads back as the same float.
constexpr int32_t kLongestCoordinate = 64;
// A latitude or longitude GPX can hold: finite and within +-90 or +-180.
bool LatitudeInRange(double latitude);
bool LongitudeInRange(double longitude);
// ' lat="12.9809999" lon="80.2210007"' of the point: texts that read back as the same floats
// and lie within 5e-8 degrees of them, so that any reader finds the store's values.
char* AppendCoordinates(char* out, float latitude, float longitude);
// The float of a coordinate's text, white space around it allowed; false for a text that is no
// decimal number.
bool ParseCoordinate(const char* text, double& value);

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

// The UTF-8 of `count` wide characters with &, <, >, " and carriage returns as references;
// characters XML cannot hold (other control characters, lone surrogates) become "?". At most
// 6 bytes a character.
char* AppendXmlText(char* out, const WCHAR* text, int32_t count);
constexpr int32_t kXmlBytesPerCharacter = 6;
// The wide characters of `length` bytes of UTF-8 (as the XML reader delivers texts) into
// `out`, which has room for `length`; returns how many. Bytes that are no UTF-8 become "?".
int32_t DecodeUtf8(const char* text, int32_t length, WCHAR* out);
