// How both script front ends (vela5-script, and the window's play mode) start the program
// under a script. Compiled into each edition's executables: it calls the program's entry.
#pragma once

#include <string>
#include <utility>

#include "app/kept_settings.h"
#include "app/program_entry.h"
#include "frontends/scripting/script_file.h"
#include "frontends/scripting/script_runner.h"
#include "frontends/scripting/standard_streams.h"
#include "platform/frontend.h"

namespace script {

// The executable's name without its folder, for usage lines, messages and the transcript.
inline std::string ProgramName(const char* argv0, const char* fallback) {
    std::string program = argv0 != nullptr ? argv0 : fallback;
    if (size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    return program;
}

// Loads the script at `path` (writing every error to standard error), resets the program to
// the script's screen, and runs it with `Player` (the runner, or play mode's window) made from
// the script and `options`; with `recoverJournals` the program starts as "--recover" starts
// it, and with `defaults` as "--defaults" does (no kept choices, even with "settings saved").
// Returns the exit status.
template <typename Player>
int RunProgramUnderScript(const std::string& program, const std::string& path,
                          RunnerOptions options, bool recoverJournals = false,
                          bool defaults = false) {
    Script parsed;
    std::string name;
    if (!LoadScript(program, path, FormatAppStateField, parsed, name, StandardError())) {
        return kScriptErrorExit;
    }

    ResetAppState();
    if (recoverJournals) RequestJournalRecovery();
    if (parsed.keptSettings && !defaults) UseKeptSettings();
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    options.programName = program;
    options.scriptName = name;
    options.formatField = FormatAppStateField;
    Player player(std::move(parsed), options);
    player.Start();
    int code = AppMain(&editionResources, SW_SHOW);
    return player.Finish(code);
}

}  // namespace script
