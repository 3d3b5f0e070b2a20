// vela5-script and its siblings: the program driven by a script instead of a person.
#include <iostream>
#include <string>

#include "frontends/scripting/program_under_script.h"

// Starts the program under a script named on the command line: options are read first, then the
// last argument is handed on as the script's path.
int main(int argc, char** argv) {
    std::string program = script::ProgramName(argc > 0 ? argv[0] : nullptr, "script");
    bool recover = false;
    bool defaults = false;
    int first = 1;
    // Stops before the last argument, so a script named "--recover" is still a path. With no
    // arguments, first is 1 and argc - 1 is 0, which gives the usage text.
    for (; first < argc - 1; ++first) {
        const std::string option = argv[first];
        if (option == "--recover") {
            recover = true;
        } else if (option == "--defaults") {
            defaults = true;
        } else {
            break;
        }
    }
    if (first != argc - 1) {
        std::cerr << "usage: " << program
                  << " [--recover] [--defaults] SCRIPT   (- reads the script from stdin)\n";
        return script::kScriptErrorExit;
    }
    return script::RunProgramUnderScript<script::ScriptRunner>(program, argv[argc - 1], {}, recover,
                                                               defaults);
}
