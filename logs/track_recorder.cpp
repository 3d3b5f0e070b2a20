#include "logs/track_recorder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/app_state.h"
#include "logs/track_file.h"

namespace {

constexpr double kHalfDay = 43200.0;
// Points kept for a disk that takes none: a day at a point a second, 86,400 of some 340 bytes.
constexpr int32_t kMostPending = 32 << 20;

// The fix's UTC time: its time of day on the date of the receiver's RMC, else of the clock,
// moved a day when the two times of day lie more than half a day apart (midnight between).
double FixTime(const FixDetails& fix) {
    int32_t year = fix.year;
    int32_t month = fix.month;
    int32_t day = fix.day;
    double dateTime = fix.dateSecondsOfDay;
    if (!fix.hasDate) {
        SYSTEMTIME now{};
        GetSystemTime(&now);
        year = now.wYear;
        month = now.wMonth;
        day = now.wDay;
        dateTime = now.wHour * 3600.0 + now.wMinute * 60.0 + now.wSecond;
    }
    double time = UtcSeconds(year, month, day, fix.secondsOfDay);
    if (fix.secondsOfDay - dateTime > kHalfDay) time -= 86400.0;
    if (dateTime - fix.secondsOfDay > kHalfDay) time += 86400.0;
    return time;
}

bool Reserve(int32_t more) {
    TrackRecorder& t = appState.track;
    if (t.pendingLength + more <= t.pendingCapacity) return true;
    if (t.pendingLength + more > kMostPending) return false;
    int32_t capacity = t.pendingCapacity > 0 ? t.pendingCapacity : 4096;
    while (capacity < t.pendingLength + more) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(t.pending, static_cast<size_t>(capacity)));
    if (grown == nullptr) return false;
    t.pending = grown;
    t.pendingCapacity = capacity;
    return true;
}

// Noted only: the poll reports nothing, ReportTrackWriting tells it after the poll.
void SayNotWritten() {
    appState.track.failing = 1;
}

// A log replayed at every start (the simulator, a replay file) starts every run at the same fix
// time: each run takes the next free copy of that name.
constexpr int32_t kMostCopies = 100000;

// A new file named by the first point's time; a name taken already gets "-2", "-3"...
BOOL OpenTrackFile(double firstTime) {
    TrackRecorder& t = appState.track;
    WCHAR folder[260];
    if (!TrackFolder(folder) || !CreateFolderW(folder)) return FALSE;
    size_t folderLength = 0;
    while (folder[folderLength] != 0) ++folderLength;
    for (int32_t copy = 1; copy <= kMostCopies; ++copy) {
        WCHAR name[64];
        TrackFileName(firstTime, copy, name);
        WCHAR path[260];
        std::memcpy(path, folder, folderLength * sizeof(WCHAR));
        size_t n = folderLength;
        for (const WCHAR* p = name; *p != 0 && n + 1 < std::size(path); ++p) path[n++] = *p;
        path[n] = 0;
        uint64_t size = 0;
        SYSTEMTIME changed{};
        if (GetFileFacts(path, &size, &changed)) continue;
        HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return FALSE;
        char header[kTrackHeaderRoom];
        const int32_t length = WriteTrackHeader(header, firstTime);
        if (!WriteFileAt(file, 0, header, static_cast<DWORD>(length))) {
            CloseHandle(file);
            DeleteFileW(path);
            return FALSE;
        }
        FlushFolder(folder);  // the new name lasts too
        t.file = file;
        t.tailOffset = length;
        return TRUE;
    }
    return FALSE;
}

// The waiting points and the closing tags in one write where the closing tags stood, then to
// the disk; a failed write leaves them waiting and is tried again with the next point.
void WritePending(double firstTime) {
    TrackRecorder& t = appState.track;
    if (t.pendingLength == 0) return;
    if (t.file == INVALID_HANDLE_VALUE && !OpenTrackFile(firstTime)) return SayNotWritten();
    const int32_t tail = TrackTailLength();
    if (!Reserve(tail)) return SayNotWritten();
    std::memcpy(t.pending + t.pendingLength, kTrackTail, static_cast<size_t>(tail));
    if (!WriteFileAt(t.file, static_cast<uint64_t>(t.tailOffset), t.pending,
                     static_cast<DWORD>(t.pendingLength + tail)) ||
        !FlushFileBuffers(t.file)) {
        return SayNotWritten();
    }
    t.tailOffset += t.pendingLength;
    t.pendingLength = 0;
    t.failing = 0;
    // Nothing waits: the memory goes back, so that a day of points costs none.
    std::free(t.pending);
    t.pending = nullptr;
    t.pendingCapacity = 0;
}

}  // namespace

