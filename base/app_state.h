// The program's one global state record.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// What the track recorder keeps of a fix beyond FixState: the GGA fields in full precision
// and the date, speed and course of an RMC sentence of the same block.
struct FixDetails {
    double latitude;      // degrees, north positive
    double longitude;     // degrees, east positive
    double secondsOfDay;  // UTC, from the GGA time
    int32_t quality;
    int32_t satellites;  // -1 when the sentence gives none
    double hdop;         // -1 when the sentence gives none
    double altitude;     // metres above mean sea level
    int32_t hasAltitude;
    // The date of the last RMC sentence with a valid fix, and its time of day
    int32_t hasDate;
    int32_t year, month, day;
    double dateSecondsOfDay;
    // Of an RMC sentence for this very fix (same time), else -1
    double speed;   // metres a second
    double course;  // degrees true
};

// One value of the status strip and when it arrived (GetTickCount64); `known` 0 until it has.
struct StatusValue {
    double value;
    uint64_t tick;
    int32_t known;
};

// Satellite systems whose GSV sentences count separately: GP, GL, GA, GB or BD, GQ, GN.
constexpr int32_t kStatusTalkers = 6;

// What a field user reads on the status strip, from every sentence of the received blocks
// that passes its checksum, whatever its talker; beside FixState, which it never changes.
struct FixStatus {
    StatusValue speedKnots;              // over ground, RMC or VTG
    StatusValue courseDegrees;           // over ground, true
    StatusValue altitudeMetres;          // above mean sea level, GGA
    StatusValue satellitesUsed;          // GGA
    StatusValue hdop;                    // GGA
    StatusValue gsaHdop;                 // GSA, for receivers that send no GGA HDOP
    StatusValue pdop;                    // GSA
    StatusValue vdop;                    // GSA
    StatusValue fixMode;                 // GSA: 1 none, 2 2D, 3 3D
    StatusValue quality;                 // GGA: 0 none, 1 GPS, 2 DGPS, 4 and 5 RTK ...
    StatusValue utcSeconds;              // seconds of the UTC day, RMC, GGA or GLL
    StatusValue date;                    // RMC, as the number ddmmyy
    StatusValue inView[kStatusTalkers];  // GSV, by system
    int32_t anyKnown;
    uint64_t lastTick;  // of the latest sentence that gave a value
};

// Units of the status strip's speed, altitude and scale bar.
enum StatusUnits : int32_t { kUnitsMetric = 0, kUnitsImperial = 1, kUnitsNautical = 2 };

// A track file shown over the map view (Tools > Track > show), never drawn into the map.
struct ShownTrack {
    float* latitude;  // malloc'd, `count` of each
    float* longitude;
    int32_t count;
    WCHAR path[260];  // the file dialog's name: offered, then confirmed
};

// The track recorder: its rules, its file and the points the disk has not taken yet.
struct TrackRecorder {
    int32_t paused;
    int32_t intervalSeconds;  // at most one point per this many seconds
    int32_t minimumMetres;    // and per this many metres
    double hdopGate;          // points with a larger HDOP are dropped; 0 keeps all
    int32_t gapSeconds;       // a longer time without a fix starts a new segment
    int32_t segmentBreak;     // the next point starts a new segment (Go, resume)
    HANDLE file;              // the open track file, or INVALID_HANDLE_VALUE
    int64_t tailOffset;       // where the closing tags stand, and the next point goes
    int32_t pointsInFile;
    int32_t segmentsInFile;
    int32_t failing;      // the last write failed; said once until one works again
    int32_t failingTold;  // the person has been told of this failure
    int32_t hasLastFix;
    double lastFixTime;  // seconds since 1970 of the last good fix
    int32_t hasLastPoint;
    double lastPointTime;
    double lastPointLatitude;
    double lastPointLongitude;
    char* pending;  // point texts waiting for the disk, in order
    int32_t pendingLength;
    int32_t pendingCapacity;
    int32_t recovered;  // the folder's cut files were closed this run
};

struct FixState {
    char timeText[12];
    char latitudeText[12];
    char latHemisphereText[4];
    char longitudeText[12];
    char lonHemisphereText[4];
    char qualityText[8];
    WCHAR positionText[60];
};

struct SerialSettings {
    int32_t baudRate;
    int32_t dataBits;
    int32_t parity;
    int32_t forceNmea;
};

struct ViewState {
    int32_t viewCenterX;
    int32_t viewCenterY;
    float zoom;
    int32_t invertView;
    int32_t nightView;  // the screen in night colours; the map image keeps its own
};

