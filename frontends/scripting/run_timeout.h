// The whole run's time limit: a SIGALRM watchdog that names the script line last started and
// ends the process, since the program may be stuck anywhere inside its message loop.
#pragma once

#include <string>

namespace script {

// Arms the limit; the message starts with `prefix` ("program: script").
void ArmRunTimeout(const std::string& prefix, int seconds);
// Disarms it and puts back the SIGALRM action there was before.
void DisarmRunTimeout();
// The line that the message names: the one last started.
void NoteRunLine(int line);

}  // namespace script
