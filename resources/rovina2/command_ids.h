// Command identifiers and resource numbers of the rovina2 menu, accelerators and dialogs.
#pragma once

// The commands both editions add after their own, numbered alike.
#include "resources/added_command_ids.h"

// File
constexpr int IDM_LOAD = 40040;
constexpr int IDM_ABOUT = 40003;
constexpr int IDM_EXIT = 40002;

// The top level's own items
constexpr int IDM_GO = 40027;
constexpr int IDM_STOP = 40071;
// The same number can be another command in the other edition: 40064 is IDM_TRACK here but
// IDM_TRACK_CLEAR in vela5. Compare commands by name, and never keep a bare number where both
// editions may read it.
constexpr int IDM_TRACK = 40064;
constexpr int IDM_CLEAR = 40073;

// Set
constexpr int IDM_COM1 = 40038;
// COM2 to COM9 run on from 40007 while COM1 stands apart at 40038, so id - IDM_COM1 + 1 does not
// give the port: COM2 would come out as -30. A range test from IDM_COM1 to IDM_COM9 would match
// nothing, as its lower end is the larger.
constexpr int IDM_COM2 = 40007;
constexpr int IDM_COM3 = 40008;
constexpr int IDM_COM4 = 40009;
constexpr int IDM_COM5 = 40010;
constexpr int IDM_COM6 = 40011;
constexpr int IDM_COM7 = 40012;
constexpr int IDM_COM8 = 40013;
constexpr int IDM_COM9 = 40014;
// The speeds follow straight on from COM9 (40014), so a range test for ports that runs one too far
// takes in 4800 baud.
constexpr int IDM_BAUD4800 = 40015;
constexpr int IDM_BAUD9600 = 40016;
constexpr int IDM_BAUD19200 = 40017;
constexpr int IDM_BAUD57600 = 40018;
constexpr int IDM_BAUD115200 = 40019;
constexpr int IDM_FORCE = 40056;
// The order differs from vela5's: three past IDM_8N1 is 7E1 here (40052) but 8O1 there (40039).
// Offsets into this group do not carry over.
constexpr int IDM_8N1 = 40049;
constexpr int IDM_7N1 = 40050;
constexpr int IDM_8E1 = 40051;
constexpr int IDM_7E1 = 40052;
constexpr int IDM_8O1 = 40053;
constexpr int IDM_7O1 = 40054;
constexpr int IDM_OFF = 40072;

// Tools
constexpr int IDM_ZOOM_X1 = 40035;
constexpr int IDM_ZOOM_HALF = 40034;
constexpr int IDM_ZOOM_X2 = 40033;
constexpr int IDM_INVERT = 40057;
constexpr int IDM_MANUAL_LOG = 40030;
constexpr int IDM_NMEA = 40039;
constexpr int IDM_TASKBAR_ON = 40058;
constexpr int IDM_TASKBAR_OFF = 40059;

// Tools > Track
constexpr int IDM_TRACK_ON = 40061;
constexpr int IDM_TRACK_OFF = 40062;
constexpr int IDM_TRACK_CLEAR = 40063;
constexpr int IDM_TRACK_CURSOR = 40070;

// Tools > Autolog
constexpr int IDM_AUTOLOG_OFF = 40074;
constexpr int IDM_AUTOLOG_ON = 40075;
constexpr int IDM_AUTOLOG_CURSOR = 40076;
constexpr int IDM_AUTOLOG_HIGH = 40081;
constexpr int IDM_AUTOLOG_STD = 40082;
constexpr int IDM_AUTOLOG_LOW = 40083;
constexpr int IDM_AUTOLOG_CLEAR = 40077;
constexpr int IDM_AUTOLOG_DISPLAY = 40078;
constexpr int IDM_AUTOLOG_INFO = 40109;
constexpr int IDM_AUTOLOG_SAVE = 40079;
constexpr int IDM_AUTOLOG_LOAD = 40080;
constexpr int IDM_AUTOLOG_ERASE = 40084;

// Tools > Shape
constexpr int IDM_SHAPE_LOAD = 40085;
constexpr int IDM_SIZE_2048 = 40106;
constexpr int IDM_SIZE_1024 = 40107;
constexpr int IDM_SIZE_512 = 40108;
constexpr int IDM_AUTO_COLOR_ON = 40104;
constexpr int IDM_AUTO_COLOR_OFF = 40105;
constexpr int IDM_TEXT_ON = 40113;
constexpr int IDM_TEXT_OFF = 40114;
// The sizes are consecutive in this edition, 40099 to 40103, and in vela5 they are not, so shared
// code cannot work out a size by subtraction.
constexpr int IDM_PEN_SIZE1 = 40099;
constexpr int IDM_PEN_SIZE2 = 40100;
constexpr int IDM_PEN_SIZE3 = 40101;
constexpr int IDM_PEN_SIZE4 = 40102;
constexpr int IDM_PEN_SIZE5 = 40103;
constexpr int IDM_PEN_BLUE = 40088;
constexpr int IDM_PEN_RED = 40089;
constexpr int IDM_PEN_GREEN = 40090;
constexpr int IDM_PEN_CYAN = 40091;
constexpr int IDM_PEN_YELLOW = 40092;
constexpr int IDM_PEN_PINK = 40093;
constexpr int IDM_PEN_WHITE = 40094;
constexpr int IDM_PEN_BLACK = 40095;
constexpr int IDM_PEN_GREY = 40096;
constexpr int IDM_BRIGHT = 40097;
constexpr int IDM_DIM = 40098;

// Strings
constexpr int IDS_TITLE = 1;
// This shares the number 3 with IDR_ACCELERATORS without a clash, because strings and accelerator
// tables are separate lists in the resource module. A number has to be unique only among its own
// kind.
constexpr int IDS_CLASS = 3;

// Resources
constexpr int IDR_ACCELERATORS = 3;
constexpr int IDR_MENU = 102;  // the menu the command bar carries
constexpr int IDI_ICON = 101;
constexpr int IDB_LARGE_GREEN_MARK = 122;
constexpr int IDB_LARGE_RED_MARK = 124;
constexpr int IDB_SMALL_GREEN_MARK = 114;
constexpr int IDB_SMALL_RED_MARK = 121;

// Dialogs and their controls
constexpr int IDD_ABOUT = 103;
constexpr int IDD_NMEA = 107;
constexpr int IDD_MANUAL_LOG = 108;
constexpr int IDD_SAVE_AUTOLOG = 127;
constexpr int IDD_LOAD_AUTOLOG = 128;
constexpr int IDD_LOAD_SHAPE = 129;
constexpr int IDC_NMEA_TEXT = 1005;
constexpr int IDC_NMEA_CLEAR = 2;  // the system's cancel too: closing the window clears it
constexpr int IDC_MANUAL_LOG_TEXT = 1006;
constexpr int IDC_MANUAL_LOG_SAVE = 1007;
constexpr int IDC_MANUAL_LOG_READ = 1008;
constexpr int IDC_MANUAL_LOG_CLEAR = 1009;
