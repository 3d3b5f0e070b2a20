// The user's control of the serial link: port, line settings, the SiRF switch, Go, Stop, OFF.
#pragma once

#include <cstdint>

// Opens "COMn:" (n from 1 to 9) after closing the port held before; "no port!" on failure.
void OpenGpsPort(int32_t portNumber);

void SetBaudRate(int32_t baudRate);
void SetLineFormat(int32_t dataBits, int32_t parity);

// Four warnings, then the next Go sends the SiRF set-serial-port sentence.
void ArmForceNmea();

// Configures the open port, sends the armed SiRF sentence, starts polling and polls once.
// rovina2 starts polling before anything else, so it stays on when the port fails.
void StartGps();

// rovina2 shows its box before polling stops, and its command ends without the closing poll.
void StopGps();

// Stops polling and closes the port.
void PowerOffGps();
