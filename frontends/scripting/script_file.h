// A script as a command line names it: read from a file or standard input, parsed whole, its
// field names checked, every error reported.
#pragma once

#include <iosfwd>
#include <string>

#include "frontends/scripting/script_parser.h"
#include "frontends/scripting/script_runner.h"

namespace script {

// Reads `path` ("-" for standard input) and parses it into `script`; `name` becomes the name
// the messages use. On failure writes each error, in line order, as
// "PROGRAM: NAME:LINE: message" to `errors` and returns false: the exit status is then
// kScriptErrorExit.
bool LoadScript(const std::string& program, const std::string& path,
                const FieldFormatter& formatField, Script& script, std::string& name,
                std::ostream& errors);

}  // namespace script
