// The "Autolog" menu's own commands; "save", "load" and "info" have files of their own, and
// "cursor" is the view's ToggleSmallCursor.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Intervals of the "freq" submenu: keep every 10th ("high"), 100th ("std"), 1000th ("low")
// placed fix.
constexpr int32_t kAutologHighInterval = 10;
constexpr int32_t kAutologStdInterval = 100;
constexpr int32_t kAutologLowInterval = 1000;

// "display": the samples are stamped onto the map at the next paint that draws one.
void RequestLogDisplay();
// "clear": clears the map of marks and track; the samples stay. rovina2 repaints at once.
void ClearLogMarks(HWND window);
// "on" (1) and "off" (0): the count towards the next sample is kept across both.
void SetAutologOn(int32_t on);
// "high", "std", "low": a tick already counted counts towards the new interval.
void SetAutologInterval(int32_t interval);
// "erase": empties every slot of the store, clears the map (not in rovina2) and says so. The
// count towards the next sample is kept.
void EraseLog(HWND window);
