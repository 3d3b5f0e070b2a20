// The program's line settings in termios terms.
#pragma once

#include <termios.h>

#include "platform/serial/serial_source.h"

namespace platform {

// Writes speed, data bits, parity and stop bits into `t`, leaving its other flags. False for
// what the serial sources do not offer: speeds other than 4800, 9600, 19200, 38400, 57600 and
// 115200, other than 7 or 8 data bits, parity codes other than 0, 1, 2, stop bits other than
// one (0) or two (2).
bool LineToTermios(const LineSettings& line, termios& t);

// Reads the settings back; a speed outside that list reads as 0.
LineSettings LineFromTermios(const termios& t);

}  // namespace platform
