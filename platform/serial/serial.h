// Serial ports: line control on handles opened from "COM1:" to "COM9:" (platform/files/);
// reads and writes go through ReadFile and WriteFile.
//
// Behind each port is a source (serial_source.h): a termios device, a TCP feed or gpsd, a
// replay file, the built-in simulator, a modem's receiver through ModemManager, GeoClue's
// location, or one a front end supplies. port_map (with ports_file) and source_names choose
// it from the port's text; fd_io holds the bounded read loop, with its hang-up rule, that the
// descriptor sources share; bus_link the bounded D-Bus calls of the two services' sources.
#pragma once

#include "platform/win_types.h"

// The device's line record: 28 bytes, as its DCBlength says.
struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD flags;  // binary mode, parity check, flow control switches
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
static_assert(sizeof(DCB) == 28);

constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE TWOSTOPBITS = 2;

constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

BOOL GetCommState(HANDLE port, DCB* dcb);
// The device or feed behind "COMn:" (1 to 9) as its settings name it ("/dev/ttyUSB0",
// "gpsd:127.0.0.1:2947", ...), into `text`, cut to fit `capacity`; its length, 0 for another n.
DWORD GetPortSourceText(int port, WCHAR* text, DWORD capacity);
BOOL SetCommState(HANDLE port, DCB* dcb);
BOOL PurgeComm(HANDLE port, DWORD flags);
