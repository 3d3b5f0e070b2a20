// What the commands do to the shell's bars; each edition has its own shell and its own file
// of these (app/<edition>/bar_commands.cpp).
#pragma once

#include "platform/platform.h"

// "TBarON": the task bar comes back.
void ShowTaskBar(HWND window);
// "TBarOFF": the task bar and the program's bar go.
void HideAllBars(HWND window);
// "Exit": the window goes; the task bar is shown again.
void ExitProgram(HWND window);
// "Track" and Tools > Track > "on": track stamping starts, with the bars out of the way.
void StartTrack(HWND window);
// Tools > Track > "off".
void StopTrack(HWND window);
// Tools > Track > "clear": stamping stops and the map returns to its image without the stamps.
void ClearStampedTrack(HWND window);
// Go, after "Starting GPS": the bars make room for the map.
void HideBarsForGps();
// "Manlog", before its dialog opens: what the user needs to type.
void ShowBarsForNotebook(HWND window);
