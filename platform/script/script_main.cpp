// vela5-script and its siblings: the program driven by a script instead of a person.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/frontend.h"
#include "platform/program_entry.h"
#include "platform/script/script_parser.h"
#include "platform/script/script_runner.h"

namespace {

bool ReadScript(const std::string& path, std::string& text) {
    // A lone "-" stands for standard input, so a file of that name needs a path such as "./-".
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
    std::string program = argc > 0 && argv[0] != nullptr ? argv[0] : "script";
    // Messages start with the bare program name: "build/vela5-script" becomes "vela5-script". A
    // name without a slash stays whole.
    if (size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    if (argc != 2) {
        std::cerr << "usage: " << program << " SCRIPT   (- reads the script from stdin)\n";
        return script::kScriptErrorExit;
    }
    std::string path = argv[1];
    std::string name = path == "-" ? "<stdin>" : path;
    std::string text;
    if (!ReadScript(path, text)) {
        std::cerr << program << ": cannot read " << path << "\n";
        return script::kScriptErrorExit;
    }

    std::vector<script::ScriptError> errors;
    script::Script parsed = script::ParseScript(text, errors);
    // Parsing and the field check share one error list, so a single run can report both kinds of
    // mistake before the program starts.
    script::CheckFieldNames(parsed, FormatAppStateField, errors);
    // Puts the errors of both passes in script order; being stable, the sort keeps errors on the
    // same line in the order they were added.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    if (!errors.empty()) {
        for (const script::ScriptError& error : errors) {
            std::cerr << program << ": " << name << ":" << error.line << ": " << error.message
                      << "\n";
        }
        return script::kScriptErrorExit;
    }

    ResetAppState();
    // The screen size has to be read here, because `parsed` is moved into the runner below and
    // can't be relied on afterwards.
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    script::RunnerOptions options;
    options.programName = program;
    options.scriptName = name;
    options.formatField = FormatAppStateField;
    script::ScriptRunner runner(std::move(parsed), options);
    // The runner starts before AppMain, which holds this thread until the program ends. The
    // program's exit code then goes through Finish, whose result is what the process returns.
    runner.Start();
    int code = AppMain(&editionResources, SW_SHOW);
    return runner.Finish(code);
}
