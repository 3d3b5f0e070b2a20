/*
 * Translates line settings to and from a termios structure through one table of speeds, so a speed
 * missing there is refused on the way in and reads as 0 on the way out. No device is touched: the
 * caller fetches the structure and applies it.
 */
#include "platform/serial/termios_line.h"

namespace platform {
namespace {

struct Speed {
    DWORD baud;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {4800, B4800},   {9600, B9600},   {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200},
};

}  // namespace

bool LineToTermios(const LineSettings& line, termios& t) {
    const Speed* speed = nullptr;
    for (const Speed& s : kSpeeds) {
        if (s.baud == line.baudRate) speed = &s;
    }
    // Tested before the first write, so settings refused here leave `t` as it was.
    if (!speed || (line.byteSize != 7 && line.byteSize != 8) || line.parity > 2 ||
        (line.stopBits != 0 && line.stopBits != 2))
        return false;
    if (cfsetispeed(&t, speed->code) != 0 || cfsetospeed(&t, speed->code) != 0) return false;
    // The old size must go first: CS7 and CS8 are values of one field, and or-ing would mix them.
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= line.byteSize == 7 ? CS7 : CS8;
    if (line.parity != 0) t.c_cflag |= PARENB;
    if (line.parity == 1) t.c_cflag |= PARODD;
    if (line.stopBits == 2) t.c_cflag |= CSTOPB;
    return true;
}

LineSettings LineFromTermios(const termios& t) {
    LineSettings line;
    line.baudRate = 0;
    for (const Speed& speed : kSpeeds) {
        if (speed.code == cfgetospeed(&t)) line.baudRate = speed.baud;
    }
    switch (t.c_cflag & CSIZE) {
        case CS5:
            line.byteSize = 5;
            break;
        case CS6:
            line.byteSize = 6;
            break;
        case CS7:
            line.byteSize = 7;
            break;
        default:
            line.byteSize = 8;
            break;
    }
    // PARODD counts only while PARENB is set.
    line.parity = !(t.c_cflag & PARENB) ? 0 : (t.c_cflag & PARODD) ? 1 : 2;
    line.stopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
    return line;
}

}  // namespace platform
