// What the program (the system linked into an executable) offers its front end's main().
#pragma once

#include <string>
#include <string_view>

#include "app/status_strip.h"
#include "logs/journal_recovery.h"
#include "platform/win_types.h"
#include "resources/edition_resources.h"

int AppMain(HINSTANCE instance, int showCommand);

// Puts the program's global state back to its start-up values.
void ResetAppState();

// Formats one field of the program's state by name; false for an unknown name.
bool FormatAppStateField(std::string_view name, std::string& value);
