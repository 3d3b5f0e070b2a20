// vela5-script and its siblings: the program driven by a script instead of a person.
#include <iostream>
#include <string>

#include "frontends/scripting/program_under_script.h"

int main(int argc, char** argv) {
    std::string program = script::ProgramName(argc > 0 ? argv[0] : nullptr, "script");
    if (argc != 2) {
        std::cerr << "usage: " << program << " SCRIPT   (- reads the script from stdin)\n";
        return script::kScriptErrorExit;
    }
    return script::RunProgramUnderScript<script::ScriptRunner>(program, argv[1], {});
}
