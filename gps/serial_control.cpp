/*
 * Drives the GPS receiver through the one Win32 handle in appState.portHandle. Choosing a port
 * opens that handle, while baud rate, line format and the forced NMEA switch are only stored in
 * appState.serial until StartGps applies them, so a change made while running waits for the next
 * start. StopGps leaves the port open for another start; PowerOffGps closes it, and a port must
 * then be chosen again.
 */
#include "gps/serial_control.h"

#include "base/app_state.h"
#include "base/bar_commands.h"
#include "gps/nmea_reader.h"
#include "platform/platform.h"

namespace {

void ShowMessage(const char16_t* text, const char16_t* caption = u"Message") {
    MessageBoxW(appState.mainWindow, text, caption, MB_OK);
}

// The 0E is the XOR of the characters between "$" and "*", so changing a field means a new
// checksum. The size less 1 keeps the terminating NUL off the line; CR and LF end the sentence.
void SendForceNmeaSentence() {
    static const char sentence[] = "$PSRF100,1,4800,8,1,0*0E";
    static const BYTE cr = 0x0D;
    static const BYTE lf = 0x0A;
    DWORD written = 0;
    WriteFile(appState.portHandle, sentence, sizeof sentence - 1, &written, nullptr);
    WriteFile(appState.portHandle, &cr, 1, &written, nullptr);
    WriteFile(appState.portHandle, &lf, 1, &written, nullptr);
}

}  // namespace

void OpenGpsPort(int32_t portNumber) {
    // The device held before is released first, so choosing the same port again reopens it.
    if (appState.portHandle != INVALID_HANDLE_VALUE) {
        CloseHandle(appState.portHandle);
        appState.portHandle = INVALID_HANDLE_VALUE;
    }
    char16_t name[] = u"COM1:";
    // Replaces the digit of "COM1:", so port 5 gives "COM5:". Only one character is available,
    // hence the limit of 1 to 9.
    name[3] = static_cast<char16_t>(u'0' + portNumber);
    // Share mode 0 asks for exclusive use, so a port held by another program fails here as a
    // missing one does.
    appState.portHandle =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    appState.gpsPort = portNumber;
    if (appState.portHandle == INVALID_HANDLE_VALUE) {
        appState.gpsPort = 0;
        ShowMessage(u"no port!");
    }
}

void SetBaudRate(int32_t baudRate) {
    appState.serial.baudRate = baudRate;
}

// The parity value reaches the DCB unchanged, so it must be a Win32 code: 0 none, 1 odd, 2 even.
void SetLineFormat(int32_t dataBits, int32_t parity) {
    appState.serial.dataBits = dataBits;
    appState.serial.parity = parity;
}

void ArmForceNmea() {
    static const char16_t* const warnings[] = {
#if EDITION_ROVINA2
        u"WARNING! This will configure your GPS to factory default 4800 8N1 NMEA. SIRF not "
        u"supported",
#else
        u"WARNING! This will configure your NMEA GPS to factory default 4800 8N1 NMEA. SIRF "
        u"not supported",
#endif
        u"Other GPS programs may not work properly unless you use the same setting there.",
        u"You may not be able to set it back to your previous setting! For Bluetooth GPS this "
        u"is not needed.",
#if EDITION_ROVINA2
        u"If NO or not sure, Exit program now. If YES, press Start.",
#else
        u"If NO or not sure, Exit program now. If YES, press Go.",
#endif
    };
    for (const char16_t* warning : warnings) {
        ShowMessage(warning, u"WARNING");
    }
    appState.serial.forceNmea = 1;
}

void StartGps() {
#if EDITION_ROVINA2
    // Polling is on from here, whatever the port says: the box below already polls under it.
    appState.gpsRunning = 1;
    KeepScreenOn(TRUE);
#endif
    ShowMessage(u"Starting GPS");
    HideBarsForGps();

    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    // Loads the driver's current settings, so fields not set below, such as flow control, keep
    // their values. An invalid handle fails here too, which covers a start without an open port.
    if (!GetCommState(appState.portHandle, &dcb)) {
#if EDITION_ROVINA2
        ShowMessage(u"COM port not responding!");
#else
        ShowMessage(u"opened COM port not responding!");
#endif
        return;
    }
    dcb.BaudRate = static_cast<DWORD>(appState.serial.baudRate);
    dcb.ByteSize = static_cast<BYTE>(appState.serial.dataBits & 0xFF);
    dcb.Parity = static_cast<BYTE>(appState.serial.parity & 0xFF);
    dcb.StopBits = ONESTOPBIT;
    if (!SetCommState(appState.portHandle, &dcb)) {
        ShowMessage(u"can't open port!");
        return;
    }
    // Sent only after the new line settings hold, and disarmed so that it goes out once. A start
    // that failed above keeps it armed for the next one.
    if (appState.serial.forceNmea == 1) {
        SendForceNmeaSentence();
        appState.serial.forceNmea = 0;
    }
    appState.gpsRunning = 1;
    KeepScreenOn(TRUE);               // the display stays on while the receiver is polled
    appState.track.segmentBreak = 1;  // the recorded track starts a new segment
    PollGps();
}

void StopGps() {
#if EDITION_ROVINA2
    // The box comes first: the GPS is still polled while it is open.
    ShowMessage(u"Stopping GPS");
    appState.gpsRunning = 0;
    KeepScreenOn(FALSE);
    appState.fixValid = 0;
#else
    appState.gpsRunning = 0;
    KeepScreenOn(FALSE);
    appState.fixValid = 0;
    ShowMessage(u"Stopping GPS com port");
#endif
}

// Polling is switched off before the box, because a message box goes on dispatching messages while
// open. Resetting the handle afterwards keeps OpenGpsPort from closing it a second time.
void PowerOffGps() {
    appState.gpsRunning = 0;
    KeepScreenOn(FALSE);
    // With the receiver closed the cursor must not go on claiming the last fix.
    appState.fixValid = 0;
    ShowMessage(u"Power off GPS");
    CloseHandle(appState.portHandle);
    appState.portHandle = INVALID_HANDLE_VALUE;
    appState.gpsPort = 0;
}
