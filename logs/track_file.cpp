/*
 * Formats a track as GPX text (header, a line for each point) and closes track files that lack
 * their ending. The two halves depend on each other: CutAfterLastPoint finds its way by the lines
 * that WriteTrackHeader and WriteTrackPoint make, so their form must change together. For a
 * folder, CloseCutTracks calls CloseCutTrack on each track file, which looks at the last bytes,
 * and only when the ending is missing reads the file, finds the cut and writes the ending there.
 */
#include "logs/track_file.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/calendar.h"
#include "base/number_text.h"
#include "logs/gpx_format.h"

namespace {

// Both written and searched for: after a change here, points in files written before it would no
// longer be recognised, and closing such a file would cut them off.
constexpr char kPointStart[] = "   <trkpt lat=\"";
constexpr char kPointEnd[] = "</trkpt>";
constexpr char kSegmentStart[] = "  <trkseg>";
constexpr char kSegmentEnd[] = "  </trkseg>";
// The largest file CloseCutTrack reads: a week of points a second.
constexpr DWORD kLargestTrack = 1u << 30;

struct Civil {
    int32_t year, month, day, hour, minute, second, millisecond;
};

Civil CivilOf(double time) {
    // Rounding down, not towards zero, keeps the milliseconds positive: -0.25 becomes second -1
    // and 750 ms.
    const double whole = std::floor(time);
    int32_t millisecond = static_cast<int32_t>(std::lround((time - whole) * 1000.0));
    int64_t seconds = static_cast<int64_t>(whole);
    // A fraction such as 0.9996 rounds to 1000 ms and must carry into the next second, or it would
    // print as ".1000".
    if (millisecond == 1000) {
        millisecond = 0;
        ++seconds;
    }
    int64_t days = seconds / 86400;
    int64_t ofDay = seconds % 86400;
    // The remainder of a negative number is negative in C++: second -1 gives day 0 and -1, set
    // right to day -1 and 86399, which is 23:59:59.
    if (ofDay < 0) {
        ofDay += 86400;
        --days;
    }
    Civil civil{};
    int64_t year = 0;
    CivilFromDays(days, year, civil.month, civil.day);
    civil.year = static_cast<int32_t>(year);
    civil.hour = static_cast<int32_t>(ofDay / 3600);
    civil.minute = static_cast<int32_t>(ofDay / 60 % 60);
    civil.second = static_cast<int32_t>(ofDay % 60);
    civil.millisecond = millisecond;
    return civil;
}

// Fixed point with `decimals`, whatever the locale.
char* AppendNumber(char* out, double value, int decimals) {
    const int32_t length = FormatFixed(out, 48, value, decimals);
    // A negative length from FormatFixed becomes "0", so that the attribute or element is not left
    // empty.
    return length >= 0 ? out + length : AppendText(out, "0");
}

char* AppendTime(char* out, double time) {
    const Civil c = CivilOf(time);
    char text[48];
    if (c.millisecond != 0) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month,
                      c.day, c.hour, c.minute, c.second, c.millisecond);
    } else {
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", c.year, c.month, c.day,
                      c.hour, c.minute, c.second);
    }
    return AppendText(out, text);
}

// The line has no terminator of its own, so its length is compared before its bytes.
bool StartsWith(const char* line, int64_t length, const char* prefix) {
    const size_t n = std::strlen(prefix);
    return static_cast<size_t>(length) >= n && std::memcmp(line, prefix, n) == 0;
}

bool Is(const char* line, int64_t length, const char* text) {
    return static_cast<size_t>(length) == std::strlen(text) && std::memcmp(line, text, length) == 0;
}

// A point line as WriteTrackPoint writes it: no control byte, one element.
bool IsPointLine(const char* line, int64_t length) {
    constexpr int64_t kEnd = sizeof kPointEnd - 1;
    if (!StartsWith(line, length, kPointStart) || length < kEnd ||
        std::memcmp(line + length - kEnd, kPointEnd, kEnd) != 0) {
        return false;
    }
    for (int64_t i = 0; i < length; ++i) {
        // The cast keeps bytes above 127 from counting as negative and so as control bytes.
        if (static_cast<unsigned char>(line[i]) < 0x20) return false;
    }
    // A torn line with a whole one written after it can start and end rightly; the second "<trkpt"
    // gives it away. The search begins after the line's own opening.
    for (int64_t i = sizeof kPointStart - 1; i + 6 <= length; ++i) {
        if (std::memcmp(line + i, "<trkpt", 6) == 0) return false;
    }
    return true;
}

