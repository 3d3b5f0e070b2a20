// The person's own port table: $XDG_CONFIG_HOME/movingmap/ports (~/.config/movingmap/ports
// without XDG_CONFIG_HOME), one line "COMn SOURCE" for each port it sets.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

// The sources the text names for ports 1 to 9, empty for a port it leaves alone. Blank lines
// and lines that start with '#' say nothing; so does a line that names no port 1 to 9. A later
// line for a port replaces an earlier one.
std::array<std::string, 9> ParsePortsFile(std::string_view text);

// Port n's source as the file names it, read once in the run; empty when it names none.
std::string ConfiguredSourceName(int port);

}  // namespace platform
