/*
 * Turns the arguments after --play into a script path, a pace and an optional start file, then
 * runs the program under the script with PlayFrontEnd as its front end. The first unusable
 * argument ends the parsing, and the usage text and error status follow before
 * platform::SetCommandLine is reached.
 */
#include "frontends/qt/play_command.h"

#include <QString>
#include <charconv>
#include <string>
#include <string_view>

#include "frontends/qt/play_front_end.h"
#include "frontends/scripting/program_under_script.h"
#include "frontends/scripting/standard_streams.h"

namespace qtfront {
namespace {

// A pause for a person to follow the run.
constexpr int kDefaultPaceMs = 400;
constexpr int kMaxPaceMs = 60'000;

bool ParsePace(std::string_view text, int& pace) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), pace);
    // The whole text must be the number: "250" passes, "250ms" stops at the "m" and fails, and a
    // value too big for int fails through ec.
    return ec == std::errc() && end == text.data() + text.size() && pace >= 0 && pace <= kMaxPaceMs;
}

}  // namespace

bool IsPlayCommand(int argc, char** argv) {
    return argc > 1 && std::string_view(argv[1]) == "--play";
}

int RunPlayCommand(int argc, char** argv) {
    std::string program = script::ProgramName(argv[0], "vela5");
    std::string path;
    std::string startFile;
    int pace = kDefaultPaceMs;
    bool usable = true;
    for (int i = 2; i < argc && usable; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--pace") {
            // The bounds test runs before ++i, so a trailing --pace is a usage error.
            usable = i + 1 < argc && ParsePace(argv[++i], pace);
        } else if (path.empty() && !argument.empty()) {
            path = argument;
        } else if (startFile.empty() && !argument.empty()) {
            // Second plain argument; a third, or an empty one, falls through to the refusal below.
            startFile = argument;
        } else {
            usable = false;
        }
    }
    if (!usable || path.empty()) {
        script::StandardError() << "usage: " << program
                                << " --play SCRIPT [--pace MS] [FILE]   (- reads the "
                                << "script from stdin; MS from 0 to " << kMaxPaceMs << ", default "
                                << kDefaultPaceMs << "; FILE is opened at start as by " << program
                                << " FILE)\n";
        return script::kScriptErrorExit;
    }
    script::RunnerOptions options;
    options.pace = std::chrono::milliseconds(pace);
    platform::SetCommandLine(QString::fromLocal8Bit(startFile.c_str()).toStdU16String());
    return script::RunProgramUnderScript<PlayFrontEnd>(program, path, options);
}

}  // namespace qtfront