// Memory contexts holding the mark bitmaps, loaded at the first paint.
struct CursorMarks {
    HDC largeRedMark;
    HDC largeGreenMark;
    HDC smallGreenMark;
    HDC smallRedMark;
};

// Two reference points tying the map image to the earth: degrees (north and east positive) and
// the image pixel at each.
// The Shape menu's styles a shapefile load drew with.
struct LayerStyle {
    int32_t penSize;
    int32_t penRed;
    int32_t penGreen;
    int32_t penBlue;
    float penIntensity;
    int32_t autoColor;
    int32_t labelsOn;
};

struct MapCalibration {
    double lat1;
    double lon1;
    double lat2;
    double lon2;
    int32_t x1;
    int32_t y1;
    int32_t x2;
    int32_t y2;
};

constexpr int32_t kMostShownLayers = 4;

// A tiled map (map/tiled_map.h): the pyramid, the window of it that MapSurface holds, the
// blocks of 256 pixels that left the window with drawing on them, and the last tiles decoded.
struct TileBlock {
    int32_t used;
    int32_t level;
    int64_t column;  // in blocks: the level's pixel columns / 256
    int64_t row;     // in blocks of rows of equal latitude steps from the anchor
    uint32_t age;
    int32_t layers;  // the shown layers when it was kept, which it holds
    HBITMAP bitmap;
    HDC dc;
};

struct DecodedTile {
    int32_t used;
    int32_t level;
    int32_t column;
    int32_t row;
    uint32_t age;
    HBITMAP bitmap;  // null: no tile there
    HDC dc;
};

struct TiledMap {
    HTILES source;  // null: the map is no tiled map
    int32_t level;
    int32_t coarsest;
    int32_t finest;
    double anchorLatitude;  // window row 0 of block row 0 lies there
    double rowsPerDegree;   // the level's rows per degree of latitude at the anchor
    // A source in a system of its own: the window's columns per degree of longitude from
    // 180 W, and the anchor's longitude, where the level's pixel size was measured.
    double columnsPerDegree;
    double anchorLongitude;
    int64_t originColumn;  // the window's top-left block
    int64_t originRow;
    int32_t side;  // pixels, a multiple of 256
    uint32_t clock;
    // Draws the shown layers onto a part of the window at (left, top), set by the first layer
    // loaded (the map code does not reach the shape code).
    void (*drawLayers)(HDC dc, int32_t left, int32_t top);
    TileBlock blocks[64];
    DecodedTile tiles[16];
};

struct AppState {
    // Application shell
    HINSTANCE instanceHandle;
    WCHAR windowClassName[100];
    WCHAR windowTitle[100];
    int32_t screenWidth;
    int32_t screenHeight;
    HWND mainWindow;
#if EDITION_ROVINA2
    HWND commandBarHandle;
#else
    HWND menuBarHandle;
    SHACTIVATEINFO activateInfo;
#endif
    int32_t gpsRunning;

    // Map view
    ViewState view;
    int32_t clearScreenPending;
    int32_t panStartX;
    int32_t panStartY;
    int32_t trackOn;
    int32_t smallCursor;
    int32_t mapLoaded;
    int32_t imageWidth;
    int32_t imageHeight;

    // Map view: the map image and the marks
    HBITMAP mapSurfaceBitmap;  // MapSurface is this bitmap selected into mapSurfaceDc
    HDC mapSurfaceDc;
    CursorMarks cursorMarks;

    // Map calibration
    MapCalibration calibration;
    WCHAR calibrationPath[260];  // the .ndx dialog's file name: offered, then confirmed

    // Map image loading
    WCHAR mapImagePath[260];  // the image dialog's file name: offered, then confirmed

    // Drawing surface: a generated map and its backup image
    int32_t generatedMap;         // MapSurface was generated, not loaded from mapImagePath
    HBITMAP backupSurfaceBitmap;  // BackupImage is this bitmap selected into backupSurfaceDc
    HDC backupSurfaceDc;

    // A tiled map: MapSurface is a window of a tile pyramid
    TiledMap tiledMap;

    // NMEA sentence reader
    BYTE receiveBlock[200];
    char sentenceText[200];
    WCHAR nmeaText[100];
    int32_t sentenceValid;
    int32_t fixValid;
    HANDLE portHandle;

    FixState fix;
    SerialSettings serial;

