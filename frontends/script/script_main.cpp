// vela5-script and its siblings: the program driven by a script instead of a person.
#include <iostream>
#include <string>

#include "frontends/scripting/script_file.h"
#include "frontends/scripting/script_runner.h"
#include "platform/frontend.h"
#include "platform/program_entry.h"

int main(int argc, char** argv) {
    std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "script";
    if (size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    const bool recover = argc == 3 && std::string(argv[1]) == "--recover";
    if (argc != 2 && !recover) {
        std::cerr << "usage: " << program
                  << " [--recover] SCRIPT   (- reads the script from stdin)\n";
        return script::kScriptErrorExit;
    }
    script::Script parsed;
    std::string name;
    if (!script::LoadScript(program, argv[argc - 1], FormatAppStateField, parsed, name,
                            std::cerr)) {
        return script::kScriptErrorExit;
    }

    ResetAppState();
    if (recover) RequestJournalRecovery();
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    script::RunnerOptions options;
    options.programName = program;
    options.scriptName = name;
    options.formatField = FormatAppStateField;
    script::ScriptRunner runner(std::move(parsed), options);
    runner.Start();
    int code = AppMain(&editionResources, SW_SHOW);
    return runner.Finish(code);
}