// Where a whole file would be cut: after its last whole point, or after its header when it
// holds none; -1 when not even the header is whole.
int64_t CutAfterLastPoint(const char* text, int64_t size) {
    int64_t at = 0;
    // The header: every line up to and with the first "<trkseg>".
    bool header = false;
    while (at < size && !header) {
        // Only a line with its newline counts as whole, so a file that stops within the header
        // gives -1.
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        if (end == nullptr) return -1;
        const int64_t length = end - (text + at);
        header = Is(text + at, length, kSegmentStart);
        at += length + 1;
    }
    if (!header) return -1;
    int64_t cut = at;
    while (at < size) {
        const char* end = static_cast<const char*>(std::memchr(text + at, '\n', size - at));
        if (end == nullptr) break;
        const int64_t length = end - (text + at);
        if (IsPointLine(text + at, length)) {
            // The cut moves on point lines only. Segment tags after the last point are passed over
            // but fall behind the cut, where the new ending replaces them.
            cut = at + length + 1;
        } else if (!Is(text + at, length, kSegmentStart) && !Is(text + at, length, kSegmentEnd)) {
            // Anything else ends the search, so points after a damaged line are cut off with it.
            break;
        }
        at += length + 1;
    }
    return cut;
}

struct FolderWalk {
    // Put straight before the file's name, so it must end with its separator.
    const WCHAR* folder;
    int32_t closed;
};

void CloseInFolder(void* context, LPCWSTR name) {
    auto* walk = static_cast<FolderWalk*>(context);
    if (name[0] != 't' || name[1] != 'r') return;  // only "track-..." files are ours
    WCHAR path[520];
    size_t n = 0;
    for (const WCHAR* p = walk->folder; *p != 0 && n + 1 < std::size(path); ++p) path[n++] = *p;
    for (const WCHAR* p = name; *p != 0 && n + 1 < std::size(path); ++p) path[n++] = *p;
    path[n] = 0;
    if (CloseCutTrack(path)) ++walk->closed;
}

}  // namespace

int32_t TrackTailLength() {
    return static_cast<int32_t>(sizeof kTrackTail - 1);
}

double UtcSeconds(int32_t year, int32_t month, int32_t day, double secondsOfDay) {
    return static_cast<double>(DaysFromCivil(year, month, day)) * 86400.0 + secondsOfDay;
}

