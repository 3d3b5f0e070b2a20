// The kinds of source a port's text can name; each returns null when it cannot open.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/serial/serial_source.h"
#include "platform/serial/tcp_connect.h"

namespace platform {

// A serial device (USB, ACM, UART, rfcomm, pseudo-terminal), opened exclusively.
std::unique_ptr<SerialSource> OpenTermiosSource(const std::string& path);

// Raw NMEA from a TCP server, `address` being "HOST:PORT", connected within `bound`, a host
// name looked up by `lookup` (the source's, kept for its reconnects).
std::unique_ptr<SerialSource> OpenTcpSource(const std::string& address,
                                            std::chrono::milliseconds bound, HostLookup& lookup);

// NMEA from gpsd at "HOST:PORT" (port 2947 when left out), its JSON lines dropped, connected
// within `bound`, as OpenTcpSource.
std::unique_ptr<SerialSource> OpenGpsdSource(const std::string& address,
                                             std::chrono::milliseconds bound, HostLookup& lookup);

// The GNSS NMEA traces of a modem that ModemManager owns: modem number `which`, or with ""
// the lowest-numbered modem that has a GNSS receiver. Enables the receiver's NMEA location
// within `bound` and disables it again on closing. Null for a modem that is absent, locked or
// without GNSS.
std::unique_ptr<SerialSource> OpenModemSource(const std::string& which,
                                              std::chrono::milliseconds bound);

// GeoClue's location for this program as GGA and RMC sentences, a fix when it is within
// `accuracy` metres (100 when ""), asked for within `bound`. Null when GeoClue refuses.
std::unique_ptr<SerialSource> OpenGeoclueSource(const std::string& accuracy,
                                                std::chrono::milliseconds bound);

// A file of NMEA text played at the line rate, from the opening on, looping at its end.
std::unique_ptr<SerialSource> OpenReplaySource(const std::string& path);

// The replay of the bundled demo track, found in the program's data folders.
std::unique_ptr<SerialSource> OpenSimulatorSource();

// A source that comes back by itself: once `source` is gone (its read failed: the device
// unplugged, the connection closed), each later read fails, and tries `reopen` when its turn
// has come, at growing intervals up to a few seconds. null stays null.
std::unique_ptr<SerialSource> ReopenWhenGone(std::unique_ptr<SerialSource> source,
                                             std::function<std::unique_ptr<SerialSource>()> reopen);

}  // namespace platform
