// What the GPX files of both logs share: the document around the points and the coordinates
// as text (times in gpx_times.h, element texts in xml_text.h).
//   <?xml version="1.0" encoding="UTF-8"?>
//   <gpx version="1.1" creator="vela5" xmlns="http://www.topografix.com/GPX/1/1">
//    <trk><name>autolog</name><trkseg>
//     <trkpt lat="12.9809999" lon="80.2210007"><time>2026-12-24T12:35:29Z</time></trkpt>
#pragma once

#include <cstdint>

#include "platform/platform.h"

// "name.gpx", any case: the logs' save and read take the GPX form for such a name.
bool IsGpxPath(LPCWSTR path);

// Appends `text` and returns the new end; the caller has made room.
char* AppendText(char* out, const char* text);

// The XML declaration and the opening <gpx> element of this edition, with its line break;
// `namespaces` are further xmlns attributes, each after a space.
char* AppendGpxHeader(char* out, const char* namespaces = "");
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
