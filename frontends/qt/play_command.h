// The play mode's command line: `vela5 --play SCRIPT [--pace MS]` runs the program in its
// window while the script drives it (docs/scripting.md, "Play mode").
#pragma once

namespace qtfront {

// True when the command line asks for play mode (its first argument is --play).
bool IsPlayCommand(int argc, char** argv);
// Plays the script; the exit status is vela5-script's for the same run. A QApplication must
// exist (it has taken its own options out of argv).
int RunPlayCommand(int argc, char** argv);

}  // namespace qtfront
