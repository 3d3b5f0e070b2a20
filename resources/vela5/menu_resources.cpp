/*
 * Holds the vela5 menu as constant tables: a tree of pop-ups, and the row of buttons that opens it
 * from the menu bar. An item either carries a command, or has 0 for its command and points to the
 * table of its pop-up. A table must be declared before the one that points to it, so the tree is
 * written from the leaves up and ends in mainMenu. The bar is tied to mainMenu by position alone,
 * so the two have to be changed together.
 */
#include "resources/vela5/menu_resources.h"

#include "resources/added_menus.h"
#include "resources/vela5/command_ids.h"

namespace {

constexpr MenuItem fileMenu[] = {
    {u"About", IDM_ABOUT},
    {u"Load", IDM_LOAD},
    {u"Exit", IDM_EXIT},
};

// Listed by parity, with 8 data bits before 7, which is not the order of the numbers: 7E1 is 40041
// but stands before 8O1, 40039.
constexpr MenuItem parityMenu[] = {
    {u"8N1", IDM_8N1}, {u"7N1", IDM_7N1}, {u"8E1", IDM_8E1},
    {u"7E1", IDM_7E1}, {u"8O1", IDM_8O1}, {u"7O1", IDM_7O1},
};

constexpr MenuItem baudMenu[] = {
    {u"4800", IDM_BAUD4800},   {u"9600", IDM_BAUD9600},     {u"19200", IDM_BAUD19200},
    {u"57600", IDM_BAUD57600}, {u"115200", IDM_BAUD115200}, {u"Force", IDM_FORCE},
};

constexpr MenuItem comMenu[] = {
    {u"1", IDM_COM1}, {u"2", IDM_COM2}, {u"3", IDM_COM3}, {u"4", IDM_COM4}, {u"5", IDM_COM5},
    {u"6", IDM_COM6}, {u"7", IDM_COM7}, {u"8", IDM_COM8}, {u"9", IDM_COM9},
};

constexpr MenuItem setMenu[] = {
    {u"OFF", IDM_OFF},
    {u"Parity", 0, parityMenu},
    {u"Baud", 0, baudMenu},
    {u"Com", 0, comMenu},
    {u"Keep settings", IDM_KEEP_SETTINGS},
};

constexpr MenuItem frequencyMenu[] = {
    {u"high", IDM_AUTOLOG_HIGH},
    {u"std", IDM_AUTOLOG_STD},
    {u"low", IDM_AUTOLOG_LOW},
};

constexpr MenuItem autologMenu[] = {
    {u"erase", IDM_AUTOLOG_ERASE}, {u"load", IDM_AUTOLOG_LOAD},
    {u"save", IDM_AUTOLOG_SAVE},   {u"display", IDM_AUTOLOG_DISPLAY},
    {u"info", IDM_AUTOLOG_INFO},   {u"clear", IDM_AUTOLOG_CLEAR},
    {u"freq", 0, frequencyMenu},   {u"cursor", IDM_AUTOLOG_CURSOR},
    {u"on", IDM_AUTOLOG_ON},       {u"off", IDM_AUTOLOG_OFF},
};

// This pop-up is apart from the top level's Track, which is a command of its own (IDM_TRACK). The
// rec pop-up, show and hide use the numbers shared with rovina2; the other items use vela5's.
constexpr MenuItem trackMenu[] = {
    {u"on", IDM_TRACK_ON},         {u"off", IDM_TRACK_OFF},  {u"clear", IDM_TRACK_CLEAR},
    {u"cursor", IDM_TRACK_CURSOR}, {u"rec", 0, kRecordMenu}, {u"show", IDM_TRACK_SHOW},
    {u"hide", IDM_TRACK_HIDE},
};

// An item holds its text and its command, not a value, so changing a label here does not change
// the size that the command stands for.
constexpr MenuItem sizeMenu[] = {
    {u"2048", IDM_SIZE_2048},
    {u"1024", IDM_SIZE_1024},
    {u"512", IDM_SIZE_512},
};

constexpr MenuItem autoColorMenu[] = {
    {u"on", IDM_AUTO_COLOR_ON},
    {u"off", IDM_AUTO_COLOR_OFF},
};

constexpr MenuItem textMenu[] = {
    {u"on", IDM_TEXT_ON},
    {u"off", IDM_TEXT_OFF},
};

constexpr MenuItem penSizeMenu[] = {
    {u"1", IDM_PEN_SIZE1}, {u"2", IDM_PEN_SIZE2}, {u"3", IDM_PEN_SIZE3},
    {u"4", IDM_PEN_SIZE4}, {u"5", IDM_PEN_SIZE5},
};

constexpr MenuItem penColorMenu[] = {
    {u"blue", IDM_PEN_BLUE},   {u"red", IDM_PEN_RED},       {u"green", IDM_PEN_GREEN},
    {u"cyan", IDM_PEN_CYAN},   {u"yellow", IDM_PEN_YELLOW}, {u"pink", IDM_PEN_PINK},
    {u"white", IDM_PEN_WHITE}, {u"black", IDM_PEN_BLACK},   {u"grey", IDM_PEN_GREY},
};

constexpr MenuItem intensityMenu[] = {
    {u"bright", IDM_BRIGHT},
    {u"dim", IDM_DIM},
};

constexpr MenuItem shapeMenu[] = {
    {u"load", IDM_SHAPE_LOAD},         {u"size", 0, sizeMenu},
    {u"auto color", 0, autoColorMenu}, {u"text", 0, textMenu},
    {u"pen size", 0, penSizeMenu},     {u"pen color", 0, penColorMenu},
    {u"intensity", 0, intensityMenu},
};

constexpr MenuItem unitsMenu[] = {
    {u"metric", IDM_UNITS_METRIC},
    {u"imperial", IDM_UNITS_IMPERIAL},
    {u"nautical", IDM_UNITS_NAUTICAL},
};

// Level + and Level - send the same commands as the + and - keys in the accelerator table, so one
// handler serves the menu and the keys.
constexpr MenuItem toolsMenu[] = {
    {u"x1", IDM_ZOOM_X1},         {u"x2", IDM_ZOOM_X2},          {u"x1/2", IDM_ZOOM_HALF},
    {u"Invert", IDM_INVERT},      {u"NMEA", IDM_NMEA},           {u"ManLog", IDM_MANUAL_LOG},
    {u"Autolog", 0, autologMenu}, {u"Track", 0, trackMenu},      {u"Shape", 0, shapeMenu},
    {u"TBarON", IDM_TASKBAR_ON},  {u"TBarOFF", IDM_TASKBAR_OFF}, {u"Night", IDM_NIGHT},
    {u"Strip", IDM_STATUS_STRIP}, {u"Units", 0, unitsMenu},      {u"Level +", IDM_LEVEL_IN},
    {u"Level -", IDM_LEVEL_OUT},
};

// The bar's buttons open the pop-ups at positions 0, 1 and 6 of this list.
constexpr MenuItem mainMenu[] = {
    {u"File", 0, fileMenu}, {u"Set", 0, setMenu},  {u"Go", IDM_GO},          {u"Stop", IDM_STOP},
    {u"Track", IDM_TRACK},  {u"Clear", IDM_CLEAR}, {u"Tools", 0, toolsMenu},
};

// For the buttons that open a pop-up. The push buttons leave out the drop-down style and give
// MENUBAR_NO_POPUP as their position.
constexpr uint16_t kDropDown = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;

// The last value is a position in mainMenu counted from 0, push items included: Go, Stop, Track
// and Clear take 2 to 5, so Tools is 6. An item put in before Tools would make it 7 here. The
// labels come from string resources, while mainMenu spells out its own texts, so a renamed entry
// is changed in both.
constexpr MenuBarButton menuBarButtons[] = {
    {I_IMAGENONE, IDM_FILE_BUTTON, TBSTATE_ENABLED, kDropDown, IDS_FILE, 0, 0},
    {I_IMAGENONE, IDM_SET_BUTTON, TBSTATE_ENABLED, kDropDown, IDS_SET, 0, 1},
    {I_IMAGENONE, IDM_GO, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, IDS_GO, 0, MENUBAR_NO_POPUP},
    {I_IMAGENONE, IDM_STOP, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, IDS_STOP, 0, MENUBAR_NO_POPUP},
    {I_IMAGENONE, IDM_TRACK, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, IDS_TRACK, 0, MENUBAR_NO_POPUP},
    {I_IMAGENONE, IDM_CLEAR, TBSTATE_ENABLED, TBSTYLE_AUTOSIZE, IDS_CLEAR, 0, MENUBAR_NO_POPUP},
    {I_IMAGENONE, IDM_TOOLS_BUTTON, TBSTATE_ENABLED, kDropDown, IDS_TOOLS, 0, 6},
};

}  // namespace

// The header's extern declaration is what lets edition_resources.cpp link to this table; a const
// at namespace scope would otherwise be private to this source.
const MenuResource editionMenus[1] = {
    {IDR_MENU, mainMenu},
};

// The bar and the menu go by the same number, 102, in separate lists of the resource module.
const MenuBarResource editionMenuBars[1] = {
    {IDR_MENU, IDR_MENU, menuBarButtons},
};
