#include "app/command_dispatch.h"

#include "app/app_state.h"
#include "gps/serial_control.h"
#include "resources/command_ids.h"

namespace {

struct LineFormatRow {
    int identifier;
    int32_t dataBits;
    int32_t parity;
};

// "E" is even parity and "O" odd, as the line names say.
constexpr LineFormatRow lineFormats[] = {
    {IDM_8N1, 8, NOPARITY},  {IDM_7N1, 7, NOPARITY},   {IDM_8E1, 8, EVENPARITY},
    {IDM_8O1, 8, ODDPARITY}, {IDM_7O1, 7, ODDPARITY}, {IDM_7E1, 7, EVENPARITY},
};

struct BaudRow {
    int identifier;
    int32_t baudRate;
};

constexpr BaudRow baudRates[] = {
    {IDM_BAUD4800, 4800},   {IDM_BAUD9600, 9600},     {IDM_BAUD19200, 19200},
    {IDM_BAUD57600, 57600}, {IDM_BAUD115200, 115200},
};

}  // namespace

int32_t DispatchCommand(HWND window, int identifier, WPARAM, LPARAM) {
    if (identifier >= IDM_COM1 && identifier <= IDM_COM9) {
        OpenGpsPort(identifier - IDM_COM1 + 1);
        return 1;
    }
    for (const LineFormatRow& row : lineFormats) {
        if (row.identifier == identifier) {
            SetLineFormat(row.dataBits, row.parity);
            return 1;
        }
    }
    for (const BaudRow& row : baudRates) {
        if (row.identifier == identifier) {
            SetBaudRate(row.baudRate);
            return 1;
        }
    }
    switch (identifier) {
        case IDM_CLOSE:
            SendMessageW(window, WM_CLOSE, 0, 0);
            return 1;
        case IDM_EXIT:
            SHFullScreen(window, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON);
            DestroyWindow(window);
            return 1;
        case IDM_FORCE:
            ArmForceNmea();
            return 1;
        case IDM_GO:
            StartGps();
            return 1;
        case IDM_STOP:
            StopGps();
            return 1;
        case IDM_OFF:
            PowerOffGps();
            return 1;
        default:
            return 0;
    }
}
