// Turns the text that names a source into the open source.
#include <sys/stat.h>

#include <string_view>

#include "platform/serial/serial_source.h"
#include "platform/serial/sources.h"

namespace platform {

std::unique_ptr<SerialSource> OpenSourceFromSpec(const std::string& spec) {
    struct Prefix {
        std::string_view text;
        std::unique_ptr<SerialSource> (*open)(const std::string&);
    };
    static constexpr Prefix kPrefixes[] = {
        {"gpsd:", OpenGpsdSource},
        {"tcp:", OpenTcpSource},
        {"replay:", OpenReplaySource},
    };
    // Matched whole and before the file system is asked, so a file of that name needs a path such
    // as "./sim" to be replayed.
    if (spec == "sim") return OpenSimulatorSource();
    for (const Prefix& prefix : kPrefixes) {
        if (spec.starts_with(prefix.text)) return prefix.open(spec.substr(prefix.text.size()));
    }
    // Chosen by path alone, before the stat below, so a missing device fails in the open itself.
    if (spec.starts_with("/dev/")) return OpenTermiosSource(spec);

    struct stat info;
    if (stat(spec.c_str(), &info) != 0) return nullptr;
    // stat follows links: a link kept elsewhere that points to a character device opens as one.
    if (S_ISCHR(info.st_mode)) return OpenTermiosSource(spec);
    if (S_ISREG(info.st_mode)) return OpenReplaySource(spec);
    return nullptr;
}

}  // namespace platform
