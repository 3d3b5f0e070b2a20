// The script language that both script front ends play: one statement per line, parsed whole
// before anything runs. docs/scripting.md describes every statement.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "frontends/scripting/script_words.h"
#include "platform/serial/serial_source.h"
#include "platform/win_types.h"

namespace script {

enum class PortKind {
    Bytes,   // the statement's own bytes
    File,    // the bytes of a file, read when the statement runs
    Source,  // a source name handed to the platform
    None,    // a port that cannot be opened
};

struct MapPort {
    int port;
    PortKind kind;
    std::string data;  // bytes, path or source name
    bool repeat;       // bytes and files: sent again and again, back to back
};
struct FeedPort {
    int port;
    std::string bytes;
};
struct UnplugPort {
    int port;
};
struct SendCommand {
    WORD id;
};
struct MenuCommand {
    std::vector<std::string> path;  // pop-up texts down to the item
};
struct PressKey {
    UINT key;
    DWORD modifiers;  // MOD_ALT, MOD_CONTROL, MOD_SHIFT
};
struct Stylus {
    UINT message;  // WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP
    int x;
    int y;
};
struct Tap {
    int x;
    int y;
};
struct AnswerBox {
    int result;  // IDOK, IDYES, IDNO, IDCANCEL
};
struct AnswerFile {
    bool cancel;
    std::string path;
};
struct AnswerDialog {
    bool press;  // press a button, else set a control's text
    int control;
    std::string text;
};
struct RunCycles {
    bool untilIdle;
    int64_t count;
};
struct AdvanceClock {
    int64_t milliseconds;
};
struct WaitSeconds {
    int64_t seconds;
};
struct DumpFields {
    std::vector<std::string> names;
};
struct ExpectFields {
    std::vector<std::pair<std::string, std::string>> fields;  // name, value
};
struct ExpectBox {
    std::string caption;
    std::string text;
};
struct ExpectSent {
    int port;
    std::string bytes;
};
struct ExpectLine {
    int port;
    platform::LineSettings line;
};
// The program has ended by itself (its Exit, Ctrl+Q) before this line of the script.
struct ExpectEnded {};
struct Screenshot {
    std::string path;
};

using Action = std::variant<MapPort, FeedPort, UnplugPort, SendCommand, MenuCommand, PressKey,
                            Stylus, Tap, AnswerBox, AnswerFile, AnswerDialog, RunCycles,
                            AdvanceClock, WaitSeconds, DumpFields, ExpectFields, ExpectBox,
                            ExpectSent, ExpectLine, ExpectEnded, Screenshot>;

struct Statement {
    int line;          // 1-based line number in the script
    std::string text;  // the line without its comment, trimmed, for the transcript
    Action action;
};

// The longest a run may take in real time (a day): no script runs without a bound. A "wait"
// is bounded the same.
constexpr int kMaxTimeoutSeconds = 86'400;

struct Script {
    int screenWidth = 240;
    int screenHeight = 320;
    // Real time after which the run is ended, whatever the program is doing: a source that
    // is a real line or socket can make each poll wait.
    int timeoutSeconds = 300;
    // "settings saved": the run reads and writes the kept choices as the window does.
    bool keptSettings = false;
    std::vector<Statement> statements;
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses a whole script; every error found is appended to `errors` (the script is only
// usable when none was).
Script ParseScript(std::string_view text, std::vector<ScriptError>& errors);

// True for statements that act on the running program (input, answers, paint cycles, real
// time); the statements before the first of them run before the program starts.
bool NeedsProgram(const Action& action);

}  // namespace script
