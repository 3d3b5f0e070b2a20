// The commands both editions add after their menus' own items, with the same identifiers in
// each.
#pragma once

// Tools > Track > rec: the track recorder
constexpr int IDM_REC_PAUSE = 40401;
constexpr int IDM_REC_RESUME = 40402;
constexpr int IDM_REC_EVERY_1S = 40403;
constexpr int IDM_REC_EVERY_5S = 40404;
constexpr int IDM_REC_EVERY_10S = 40405;
constexpr int IDM_REC_MOVE_0M = 40406;
constexpr int IDM_REC_MOVE_10M = 40407;
constexpr int IDM_REC_MOVE_50M = 40408;
constexpr int IDM_REC_HDOP_ANY = 40409;
constexpr int IDM_REC_HDOP_2 = 40410;
constexpr int IDM_REC_HDOP_5 = 40411;
constexpr int IDM_TRACK_SHOW = 40412;
constexpr int IDM_TRACK_HIDE = 40413;

// Tools > Night
constexpr int IDM_NIGHT = 40430;
// Set > Keep settings: the choices kept for the next start
constexpr int IDM_KEEP_SETTINGS = 40431;
// Tools > Strip and Tools > Units: the status strip over the map view
constexpr int IDM_STATUS_STRIP = 40420;
constexpr int IDM_UNITS_METRIC = 40421;
constexpr int IDM_UNITS_IMPERIAL = 40422;
constexpr int IDM_UNITS_NAUTICAL = 40423;
