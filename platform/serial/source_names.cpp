// Turns the text that names a source into the open source.
#include <sys/stat.h>

#include <string_view>

#include "platform/serial/serial_source.h"
#include "platform/serial/sources.h"

namespace platform {

std::unique_ptr<SerialSource> OpenSourceNamed(const std::string& name) {
    struct Prefix {
        std::string_view text;
        std::unique_ptr<SerialSource> (*open)(const std::string&);
    };
    static constexpr Prefix kPrefixes[] = {
        {"gpsd:", OpenGpsdSource},
        {"tcp:", OpenTcpSource},
        {"replay:", OpenReplaySource},
    };
    if (name == "sim") return OpenSimulatorSource();
    for (const Prefix& prefix : kPrefixes) {
        if (name.starts_with(prefix.text)) return prefix.open(name.substr(prefix.text.size()));
    }
    if (name.starts_with("/dev/")) return OpenTermiosSource(name);

    struct stat info;
    if (stat(name.c_str(), &info) != 0) return nullptr;
    if (S_ISCHR(info.st_mode)) return OpenTermiosSource(name);
    if (S_ISREG(info.st_mode)) return OpenReplaySource(name);
    return nullptr;
}

}  // namespace platform
