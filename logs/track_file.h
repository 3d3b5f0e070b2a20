// The text of a track file, GPX 1.1, one line a point, so that it stays whole GPX after every
// write: a point goes where the closing tags stood and the closing tags follow it.
//   <?xml version="1.0" encoding="UTF-8"?>
//   <gpx version="1.1" creator="vela5" xmlns=... xmlns:gpxtpx=...>
//    <trk><name>track 2027-01-04 06:00:00</name>
//     <trkseg>
//      <trkpt lat="48.10000000" lon="11.50000000"><ele>520.0</ele><time>...</time>...</trkpt>
//     </trkseg>
//     <trkseg>                                  a new segment
//      <trkpt ...
//     </trkseg>                                 the closing tags
//    </trk>
//   </gpx>
// A write cut short by a crash leaves a point torn and no closing tags: CloseCutTrack keeps
// the file up to its last whole point and closes it again.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// What one point of a track holds.
struct TrackPoint {
    double latitude;
    double longitude;
    double time;  // UTC seconds since 1970
    int32_t hasAltitude;
    double altitude;     // metres above mean sea level
    double speed;        // metres a second, or -1
    double course;       // degrees true, or -1
    int32_t satellites;  // or -1
    double hdop;         // or -1
    int32_t quality;     // GGA fix quality
};

// Room a header, a point line or a segment break needs at most.
constexpr int32_t kTrackHeaderRoom = 512;
constexpr int32_t kTrackPointRoom = 512;

// The header of a file whose first point is at `time`, up to and with its first "<trkseg>".
int32_t WriteTrackHeader(char* out, double time);
// One point's line.
int32_t WriteTrackPoint(char* out, const TrackPoint& point);
// The line that ends a segment and the one that starts the next.
inline constexpr char kTrackSegmentBreak[] = "  </trkseg>\n  <trkseg>\n";
// The closing tags that end every file.
inline constexpr char kTrackTail[] = "  </trkseg>\n </trk>\n</gpx>\n";
int32_t TrackTailLength();

// "track-20270104-060000.gpx" of the time, with "-2" and on before ".gpx" for `copy` above 1.
void TrackFileName(double time, int32_t copy, WCHAR* name);

// Seconds since 1970 of a UTC date and time of day.
double UtcSeconds(int32_t year, int32_t month, int32_t day, double secondsOfDay);

// Closes a track file a crash cut: keeps it up to its last whole point and ends it with the
// closing tags. A file that ends with them is left as it is. TRUE when the file was changed.
BOOL CloseCutTrack(LPCWSTR path);
// Every cut track file of the folder closed so; how many were.
int32_t CloseCutTracks(LPCWSTR folder);
