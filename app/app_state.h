// The program's one global state record.
#pragma once

#include <cstdint>

#include "platform/platform.h"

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

struct AppState {
    // Application shell
    HINSTANCE instanceHandle;
    WCHAR windowClassName[100];
    WCHAR windowTitle[100];
    int32_t screenWidth;
    int32_t screenHeight;
    HWND mainWindow;
    HWND menuBarHandle;
    SHACTIVATEINFO activateInfo;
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

    // NMEA sentence reader
    BYTE receiveBlock[200];
    char sentenceText[200];
    WCHAR nmeaText[100];
    int32_t sentenceValid;
    int32_t fixValid;
    HANDLE portHandle;

    FixState fix;
    SerialSettings serial;
};

extern AppState appState;

// Sets every field to its start-up value.
void ResetAppState();
