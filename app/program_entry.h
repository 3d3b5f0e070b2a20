// What the program (the system linked into an executable) offers its front end's main().
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

extern const ResourceModule editionResources;

int AppMain(HINSTANCE instance, int showCommand);

// Puts the program's global state back to its start-up values.
void ResetAppState();

// "--recover": after start-up the program brings back the last journals of its logs.
void RequestJournalRecovery();

// Formats one field of the program's state by name; false for an unknown name.
bool FormatAppStateField(std::string_view name, std::string& value);
