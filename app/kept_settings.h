// The person's choices kept for the next start (Set > Keep settings): one small text file per
// edition in the configuration folder, "$XDG_CONFIG_HOME/movingmap/vela5.settings" (or
// rovina2's), there only while the item is on. Each choice is one row of the table in
// kept_settings.cpp: its name in the file, the field of AppState it keeps, and how a value
// read back is checked and put in force.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"

// The front end lets this run read and write the kept choices (the window, unless started
// with --defaults; a script that says "settings saved"). Called after ResetAppState.
void UseKeptSettings();

// At start-up, with the main window: the kept choices are put back when this run may use
// them and the file is there. A file that cannot be read or holds a bad value is ignored with
// one warning box, and the defaults stay; a kept map or layer that is gone is skipped.
void RestoreKeptSettings(HWND window);

// After each message: while Keep settings is on the file is replaced (atomically) when a
// choice changed; once it is turned off the file is removed, so that the next start is at the
// defaults.
void KeepSettingsAfterMessage();

// The kept choices in force as the file holds them.
std::string KeptSettingsText();

// Checks a kept file's text against the table: 1 when every line names a choice with a value
// it can take. `bad` then holds nothing, else the first bad line.
int32_t CheckKeptSettingsText(std::string_view text, std::string* bad);
