// vela5-script and its siblings: the program driven by a script instead of a person.
#include <iostream>
#include <string>

#include "frontends/scripting/program_under_script.h"

int main(int argc, char** argv) {
    std::string program = script::ProgramName(argc > 0 ? argv[0] : nullptr, "script");
    const bool recover = argc == 3 && std::string(argv[1]) == "--recover";
    if (argc != 2 && !recover) {
        std::cerr << "usage: " << program
                  << " [--recover] SCRIPT   (- reads the script from stdin)\n";
        return script::kScriptErrorExit;
    }
    return script::RunProgramUnderScript<script::ScriptRunner>(program, argv[argc - 1], {},
                                                               recover);
}
