// Turns the text that names a source into the open source.
#include <sys/stat.h>

#include <memory>
#include <string_view>

#include "platform/serial/serial_source.h"
#include "platform/serial/sources.h"
#include "platform/serial/tcp_connect.h"

namespace platform {
namespace {

// Devices and connections can go away and come back (a USB receiver plugged in again gets
// the same name; gpsd restarted listens at the same address): they are opened again by name.
// A connection's reconnects share its host-name lookup.
std::unique_ptr<SerialSource> OpenDevice(const std::string& path) {
    return ReopenWhenGone(OpenTermiosSource(path), [path] { return OpenTermiosSource(path); });
}

std::unique_ptr<SerialSource> OpenGpsd(const std::string& address) {
    auto lookup = std::make_shared<HostLookup>();
    return ReopenWhenGone(OpenGpsdSource(address, kConnectBound, *lookup), [address, lookup] {
        return OpenGpsdSource(address, kReconnectBound, *lookup);
    });
}

std::unique_ptr<SerialSource> OpenTcp(const std::string& address) {
    auto lookup = std::make_shared<HostLookup>();
    return ReopenWhenGone(OpenTcpSource(address, kConnectBound, *lookup), [address, lookup] {
        return OpenTcpSource(address, kReconnectBound, *lookup);
    });
}

// A modem that goes away (ModemManager restarted, the modem reset) and a GeoClue that restarts
// are asked again under the same name.
std::unique_ptr<SerialSource> OpenModem(const std::string& which) {
    return ReopenWhenGone(OpenModemSource(which, kConnectBound),
                          [which] { return OpenModemSource(which, kReconnectBound); });
}

std::unique_ptr<SerialSource> OpenGeoclue(const std::string& accuracy) {
    return ReopenWhenGone(OpenGeoclueSource(accuracy, kConnectBound),
                          [accuracy] { return OpenGeoclueSource(accuracy, kReconnectBound); });
}

}  // namespace

std::unique_ptr<SerialSource> OpenSourceNamed(const std::string& name) {
    struct Prefix {
        std::string_view text;
        std::unique_ptr<SerialSource> (*open)(const std::string&);
    };
    static constexpr Prefix kPrefixes[] = {
        {"gpsd:", OpenGpsd},
        {"tcp:", OpenTcp},
        {"replay:", OpenReplaySource},
        // clang-format off
        {"modem:", OpenModem},
        {"geoclue:", OpenGeoclue},
        // clang-format on
    };
    if (name == "sim") return OpenSimulatorSource();
    for (const Prefix& prefix : kPrefixes) {
        if (name.starts_with(prefix.text)) return prefix.open(name.substr(prefix.text.size()));
    }
    // A path is told by what it is, not where it lies: /dev/shm holds regular files.
    struct stat info;
    if (stat(name.c_str(), &info) != 0) return nullptr;
    if (S_ISCHR(info.st_mode)) return OpenDevice(name);
    if (S_ISREG(info.st_mode)) return OpenReplaySource(name);
    return nullptr;
}

}  // namespace platform
