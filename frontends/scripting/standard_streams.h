// Standard output and standard error as C++ streams, made when first asked for. <iostream>'s
// own streams are made as the program starts by every file that includes it, which touches
// about 0.3 MB of the C++ library that a start of the window never uses; the window's
// executables carry the script front end (play mode), so its files do without them.
#pragma once

#include <ostream>

namespace script {

// Writes go to the C library's stdout, in order with anything else written there.
std::ostream& StandardOutput();
// Writes go to stderr, which the C library does not buffer.
std::ostream& StandardError();

}  // namespace script
