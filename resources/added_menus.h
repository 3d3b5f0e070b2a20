// The menus both editions add after their menus' own items, alike in each.
#pragma once

#include "platform/resources/resources.h"
#include "resources/added_command_ids.h"

// Tools > Track > rec: the track recorder's choices.
inline constexpr MenuItem kRecordMenu[] = {
    {u"pause", IDM_REC_PAUSE},          {u"resume", IDM_REC_RESUME},
    {u"every 1 s", IDM_REC_EVERY_1S},   {u"every 5 s", IDM_REC_EVERY_5S},
    {u"every 10 s", IDM_REC_EVERY_10S}, {u"move 0 m", IDM_REC_MOVE_0M},
    {u"move 10 m", IDM_REC_MOVE_10M},   {u"move 50 m", IDM_REC_MOVE_50M},
    {u"hdop any", IDM_REC_HDOP_ANY},    {u"hdop 2", IDM_REC_HDOP_2},
    {u"hdop 5", IDM_REC_HDOP_5},
};
