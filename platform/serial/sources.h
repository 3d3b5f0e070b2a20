// The kinds of source a port's text can name; each returns null when it cannot open.
#pragma once

#include <memory>
#include <string>

#include "platform/serial/serial_source.h"

namespace platform {

// A serial device (USB, ACM, UART, rfcomm, pseudo-terminal), opened exclusively.
std::unique_ptr<SerialSource> OpenTermiosSource(const std::string& path);

// Raw NMEA from a TCP server, `address` being "HOST:PORT".
std::unique_ptr<SerialSource> OpenTcpSource(const std::string& address);

// NMEA from gpsd at "HOST:PORT" (port 2947 when left out), its JSON lines dropped.
std::unique_ptr<SerialSource> OpenGpsdSource(const std::string& address);

// A file of NMEA text played at the line rate, from the opening on, looping at its end.
std::unique_ptr<SerialSource> OpenReplaySource(const std::string& path);

// The replay of the bundled demo track, found in the program's data folders.
std::unique_ptr<SerialSource> OpenSimulatorSource();

}  // namespace platform
