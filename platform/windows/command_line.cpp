// The file named on the program's command line, as the front end's main() found it.
#include "platform/windows/command_line.h"

#include "platform/frontend.h"
#include "platform/windows/windowing.h"

namespace platform {

std::u16string& TheCommandLine() {
    static std::u16string commandLine;
    return commandLine;
}

void SetCommandLine(std::u16string_view text) {
    TheCommandLine() = std::u16string(text);
}

}  // namespace platform

LPCWSTR GetCommandLineW() {
    return platform::TheCommandLine().c_str();
}
