#include "frontends/qt/play_command.h"

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>

#include "frontends/qt/play_front_end.h"
#include "frontends/scripting/script_file.h"
#include "platform/frontend.h"
#include "platform/program_entry.h"

namespace qtfront {
namespace {

// A pause for a person to follow the run.
constexpr int kDefaultPaceMs = 400;
constexpr int kMaxPaceMs = 60'000;

bool ParsePace(std::string_view text, int& pace) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pace);
    return ec == std::errc() && end == text.data() + text.size() && pace >= 0 && pace <= kMaxPaceMs;
}

}  // namespace

bool IsPlayCommand(int argc, char** argv) {
    return argc > 1 && std::string_view(argv[1]) == "--play";
}

int RunPlayCommand(int argc, char** argv) {
    std::string program = argv[0] != nullptr ? argv[0] : "vela5";
    if (size_t slash = program.rfind('/'); slash != std::string::npos) program.erase(0, slash + 1);
    std::string path;
    int pace = kDefaultPaceMs;
    bool usable = true;
    for (int i = 2; i < argc && usable; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--pace") {
            usable = i + 1 < argc && ParsePace(argv[++i], pace);
        } else if (path.empty() && !argument.empty()) {
            path = argument;
        } else {
            usable = false;
        }
    }
    if (!usable || path.empty()) {
        std::cerr << "usage: " << program << " --play SCRIPT [--pace MS]   (- reads the script "
                  << "from stdin; MS from 0 to " << kMaxPaceMs << ", default " << kDefaultPaceMs
                  << ")\n";
        return script::kScriptErrorExit;
    }
    script::Script parsed;
    std::string name;
    if (!script::LoadScript(program, path, FormatAppStateField, parsed, name, std::cerr)) {
        return script::kScriptErrorExit;
    }

    ResetAppState();
    platform::SetScreenSize(parsed.screenWidth, parsed.screenHeight);
    script::RunnerOptions options;
    options.programName = program;
    options.scriptName = name;
    options.formatField = FormatAppStateField;
    options.pace = std::chrono::milliseconds(pace);
    PlayFrontEnd frontEnd(std::move(parsed), options);
    frontEnd.Start();
    int code = AppMain(&editionResources, SW_SHOW);
    return frontEnd.Finish(code);
}

}  // namespace qtfront
