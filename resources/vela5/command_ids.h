// Command identifiers of the vela5 menu and accelerators.
#pragma once

constexpr int IDM_CLOSE = 1;  // Ctrl+Q only
constexpr int IDM_ABOUT = 40003;
constexpr int IDM_LOAD = 40006;
constexpr int IDM_EXIT = 40061;
constexpr int IDM_OFF = 40077;
constexpr int IDM_COM1 = 40017;  // "1" to "9": 40017 to 40025
constexpr int IDM_COM9 = 40025;
constexpr int IDM_BAUD4800 = 40026;
constexpr int IDM_BAUD9600 = 40027;
constexpr int IDM_BAUD19200 = 40028;
constexpr int IDM_BAUD57600 = 40029;
constexpr int IDM_BAUD115200 = 40030;
constexpr int IDM_FORCE = 40031;
constexpr int IDM_8N1 = 40036;
constexpr int IDM_7N1 = 40037;
constexpr int IDM_8E1 = 40038;
constexpr int IDM_8O1 = 40039;
constexpr int IDM_7O1 = 40040;
constexpr int IDM_7E1 = 40041;
constexpr int IDM_GO = 40042;
constexpr int IDM_STOP = 40045;

constexpr int IDS_TITLE = 1;
constexpr int IDS_CLASS = 3;
constexpr int IDR_ACCELERATORS = 3;
constexpr int IDR_MENU = 102;
constexpr int IDI_ICON = 101;
constexpr int IDB_LARGE_RED_MARK = 106;
constexpr int IDB_LARGE_GREEN_MARK = 107;
constexpr int IDB_SMALL_GREEN_MARK = 108;
constexpr int IDB_SMALL_RED_MARK = 109;
