/*
 * Loads a script for a front end: the text is read whole, parsed, and its field names checked, and
 * both steps add to one list of errors. The list is printed in one go, and an empty list means
 * success.
 */
#include "frontends/scripting/script_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace script {
namespace {

bool ReadScript(const std::string& path, std::string& text) {
    if (path == "-") {
        char block[4096];
        while (size_t n = std::fread(block, 1, sizeof block, stdin)) text.append(block, n);
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

}  // namespace

bool LoadScript(const std::string& program, const std::string& path,
                const FieldFormatter& formatField, Script& script, std::string& name,
                std::ostream& errors) {
    name = path == "-" ? "<stdin>" : path;
    std::string text;
    if (!ReadScript(path, text)) {
        errors << program << ": cannot read " << path << "\n";
        return false;
    }
    std::vector<ScriptError> found;
    script = ParseScript(text, found);
    CheckFieldNames(script, formatField, found);
    // Field names are checked after the whole parse, so their errors would otherwise follow those
    // of later lines. The stable sort keeps several errors of one line in the order found.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    for (const ScriptError& error : found) {
        errors << program << ": " << name << ":" << error.line << ": " << error.message << "\n";
    }
    return found.empty();
}

}  // namespace script
