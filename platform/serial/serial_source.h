// A source of bytes behind one of the ports "COM1:" to "COM9:".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win_types.h"

namespace platform {

struct LineSettings {
    DWORD baudRate = 4800;
    BYTE byteSize = 8;
    BYTE parity = 0;    // 0 none, 1 odd, 2 even
    BYTE stopBits = 0;  // 0 one, 2 two
};

class SerialSource {
  public:
    virtual ~SerialSource() = default;

    // Line settings as the source applies them. Sources without a line accept any settings.
    virtual bool GetLine(LineSettings& line) {
        line = line_;
        return true;
    }
    virtual bool SetLine(const LineSettings& line) {
        line_ = line;
        return true;
    }

    // Discards every byte received so far.
    virtual void Purge() = 0;
    // Reads up to `size` bytes: returns once `size` bytes arrived or a bounded wait (about a
    // second) ran out, with what arrived. False when the source is gone.
    virtual bool Read(BYTE* buffer, DWORD size, DWORD* got) = 0;
    virtual bool Write(const BYTE* buffer, DWORD size, DWORD* written) = 0;
    // The person acted while Read or Purge runs, or is about to, on another thread: ReadIsCut
    // holds from now on, and a wait may end at once, as what the read returns is dropped. Called
    // after ReadIsCut turned true, so that a wait that tests it under a lock taken here never
    // misses it. Sources that wait through fd_io.h see the cut there and need nothing here.
    virtual void Cut() {}

  protected:
    LineSettings line_;
};

// The read or purge in progress was cut short by the person (see Cut). Any thread.
bool ReadIsCut();

// Opens the source of port 1 to 9, or null when it cannot be opened.
std::unique_ptr<SerialSource> OpenSerialSource(int port);

// The text that names port n's source: the environment variable GPS_COMn, else the person's
// ports file (ports_file.h), else the default.
std::string SerialSourceName(int port);

// Opens a source from its text (device path, "gpsd:HOST:PORT", "tcp:HOST:PORT",
// "replay:PATH", "sim", "modem:", "modem:N", "geoclue:", "geoclue:METRES"), or null.
std::unique_ptr<SerialSource> OpenSourceNamed(const std::string& name);

// A front end (or a test) may supply sources of its own, such as the script runner's
// virtual-clock source. The factory returns false for ports it leaves to the table; when it
// returns true, `source` is the port's source, or null if the port cannot be opened.
using SerialSourceFactory = std::function<bool(int port, std::unique_ptr<SerialSource>& source)>;
void SetSerialSourceFactory(SerialSourceFactory factory);

}  // namespace platform