BOOL TrackFolder(WCHAR* folder) {
    if (!GetStateFolder(folder, 260 - 8)) return FALSE;
    size_t n = 0;
    while (folder[n] != 0) ++n;
    for (const char* p = "tracks/"; *p != 0; ++p) folder[n++] = static_cast<WCHAR>(*p);
    folder[n] = 0;
    return TRUE;
}

void CloseCutTrackFiles() {
    WCHAR folder[260];
    if (TrackFolder(folder)) CloseCutTracks(folder);
}

void RecordFix() {
    TrackRecorder& t = appState.track;
    const FixDetails& fix = appState.fixDetails;
    if (fix.secondsOfDay < 0.0) return;
    if (t.hdopGate > 0.0 && fix.hdop > t.hdopGate) return;
    const double time = FixTime(fix);
    // A fix long after the last one, or before it (a receiver's clock set back), breaks.
    if (t.hasLastFix && (time - t.lastFixTime > t.gapSeconds || time < t.lastFixTime)) {
        t.segmentBreak = 1;
    }
    t.hasLastFix = 1;
    t.lastFixTime = time;
    if (t.paused) return;
    const bool first = t.pointsInFile == 0;
    if (!first && !t.segmentBreak && t.hasLastPoint) {
        // A hundredth of a second spare: receivers' times of day jitter in their last digit.
        if (time - t.lastPointTime + 0.01 < t.intervalSeconds) return;
        if (t.minimumMetres > 0) {
            double metres = 0.0;
            double bearing = 0.0;
            GeodesicInverse(t.lastPointLatitude, t.lastPointLongitude, fix.latitude, fix.longitude,
                            &metres, &bearing);
            if (metres < t.minimumMetres) return;
        }
    }
    if (!Reserve(kTrackPointRoom + static_cast<int32_t>(sizeof kTrackSegmentBreak))) {
        return SayNotWritten();  // a day of points waits already: this one is lost
    }
    if (!first && t.segmentBreak) {
        std::memcpy(t.pending + t.pendingLength, kTrackSegmentBreak, sizeof kTrackSegmentBreak - 1);
        t.pendingLength += static_cast<int32_t>(sizeof kTrackSegmentBreak - 1);
        ++t.segmentsInFile;
    }
    if (first) t.segmentsInFile = 1;
    const TrackPoint point{fix.latitude, fix.longitude, time,       fix.hasAltitude,
                           fix.altitude, fix.speed,     fix.course, fix.satellites,
                           fix.hdop,     fix.quality};
    t.pendingLength += WriteTrackPoint(t.pending + t.pendingLength, point);
    ++t.pointsInFile;
    t.segmentBreak = 0;
    t.hasLastPoint = 1;
    t.lastPointTime = time;
    t.lastPointLatitude = fix.latitude;
    t.lastPointLongitude = fix.longitude;
    WritePending(time);
}

void BreakTrackSegment() {
    appState.track.segmentBreak = 1;
}

void PauseTrackRecording() {
    appState.track.paused = 1;
}

void ResumeTrackRecording() {
    if (appState.track.paused) appState.track.segmentBreak = 1;
    appState.track.paused = 0;
}

void SetTrackInterval(int32_t seconds) {
    appState.track.intervalSeconds = seconds;
}

void SetTrackMinimumMove(int32_t metres) {
    appState.track.minimumMetres = metres;
}

void SetTrackHdopGate(double hdop) {
    appState.track.hdopGate = hdop;
}

void ReportTrackWriting(HWND owner) {
    TrackRecorder& t = appState.track;
    if (t.failing == 0) {
        t.failingTold = 0;  // a write worked: the next failure is told again
        return;
    }
    if (t.failingTold != 0) return;
    t.failingTold = 1;
    MessageBoxW(owner, u"can't write track file, recording in memory", u"Error", MB_OK);
}