    // The status strip over the map view
    FixStatus status;
    int32_t statusStripOn;
    int32_t statusUnits;  // StatusUnits
    HFONT statusFont;     // made at the first strip drawn, for the screen's size
    int32_t statusFontEm;
    HPEN statusPen;  // the scale bar's, made with the font
    int32_t statusPenWidth;
    int32_t statusStripTop;  // the first screen row the last strip drawn took; 0 for none

    // Autolog store and sampling: slot k of the three arrays is one sample; slots below
    // logCount are valid, in the order taken, and the others are never read as samples.
    float logLatitude[5000];   // degrees, north positive
    float logLongitude[5000];  // degrees, east positive
    float logTime[5000];       // the GGA time read as a number: 12:35:19 is 123519.0
    int32_t logCount;
    int32_t autologOn;
    int32_t autologInterval;  // keep every Nth placed fix
    int32_t autologTick;      // placed fixes counted since the last sample
    int32_t logLastIndex;     // the highest slot sampling may fill
    int32_t autologShowPending;
    WCHAR autologPath[260];  // the autolog file dialogs' file name: offered, then confirmed

    // Manual log: the notebook, the number of its last entry, and the names its "Read" and
    // "Save" file dialogs offer and then keep, one for each
    WCHAR manualLogText[40000];
    int32_t manualLogCounter;
    WCHAR logReadPath[260];
    WCHAR logWritePath[260];

    // Journals of the logs: this run's slot of the state folder and the files it holds
    WCHAR journalFolder[260];
    int32_t journalSlot;  // 0 not claimed yet, 1 to 9 claimed, -1 no journals this run
    HANDLE journalLock;
    HANDLE autologJournal;        // open for writing, or INVALID_HANDLE_VALUE
    int32_t autologJournalCount;  // samples on the disk in it
    int64_t autologJournalEnd;    // its length
    int32_t recoverJournals;      // --recover: the last journals come back at start-up
    // Of each kind, the name under which the claim kept what a run that did not end left in
    // the slot; empty when it left nothing
    WCHAR leftJournals[2][128];
    int32_t journalFailing;      // the last write of a journal failed
    int32_t journalFailingTold;  // journalFailing as the person was last told it
    int32_t journalTelling;      // the box that tells it is open

    // The track recorder: every good fix while the GPS runs, into the tracks folder
    FixDetails fixDetails;
    TrackRecorder track;
    ShownTrack shownTrack;

    // Shape styles, set by the Shape menu and used from the next shapefile load on
    int32_t penSize;  // pixels
    int32_t penRed;   // 0 to 255, as the three components of the pen colour
    int32_t penGreen;
    int32_t penBlue;
    float penIntensity;  // divides the pen colour: 1.0 "bright", 1.5 "dim"
    float surfaceScale;  // width of a generated surface in units of 1024 pixels
    int32_t autoColor;   // the attribute classes choose pens and widths
    int32_t labelsOn;

    // Shapefile loading and the generated surface
    WCHAR shapePath[260];  // the .shp dialog's file name: offered, then confirmed
    double surfaceAspect;  // height / width of a generated surface, from its first layer's box
    HPEN stylePen;         // the pen of the last load, deleted when the next load replaces it

    // Attribute table: the last pen a record's feature class selected into MapSurface, deleted
    // once another one replaces it
    HPEN layerClassPen;
    int32_t layerClassPenWidth;  // what layerClassPen was made with
    COLORREF layerClassPenColour;

    // Kept settings: the choices put back at the next start (Set > Keep settings)
    int32_t keepSettings;      // the menu item: the choices are kept while it is on
    int32_t keptSettingsUsed;  // this run reads and writes them (the front end's leave)
    int32_t gpsPort;           // the port last opened, 1 to 9, or 0
    // The map on screen and the calibration in force, as files: empty when there is none
    WCHAR shownMapPath[260];
    WCHAR shownCalibrationPath[260];
    // The shapefile layers drawn on that map (or on a generated surface) since it was loaded
    WCHAR shownLayerPaths[kMostShownLayers][260];
    LayerStyle shownLayerStyles[kMostShownLayers];  // what each was drawn with
    int32_t shownLayerCount;

    // NMEA output window: one snapshot of nmeaText and a blank per opening
#if EDITION_ROVINA2
    WCHAR nmeaLogText[40000];
#else
    WCHAR nmeaLogText[4000];
#endif
};

extern AppState appState;

// Sets every field to its start-up value.
void ResetAppState();