// `out` must have room for the whole header, as the kTrackHeaderRoom buffer in CloseCutTrack has;
// the length returned leaves the terminator out. The text ends with the segment line, by which
// CutAfterLastPoint knows that the header is whole.
int32_t WriteTrackHeader(char* out, double time) {
    char* p = AppendGpxHeader(
        out, " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"");
    const Civil c = CivilOf(time);
    char name[64];
    std::snprintf(name, sizeof name, " <trk><name>track %04d-%02d-%02d %02d:%02d:%02d</name>\n",
                  c.year, c.month, c.day, c.hour, c.minute, c.second);
    p = AppendText(p, name);
    p = AppendText(p, kSegmentStart);
    p = AppendText(p, "\n");
    return static_cast<int32_t>(p - out);
}

// Writes one point as one line, its elements in the order the GPX schema asks for. Satellites,
// HDOP, speed and course are left out when negative, while zero is written; altitude can rightly
// be negative and so has a flag of its own.
int32_t WriteTrackPoint(char* out, const TrackPoint& point) {
    char* p = AppendText(out, kPointStart);
    p = AppendNumber(p, point.latitude, 8);
    p = AppendText(p, "\" lon=\"");
    p = AppendNumber(p, point.longitude, 8);
    p = AppendText(p, "\">");
    if (point.hasAltitude) {
        p = AppendText(p, "<ele>");
        p = AppendNumber(p, point.altitude, 1);
        p = AppendText(p, "</ele>");
    }
    p = AppendText(p, "<time>");
    p = AppendTime(p, point.time);
    p = AppendText(p, "</time>");
    // GPX knows differential and PPS fixes; a plain GGA fix says nothing of 2D or 3D.
    if (point.quality == 2) p = AppendText(p, "<fix>dgps</fix>");
    if (point.quality == 3) p = AppendText(p, "<fix>pps</fix>");
    if (point.satellites >= 0) {
        char sat[24];
        std::snprintf(sat, sizeof sat, "<sat>%d</sat>", point.satellites);
        p = AppendText(p, sat);
    }
    if (point.hdop >= 0.0) {
        p = AppendText(p, "<hdop>");
        p = AppendNumber(p, point.hdop, 1);
        p = AppendText(p, "</hdop>");
    }
    // The wrapper is written only when it will hold something.
    if (point.speed >= 0.0 || point.course >= 0.0) {
        p = AppendText(p, "<extensions><gpxtpx:TrackPointExtension>");
        if (point.speed >= 0.0) {
            p = AppendText(p, "<gpxtpx:speed>");
            p = AppendNumber(p, point.speed, 2);
            p = AppendText(p, "</gpxtpx:speed>");
        }
        if (point.course >= 0.0) {
            p = AppendText(p, "<gpxtpx:course>");
            p = AppendNumber(p, point.course, 1);
            p = AppendText(p, "</gpxtpx:course>");
        }
        p = AppendText(p, "</gpxtpx:TrackPointExtension></extensions>");
    }
    p = AppendText(p, kPointEnd);
    p = AppendText(p, "\n");
    return static_cast<int32_t>(p - out);
}

void TrackFileName(double time, int32_t copy, WCHAR* name) {
    const Civil c = CivilOf(time);
    char text[64];
    // Copy 2 adds "-2" before ".gpx"; 1 or less gives the plain name.
    if (copy > 1) {
        std::snprintf(text, sizeof text, "track-%04d%02d%02d-%02d%02d%02d-%d.gpx", c.year, c.month,
                      c.day, c.hour, c.minute, c.second, copy);
    } else {
        std::snprintf(text, sizeof text, "track-%04d%02d%02d-%02d%02d%02d.gpx", c.year, c.month,
                      c.day, c.hour, c.minute, c.second);
    }
    size_t i = 0;
    for (; text[i] != 0; ++i) name[i] = static_cast<WCHAR>(text[i]);
    name[i] = 0;
}

// Whether the file ends with the closing tags, from its last bytes alone: a start looks at
// every track file.
bool EndsClosed(LPCWSTR path) {
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const uint64_t size = GetFileSize(file, &high) | (static_cast<uint64_t>(high) << 32);
    const int64_t tail = TrackTailLength();
    char last[sizeof kTrackTail] = {};
    // For a file shorter than the ending this offset wraps round, but the size is tested first
    // below and the read is then not made.
    OVERLAPPED at{static_cast<DWORD>(size - tail), static_cast<DWORD>((size - tail) >> 32)};
    DWORD got = 0;
    const bool closed = size >= static_cast<uint64_t>(tail) &&
                        ReadFile(file, last, static_cast<DWORD>(tail), &got, &at) &&
                        got == static_cast<DWORD>(tail) && std::memcmp(last, kTrackTail, tail) == 0;
    CloseHandle(file);
    return closed;
}

// TRUE only when the file was changed and flushed. One that is already closed gives FALSE, as a
// failure does, so CloseCutTracks counts just the files it mended.
BOOL CloseCutTrack(LPCWSTR path) {
    if (EndsClosed(path)) return FALSE;
    DWORD size = 0;
    BYTE* bytes = ReadFileWhole(path, kLargestTrack, &size);
    if (bytes == nullptr) return FALSE;
    const char* text = reinterpret_cast<const char*>(bytes);
    const int64_t tail = TrackTailLength();
    int64_t cut = CutAfterLastPoint(text, size);
    std::free(bytes);
    char header[kTrackHeaderRoom];
    int32_t headerLength = 0;
    if (cut < 0) {  // torn in its very first write: no point was whole
        // The real start is not known here, so the track is named by time 0. With a cut found,
        // headerLength stays 0 and the header's write adds nothing.
        headerLength = WriteTrackHeader(header, 0.0);
        cut = 0;
    }
    // Share mode 0 makes this fail while the file is open elsewhere, and it is then left as it is.
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    // Writing starts at the cut, so the whole points before it stay untouched if this is
    // interrupted. The length is set last to drop what lay beyond: a cut at 5000 leaves 5000 bytes
    // and the ending.
    const BOOL closed =
        WriteFileAt(file, static_cast<uint64_t>(cut), header, static_cast<DWORD>(headerLength)) &&
        WriteFileAt(file, static_cast<uint64_t>(cut + headerLength), kTrackTail,
                    static_cast<DWORD>(tail)) &&
        SetFileLength(file, static_cast<uint64_t>(cut + headerLength + tail)) &&
        FlushFileBuffers(file);
    CloseHandle(file);
    return closed;
}

int32_t CloseCutTracks(LPCWSTR folder) {
    FolderWalk walk{folder, 0};
    ForEachFileEndingWith(folder, u".gpx", CloseInFolder, &walk);
    return walk.closed;
}
