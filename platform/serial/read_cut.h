// The cut of the read in progress: a front end ends a port's read or purge early when the
// person acts (CutRead, platform/frontend.h), and the sources' waits watch for it. Internal to
// platform/.
#pragma once

#include <chrono>

#include "platform/serial/serial_source.h"

namespace platform {

// Starts a read or purge of `source`: no cut yet (ReadIsCut, serial_source.h). On the program's
// thread, before the front end runs the read.
void BeginRead(SerialSource* source);
// Ends it, on the program's thread once the front end's read is over: true when it was cut.
bool EndRead();
// A descriptor that is readable while the read is cut, for the sources' poll() calls.
int ReadCutFd();
// Sleeps until `until`, or less when the read is cut.
void SleepUnlessCut(std::chrono::steady_clock::time_point until);

}  // namespace platform
