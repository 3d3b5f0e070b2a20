// The track recorder: while the GPS runs, every good fix, on the map or off it, goes into a
// GPX file of its own in the state folder's "tracks/", one file a start of the program. Each
// point is on the disk before the poll that read it returns. Rules: at most one point per
// intervalSeconds and per minimumMetres, none with an HDOP above the gate; a new segment after
// more than gapSeconds without a fix, after Go and after a resume. A disk that takes no more
// is said once; the points wait in memory and are written when the disk takes them again.
#pragma once

#include "platform/platform.h"

// After DecodeGga has filled appState.fixDetails of a fix.
void RecordFix();

// The next point starts a new segment (Go).
void BreakTrackSegment();

void PauseTrackRecording();
void ResumeTrackRecording();
void SetTrackInterval(int32_t seconds);
void SetTrackMinimumMove(int32_t metres);
void SetTrackHdopGate(double hdop);  // 0: no gate

// "$XDG_STATE_HOME/movingmap/tracks/"; FALSE when there is no state folder.
BOOL TrackFolder(WCHAR* folder);

// A disk that stopped taking points, since the person was last told: a box over `owner` says
// so, once until a write works again. Never called inside the poll, which reports nothing: the
// main loop calls it after each message it has handled.
void ReportTrackWriting(HWND owner);

// At start-up: the track files a crash cut are closed into whole GPX again.
void CloseCutTrackFiles();
