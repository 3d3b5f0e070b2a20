// Which source stands behind each of "COM1:" to "COM9:".
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/serial/ports_file.h"
#include "platform/serial/serial.h"
#include "platform/serial/serial_source.h"
#include "platform/text/text_encoding.h"

namespace platform {
namespace {

constexpr const char* kDefaultSources[9] = {
    "/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0",        "/dev/ttyACM1", "/dev/ttyS0",
    "/dev/ttyS1",   "/dev/rfcomm0", "gpsd:127.0.0.1:2947", "sim",
};

SerialSourceFactory sourceFactory;

}  // namespace

// The first setting found wins: the environment variable GPS_COMn, then the ports file, then the
// built-in table. A variable set to the empty string counts as not set, and a port outside 1 to 9
// gets an empty name.
std::string SerialSourceName(int port) {
    if (port < 1 || port > 9) return {};
    const std::string name = "GPS_COM" + std::to_string(port);
    const char* value = std::getenv(name.c_str());
    if (value && *value) return value;
    if (std::string configured = ConfiguredSourceName(port); !configured.empty()) return configured;
    return kDefaultSources[port - 1];
}

std::unique_ptr<SerialSource> OpenSerialSource(int port) {
    if (port < 1 || port > 9) return nullptr;
    std::unique_ptr<SerialSource> source;
    // A factory that returns true has the last word: if it leaves the source null, the port does
    // not open, with no fallback to the named one.
    if (sourceFactory && sourceFactory(port, source)) return source;
    return OpenSourceNamed(SerialSourceName(port));
}

void SetSerialSourceFactory(SerialSourceFactory factory) {
    sourceFactory = std::move(factory);
}

}  // namespace platform

DWORD GetPortSourceText(int port, WCHAR* text, DWORD capacity) {
    if (text == nullptr || capacity == 0) return 0;
    const std::u16string name = platform::FromUtf8(platform::SerialSourceName(port));
    // One unit is kept for the terminator: "/dev/ttyS0" with a capacity of 5 gives "/dev" and
    // returns 4.
    const size_t length = std::min<size_t>(name.size(), capacity - 1);
    std::copy_n(name.data(), length, text);
    text[length] = 0;
    return static_cast<DWORD>(length);
}
