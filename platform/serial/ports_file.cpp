/*
 * Loads the person's port table and answers which source it names for a port. The first call of
 * ConfiguredSourceName finds the path, reads the whole file and has ParsePortsFile split it; later
 * calls answer from the kept array, so an edit shows only in the next run. A file that cannot be
 * opened reads as empty text and sets no port.
 */
#include "platform/serial/ports_file.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

// '\r' counts as blank, so a file with CRLF line ends parses the same.
std::string_view Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string PortsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME.
    if (config != nullptr && config[0] == '/') return std::string(config) + "/movingmap/ports";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == 0) return {};
    return std::string(home) + "/.config/movingmap/ports";
}

}  // namespace

std::array<std::string, 9> ParsePortsFile(std::string_view text) {
    std::array<std::string, 9> sources;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // "COMn" (any case, an optional colon), blanks, then the source to the end of the line.
        if (line.size() < 5 || line[0] == '#') continue;
        const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
        if (upper(line[0]) != 'C' || upper(line[1]) != 'O' || upper(line[2]) != 'M') continue;
        if (line[3] < '1' || line[3] > '9') continue;
        size_t at = 4;
        if (line[at] == ':') ++at;
        // A blank must follow the digit or colon, so "COM12 sim" is dropped at its '2'. The length
        // test comes first because "COM3:" alone leaves `at` at 5, past its last character.
        if (at >= line.size() || (line[at] != ' ' && line[at] != '\t')) continue;
        const std::string_view source = Trimmed(line.substr(at));
        if (!source.empty()) sources[line[3] - '1'] = source;
    }
    return sources;
}

std::string ConfiguredSourceName(int port) {
    static const std::array<std::string, 9> sources = [] {
        const std::string path = PortsFilePath();
        std::ifstream file(path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return ParsePortsFile(text);
    }();
    if (port < 1 || port > 9) return {};
    return sources[port - 1];
}

}  // namespace platform
