// Command identifiers and resource numbers of the vela5 menu, accelerators and dialogs.
#pragma once

// The commands both editions add after their own, numbered alike.
#include "resources/added_command_ids.h"

constexpr int IDM_CLOSE = 1;  // Ctrl+Q only

// File
constexpr int IDM_ABOUT = 40003;
constexpr int IDM_LOAD = 40006;
// File > Exit sends this, while Ctrl+Q sends IDM_CLOSE, so a change to how the program ends has
// two commands to consider. In rovina2 the number 40061 is IDM_TRACK_ON.
constexpr int IDM_EXIT = 40061;

// Set
constexpr int IDM_OFF = 40077;
// The nine ports are consecutive here, so id - 40016 is the port (40025 gives 9). That holds for
// vela5 alone: rovina2 numbers COM1 away from the others.
constexpr int IDM_COM1 = 40017;
constexpr int IDM_COM2 = 40018;
constexpr int IDM_COM3 = 40019;
constexpr int IDM_COM4 = 40020;
constexpr int IDM_COM5 = 40021;
constexpr int IDM_COM6 = 40022;
constexpr int IDM_COM7 = 40023;
constexpr int IDM_COM8 = 40024;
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

// The menu bar's push buttons
constexpr int IDM_GO = 40042;
constexpr int IDM_STOP = 40045;
constexpr int IDM_TRACK = 40072;
constexpr int IDM_CLEAR = 40085;

// The menu bar's drop-down buttons: they open their pop-ups and send nothing to the program.
constexpr int IDM_FILE_BUTTON = 40005;
constexpr int IDM_SET_BUTTON = 40009;
constexpr int IDM_TOOLS_BUTTON = 40051;

// Tools
constexpr int IDM_ZOOM_X1 = 40055;
constexpr int IDM_ZOOM_X2 = 40056;
constexpr int IDM_ZOOM_HALF = 40057;
constexpr int IDM_INVERT = 40058;
constexpr int IDM_NMEA = 40008;
constexpr int IDM_MANUAL_LOG = 40007;
constexpr int IDM_TASKBAR_ON = 40059;
constexpr int IDM_TASKBAR_OFF = 40060;
// Tools, after the items above: a level of a tiled map (keys + and -)
constexpr int IDM_LEVEL_IN = 40432;
constexpr int IDM_LEVEL_OUT = 40433;

// Tools > Autolog
constexpr int IDM_AUTOLOG_ERASE = 40091;
constexpr int IDM_AUTOLOG_LOAD = 40084;
constexpr int IDM_AUTOLOG_SAVE = 40083;
constexpr int IDM_AUTOLOG_DISPLAY = 40078;
constexpr int IDM_AUTOLOG_INFO = 40119;
constexpr int IDM_AUTOLOG_CLEAR = 40079;
constexpr int IDM_AUTOLOG_HIGH = 40088;
constexpr int IDM_AUTOLOG_STD = 40089;
constexpr int IDM_AUTOLOG_LOW = 40090;
constexpr int IDM_AUTOLOG_CURSOR = 40082;
constexpr int IDM_AUTOLOG_ON = 40080;
constexpr int IDM_AUTOLOG_OFF = 40081;

// Tools > Track
constexpr int IDM_TRACK_ON = 40062;
constexpr int IDM_TRACK_OFF = 40063;
constexpr int IDM_TRACK_CLEAR = 40064;
constexpr int IDM_TRACK_CURSOR = 40065;

// Tools > Shape
constexpr int IDM_SHAPE_LOAD = 40094;
constexpr int IDM_SIZE_2048 = 40110;
constexpr int IDM_SIZE_1024 = 40108;
constexpr int IDM_SIZE_512 = 40109;
constexpr int IDM_AUTO_COLOR_ON = 40115;
constexpr int IDM_AUTO_COLOR_OFF = 40116;
constexpr int IDM_TEXT_ON = 40117;
constexpr int IDM_TEXT_OFF = 40118;
// Sizes 1 and 5 lie apart from 2 to 4 (40111 and 40112 against 40096 to 40098), so each size has
// to be matched by name.
constexpr int IDM_PEN_SIZE1 = 40111;
constexpr int IDM_PEN_SIZE2 = 40096;
constexpr int IDM_PEN_SIZE3 = 40097;
constexpr int IDM_PEN_SIZE4 = 40098;
constexpr int IDM_PEN_SIZE5 = 40112;
// Blue to grey is not a usable range: 40099 to 40104 leaves out green (40107), cyan (40113) and
// black (40114).
constexpr int IDM_PEN_BLUE = 40099;
constexpr int IDM_PEN_RED = 40100;
constexpr int IDM_PEN_GREEN = 40107;
constexpr int IDM_PEN_CYAN = 40113;
constexpr int IDM_PEN_YELLOW = 40101;
constexpr int IDM_PEN_PINK = 40102;
constexpr int IDM_PEN_WHITE = 40103;
constexpr int IDM_PEN_BLACK = 40114;
constexpr int IDM_PEN_GREY = 40104;
constexpr int IDM_BRIGHT = 40105;
constexpr int IDM_DIM = 40106;

// Strings
constexpr int IDS_TITLE = 1;
constexpr int IDS_CLASS = 3;
// The labels of the menu bar's seven buttons, which refer to them by number; their texts are in
// the strings table of edition_resources.cpp. A new button needs an entry in both places.
constexpr int IDS_SET = 40011;
constexpr int IDS_TOOLS = 40050;
constexpr int IDS_FILE = 40054;
constexpr int IDS_GO = 40067;
constexpr int IDS_STOP = 40069;
constexpr int IDS_TRACK = 40076;
constexpr int IDS_CLEAR = 40087;

// Resources
constexpr int IDR_ACCELERATORS = 3;
constexpr int IDR_MENU = 102;  // the menu and the menu bar's description
constexpr int IDI_ICON = 101;
constexpr int IDB_LARGE_RED_MARK = 106;
constexpr int IDB_LARGE_GREEN_MARK = 107;
constexpr int IDB_SMALL_GREEN_MARK = 108;
constexpr int IDB_SMALL_RED_MARK = 109;

// Dialogs and their controls
constexpr int IDD_ABOUT = 103;
constexpr int IDD_NMEA = 104;
constexpr int IDD_MANUAL_LOG = 105;
constexpr int IDD_SAVE_AUTOLOG = 110;
constexpr int IDD_LOAD_AUTOLOG = 112;
constexpr int IDD_LOAD_SHAPE = 113;
constexpr int IDC_NMEA_TEXT = 1004;
// IDC_MANUAL_LOG_CLEAR is 1008 too. A control's number is looked up within its own dialog, so it
// has to be unique only there.
constexpr int IDC_NMEA_CLEAR = 1008;
constexpr int IDC_SAVE_PROMPT = 1009;
constexpr int IDC_MANUAL_LOG_SAVE = 1005;
constexpr int IDC_MANUAL_LOG_READ = 1006;
constexpr int IDC_MANUAL_LOG_TEXT = 1007;
constexpr int IDC_MANUAL_LOG_CLEAR = 1008;
